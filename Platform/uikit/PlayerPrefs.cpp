#include "Platform/uikit/PlayerPrefs.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefsFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Directories.h"
#include "Runtime/Utilities/FileContents.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
const char* const kBundleIdentifier = "com.orrex.player";

struct PrefsStore
{
    Mutex mutex;
    bool loaded = false;
    bool dirty = false;
    PlayerPrefsValues values;
};

PrefsStore& GetStore()
{
    static PrefsStore s_Store;
    return s_Store;
}

// Caller holds the store's lock.
void LoadIfNeeded(PrefsStore& store)
{
    if (store.loaded)
        return;
    store.loaded = true;
    store.dirty = false;
    store.values.clear();
    const std::string path = PlayerPrefs::GetStorePath();
    if (!FileExists(path))
        return;
    std::string bytes;
    if (!ReadStringFromFile(&bytes, path) || !DecodePlayerPrefs(bytes, &store.values))
        ErrorString("The player preferences file '" + path +
                    "' is damaged or incomplete; starting with empty preferences.");
}

bool WriteAll(int descriptor, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
        {
            if (result == 0)
                errno = EIO;
            return false;
        }
        written += size_t(result);
    }
    return true;
}

// The bytes reach the disk under a temporary name first; only a complete
// file replaces the old one. 0, or the errno of the step that failed.
int WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".tmp";
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return errno;
    int error = WriteAll(descriptor, bytes) && fsync(descriptor) == 0 ? 0 : errno;
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

void StoreValue(const std::string& key, const PlayerPrefsValue& value)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    LoadIfNeeded(store);
    store.values[key] = value;
    store.dirty = true;
}

// Caller holds the store's lock. Null when the key holds no value of the type.
const PlayerPrefsValue* Find(PrefsStore& store, const std::string& key, PlayerPrefsValue::Type type)
{
    LoadIfNeeded(store);
    PlayerPrefsValues::const_iterator found = store.values.find(key);
    if (found == store.values.end() || found->second.type != type)
        return nullptr;
    return &found->second;
}
} // namespace

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    StoreValue(key, PlayerPrefsValue{PlayerPrefsValue::kInt, value, 0.0f, std::string()});
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    StoreValue(key, PlayerPrefsValue{PlayerPrefsValue::kFloat, 0, value, std::string()});
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    StoreValue(key, PlayerPrefsValue{PlayerPrefsValue::kString, 0, 0.0f, value});
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    const PlayerPrefsValue* value = Find(store, key, PlayerPrefsValue::kInt);
    return value != nullptr ? value->intValue : defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    const PlayerPrefsValue* value = Find(store, key, PlayerPrefsValue::kFloat);
    return value != nullptr ? value->floatValue : defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    const PlayerPrefsValue* value = Find(store, key, PlayerPrefsValue::kString);
    return value != nullptr ? value->stringValue : defaultValue;
}

bool PlayerPrefs::Sync()
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    LoadIfNeeded(store);
    if (!store.dirty)
        return true;
    const std::string path = GetStorePath();
    errno = 0;
    int error = 0;
    if (!CreateDirectoryRecursive(GetParentPath(path)))
        error = errno != 0 ? errno : ENOTDIR;
    else
        error = WriteFileAtomically(path, EncodePlayerPrefs(store.values));
    if (error != 0)
    {
        ErrorString("Could not write the player preferences to '" + path + "': " + std::strerror(error));
        return false;
    }
    store.dirty = false;
    return true;
}

void PlayerPrefs::Reload()
{
    PrefsStore& store = GetStore();
    MutexAutoLock lock(store.mutex);
    store.loaded = false;
    store.dirty = false;
    store.values.clear();
}

std::string PlayerPrefs::GetStorePath()
{
    return AppendPathComponent(GetLibraryDirectory(), std::string("Preferences/") + kBundleIdentifier + ".prefs");
}
