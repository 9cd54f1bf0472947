/*
 * Derives cache entry folder names and converts the two info formats between text and values. Both
 * parsers split the text into non-empty lines first, then check the line count before they index.
 * Reading and writing files is kept apart from parsing, so callers such as DownloadCache combine
 * ReadCacheText with a parser, and a formatter with WriteCacheTextAtomically.
 */
#include "Runtime/Settings/DownloadCacheInfo.h"

#include "Platform/commoncrypto/CommonDigest.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"
#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/FileContents.h"

#include <cstdio>
#include <cstdlib>

namespace
{
std::vector<std::string> NonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A last line without a line feed still counts: end becomes the text size and start moves past
    // it, which ends the loop. "a\n\nb" gives "a" and "b".
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

long long ParseNumber(const std::string& line)
{
    // strtoll yields 0 for text that does not start with a number, so such a first line fails the
    // entry format's negative check.
    return std::strtoll(line.c_str(), nullptr, 10);
}
} // namespace

std::string GetCacheEntryName(const std::string& address, int version)
{
    size_t slash = address.rfind('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    size_t query = name.find('?');
    if (query != std::string::npos)
        name.resize(query);
    // "packs/pack.bundle?x=1" with version 3 is hashed as "pack.bundle@3", and with version 0 as
    // "pack.bundle".
    if (version != 0)
        name += "@" + std::to_string(version);

    CC_SHA1_CTX context;
    CC_SHA1_Init(&context);
    CC_SHA1_Update(&context, name.data(), name.size());
    uint8_t digest[CC_SHA1_DIGEST_LENGTH];
    CC_SHA1_Final(digest, &context);
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest)
    {
        // Two digits and the terminator fill pair; the zero padding keeps the name's length fixed,
        // as byte 10 becomes "0a".
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

bool ParseCacheEntryInfo(const std::string& text, CacheEntryInfo* info, bool timeOnly)
{
    std::vector<std::string> lines = NonEmptyLines(text);
    if (lines.size() < 2 || ParseNumber(lines[0]) >= 0)
        return false;
    // The output is written before the remaining checks, so info may already be changed when the
    // result is false.
    info->lastUsed = static_cast<int>(ParseNumber(lines[1]));
    info->files.clear();
    if (timeOnly)
        return true;
    if (lines.size() < 3)
        return false;
    // An entry of no files has nothing after its count.
    long long count = ParseNumber(lines[2]);
    // The size is at least 3 here, so the subtraction cannot wrap, and the negative test must
    // precede the unsigned cast. Five lines allow a count of up to 2.
    if (count < 0 || static_cast<unsigned long long>(count) > lines.size() - 3)
        return false;
    info->files.assign(lines.begin() + 3, lines.begin() + 3 + count);
    return true;
}

std::string FormatCacheEntryInfo(const CacheEntryInfo& info)
{
    std::string text = "-1\n" + std::to_string(info.lastUsed) + "\n" + std::to_string(info.files.size()) + "\n";
    for (const std::string& file : info.files)
        text += file + "\n";
    return text;
}

bool ParseCacheInfo(const std::string& text, int* expirationTime)
{
    std::vector<std::string> lines = NonEmptyLines(text);
    if (lines.empty())
        return false;
    if (lines.size() > 1 && (ParseNumber(lines[1]) <= 0 || lines.size() < 3))
        return false;
    *expirationTime = static_cast<int>(static_cast<uint32_t>(std::strtoull(lines[0].c_str(), nullptr, 10)));
    return true;
}

std::string FormatCacheInfo(int expirationTime, int oldestEntryTime)
{
    char text[96];
    // Widening through a signed type prints -1 as 18446744073709551615, and ParseCacheInfo gets -1
    // back from the low 32 bits. The longest text is 44 characters, so the buffer suffices.
    std::snprintf(text, sizeof(text), "%llu\n%d\n%llu\n",
                  static_cast<unsigned long long>(static_cast<long long>(expirationTime)), 1,
                  static_cast<unsigned long long>(static_cast<long long>(oldestEntryTime)));
    return text;
}

bool ReadCacheText(const std::string& path, std::string* text)
{
    return ReadStringFromFile(text, path);
}

bool WriteCacheTextAtomically(const std::string& path, const std::string& text, bool retries)
{
    CrashSafeFileWriter writer;
    bool opened = false;
    // The pause falls only between attempts, not before the first or after the last.
    for (int attempt = 0; attempt < (retries ? kFileOpenRetryCount : 1) && !opened; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kFileOpenRetryPause);
        opened = writer.Open(path);
    }
    if (!opened)
        return false;
    writer.Write(text.data(), text.size());
    return writer.Commit();
}
