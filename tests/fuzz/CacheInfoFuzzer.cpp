// libFuzzer target: the download cache's two info readers and the address
// splitter over arbitrary text. Checks what must hold for every input: a
// parsed entry info writes back to the same info, credentials stay within
// their limit, and the masked address hides them behind "***@".
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Settings/URLCredentials.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CacheEntryInfo info;
    if (ParseCacheEntryInfo(text, &info))
    {
        CacheEntryInfo again;
        if (!ParseCacheEntryInfo(FormatCacheEntryInfo(info), &again) || again.files != info.files ||
            again.lastUsed != info.lastUsed)
            std::abort();
    }
    ParseCacheEntryInfo(text, &info, true);
    int expiration = 0;
    ParseCacheInfo(text, &expiration);
    GetCacheEntryName(text, static_cast<int>(size));

    URLCredentials credentials = SplitURLCredentials(text);
    if (credentials.user.size() > 255 || credentials.password.size() > 255 ||
        credentials.address.size() > text.size())
        std::abort();
    if (!credentials.password.empty())
    {
        const std::string masked = MaskURLCredentials(text);
        if (masked.find("***@") == std::string::npos || masked.size() > text.size() + 3)
            std::abort();
    }
    return 0;
}
