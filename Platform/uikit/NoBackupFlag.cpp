/*
 * Sets, removes and tests the one-byte attribute through the Linux xattr calls; the two changing
 * calls share a helper that turns failure into false.
 */
#include "Platform/uikit/NoBackupFlag.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace
{
std::atomic<bool> g_RefusalLogged{false};

bool Refused(const std::string& path)
{
    // Saved first, because building the message below may itself change errno.
    int error = errno;
    if (error == ENOTSUP && !g_RefusalLogged.exchange(true))
        ErrorString("The file system does not keep the no-backup attribute (" + path + "): " + std::strerror(error));
    return false;
}
} // namespace

bool SetNoBackupFlag(const std::string& path)
{
    const unsigned char value = 1;
    if (setxattr(path.c_str(), kNoBackupAttributeName, &value, 1, 0) == 0)
        return true;
    return Refused(path);
}

bool ResetNoBackupFlag(const std::string& path)
{
    if (removexattr(path.c_str(), kNoBackupAttributeName) == 0 || errno == ENODATA)
        return true;
    return Refused(path);
}

bool HasNoBackupFlag(const std::string& path)
{
    // A missing attribute returns -1 and a longer one fails with ERANGE, so neither counts as
    // flagged.
    unsigned char value = 0;
    return getxattr(path.c_str(), kNoBackupAttributeName, &value, 1) == 1 && value == 1;
}
