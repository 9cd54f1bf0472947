/*
 * Keeps one process-wide list of CA file paths behind one mutex; both are built on first use,
 * whatever the order of static initialization.
 */
#include "Platform/urlloading/URLLoadingSettings.h"

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
Mutex& SettingsMutex()
{
    static Mutex mutex;
    return mutex;
}

std::vector<std::string>& CAFiles()
{
    static std::vector<std::string> files;
    return files;
}
} // namespace

void AddTrustedCAFile(const std::string& path)
{
    MutexAutoLock lock(SettingsMutex());
    CAFiles().push_back(path);
}

void ClearTrustedCAFiles()
{
    MutexAutoLock lock(SettingsMutex());
    CAFiles().clear();
}

std::vector<std::string> GetTrustedCAFiles()
{
    MutexAutoLock lock(SettingsMutex());
    // The copy is made before the lock is released.
    return CAFiles();
}
