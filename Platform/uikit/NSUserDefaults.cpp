/*
 * Keeps the preferences in one in-memory store, shared by the process and backed by a file under
 * the Library folder. The first access under the lock loads the file; setters and removals then
 * change only memory and mark it dirty. Synchronize writes all the values out when something
 * changed, and Reload forgets them so that the next access reads the file again. A key that is not
 * stored falls back to the device's own values.
 */
#include "Platform/uikit/NSUserDefaults.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{
struct PrefsStore
{
    // Held by each public method that touches the fields below, from before the load until its
    // work is done.
    Mutex mutex;
    bool loaded = false;
    // The values need writing: they were changed, or the file they came from was damaged.
    bool dirty = false;
    // A folder stands where the file goes: said once, then every sync fails
    // quietly while it is there.
    bool folderReported = false;
    PlayerPrefsValues values;
};

PrefsStore& GetStore()
{
    static PrefsStore s_Store;
    return s_Store;
}

// Caller holds the store's lock.
void ReportFolder(PrefsStore& store, const std::string& path)
{
    if (store.folderReported)
        return;
    store.folderReported = true;
    ErrorString("The player preferences file '" + path +
                "' is a folder; the preferences are kept for this run only.");
}

// Caller holds the store's lock.
void LoadIfNeeded(PrefsStore& store)
{
    if (store.loaded)
        return;
    // Set before the file is looked at, so a missing or damaged file is tried and reported once,
    // not at each access, until Reload.
    store.loaded = true;
    store.dirty = false;
    store.values.clear();
    const std::string path = NSUserDefaults::GetStorePath();
    if (DirectoryExists(path))
    {
        ReportFolder(store, path);
        return;
    }
    if (!FileExists(path))
        return;
    std::string bytes;
    // A file that cannot be read skips the decoding and is handled as a damaged one with 0 values
    // kept.
    if (ReadStringFromFile(&bytes, path) && DecodePlayerPrefs(bytes, &store.values))
        return;
    // What still read is kept, and the next sync writes the file whole.
    store.dirty = true;
    ErrorString("The player preferences file '" + path + "' is damaged or incomplete; " +
                std::to_string(store.values.size()) + " of its values are kept, and it is written anew at the next save.");
}

// The system's domain: what the device says.
bool SystemValue(const std::string& key, PlayerPrefsValue* value)
{
    if (key != "AppleLanguages")
        return false;
    *value = PlayerPrefsValue::StringArray(GetSimulatedDevice().languages);
    return true;
}
} // namespace

NSUserDefaults& NSUserDefaults::StandardUserDefaults()
{
    static NSUserDefaults defaults;
    return defaults;
}

void NSUserDefaults::Store(const std::string& key, const PlayerPrefsValue& value)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    // Must come before the change: loading clears the values, so one stored earlier would be lost.
    LoadIfNeeded(store);
    store.values[key] = value;
    store.dirty = true;
}

void NSUserDefaults::SetInteger(const std::string& key, int64_t value)
{
    // SetBool goes through Integer as well; the letter, 'q' here and 'c' there, tells the two
    // apart.
    Store(key, PlayerPrefsValue::Integer('q', value));
}

void NSUserDefaults::SetFloat(const std::string& key, float value)
{
    Store(key, PlayerPrefsValue::Real('f', value));
}

void NSUserDefaults::SetDouble(const std::string& key, double value)
{
    Store(key, PlayerPrefsValue::Real('d', value));
}

void NSUserDefaults::SetBool(const std::string& key, bool value)
{
    Store(key, PlayerPrefsValue::Integer('c', value ? 1 : 0));
}

void NSUserDefaults::SetObject(const std::string& key, const PlayerPrefsValue& value)
{
    Store(key, value);
}

bool NSUserDefaults::ValueForKey(const std::string& key, PlayerPrefsValue* value)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    LoadIfNeeded(store);
    PlayerPrefsValues::const_iterator found = store.values.find(key);
    if (found != store.values.end())
    {
        *value = found->second;
        return true;
    }
    // Asked last, so a stored "AppleLanguages" hides the device's list, and removing it brings
    // that list back.
    return SystemValue(key, value);
}

void NSUserDefaults::RemoveObjectForKey(const std::string& key)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    LoadIfNeeded(store);
    // Removing an absent key leaves the store as it was and causes no write.
    if (store.values.erase(key) != 0)
        store.dirty = true;
}

std::vector<std::string> NSUserDefaults::DictionaryRepresentationKeys()
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    LoadIfNeeded(store);
    // Always listed, as ValueForKey answers it even when it is not stored. The set keeps it from
    // appearing twice and returns the keys sorted.
    std::set<std::string> keys = {"AppleLanguages"};
    for (const auto& entry : store.values)
        keys.insert(entry.first);
    return std::vector<std::string>(keys.begin(), keys.end());
}

bool NSUserDefaults::Synchronize()
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    LoadIfNeeded(store);
    // With nothing changed no file is made, and the call still succeeds.
    if (!store.dirty)
        return true;
    const std::string path = GetStorePath();
    if (DirectoryExists(path))
    {
        // The store stays dirty, so a later call can still save once the folder is gone.
        ReportFolder(store, path);
        return false;
    }
    // Cleared so that an error left by an earlier call is not reported as the reason; if the
    // folder call sets none, ENOTDIR is used.
    errno = 0;
    std::string reason;
    bool written = false;
    if (!CreateDirectoryRecursive(GetParentPath(path)))
        reason = std::strerror(errno != 0 ? errno : ENOTDIR);
    else
    {
        const std::string bytes = EncodePlayerPrefs(store.values);
        written = WriteFileCrashSafe(path, bytes.data(), bytes.size(), &reason);
    }
    if (!written)
    {
        ErrorString("Could not write the player preferences to '" + path + "': " + reason);
        return false;
    }
    // Only a completed write gets here; after a failure the flag stays set and the next call tries
    // again.
    store.dirty = false;
    return true;
}

void NSUserDefaults::Reload()
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    // Changes not yet synchronized are lost here. Clearing folderReported lets the folder message
    // be logged again.
    store.loaded = false;
    store.dirty = false;
    store.folderReported = false;
    store.values.clear();
}

std::string NSUserDefaults::GetStorePath()
{
    return AppendPathComponent(GetLibraryDirectory(), "Preferences/" + GetApplicationIdentifier() + ".prefs");
}
