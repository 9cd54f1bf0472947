#pragma once
// The download cache's names and its two "__info" text formats.
//
// Entry "__info": "-1", the last-use time, the file count n and n file
// names, one per line. Cache "__info": "%llu\n%d\n%llu\n" with the cache's
// expiration time (a signed 32-bit value printed as unsigned 64-bit), 1 and
// the oldest entry's last-use time. Times are seconds since 1970.

#include <cstdint>
#include <string>
#include <vector>

const char* const kCacheInfoFileName = "__info";

// 40 lower-case hex digits: the SHA-1 of the address's last path component,
// cut at its first '?', followed by "@%d" of the version unless it is 0.
std::string GetCacheEntryName(const std::string& address, int version);

struct CacheEntryInfo
{
    int lastUsed = 0;
    std::vector<std::string> files;
};

// Lines are split at LF and empty ones skipped. Valid: a negative first line,
// a second and a third, n >= 0 and at least n more lines (the first n are
// taken). timeOnly: a negative first line and a second do.
bool ParseCacheEntryInfo(const std::string& text, CacheEntryInfo* info, bool timeOnly = false);
std::string FormatCacheEntryInfo(const CacheEntryInfo& info);

// Line 1 is the expiration time; a text of more lines needs a positive
// second line and a third.
bool ParseCacheInfo(const std::string& text, int* expirationTime);
std::string FormatCacheInfo(int expirationTime, int oldestEntryTime);

// Reads path's text; false when it cannot be read.
bool ReadCacheText(const std::string& path, std::string* text);
// Writes text with the crash-safe write (CrashSafeFileWriter.h), so that a
// reader sees the old text or the new one, and two processes writing one
// info file never share a temporary. With retries the open is tried
// kFileOpenRetryCount times. No failure is logged.
bool WriteCacheTextAtomically(const std::string& path, const std::string& text, bool retries = false);
