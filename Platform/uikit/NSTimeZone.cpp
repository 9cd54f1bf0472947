/*
 * Turns a zone name into a table of UTC offsets and looks moments up in it. TimeZoneWithName
 * checks the name before it becomes a path, reads the file and has Parse fill the table.
 * SecondsFromGMT then walks the transitions in order, changing nothing, so a finished zone can be
 * shared.
 */
#include "Platform/uikit/NSTimeZone.h"

#include "Runtime/Core/Utilities/FileContents.h"

#include <cmath>
#include <filesystem>

namespace
{
const char* const kZoneFolder = "/usr/share/zoneinfo/";

// Letters, digits and "_-+" in parts joined by single slashes, none of
// them "." or "..": a name that stays inside the zone folder.
bool IsZoneName(const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return false;
    for (char c : name)
    {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '+' || c == '/' || c == '.';
        if (!allowed)
            return false;
    }
    // The added slashes let one search find bad parts at either end: "/UTC" becomes "//UTC/" and
    // ".." becomes "/../".
    const std::string wrapped = "/" + name + "/";
    return wrapped.find("//") == std::string::npos && wrapped.find("/./") == std::string::npos &&
           wrapped.find("/../") == std::string::npos;
}

// The caller must have checked that the bytes are there. Four-byte values go through int32_t to
// keep their sign: FF FF F1 F0 is -3600, not 4294963696.
int64_t ReadBigEndian(const std::string& bytes, size_t at, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    if (size == 4)
        return int32_t(uint32_t(value));
    return int64_t(value);
}
} // namespace

std::shared_ptr<const NSTimeZone> NSTimeZone::TimeZoneWithName(const std::string& name)
{
    if (!IsZoneName(name))
        return nullptr;
    const std::string path = kZoneFolder + name;
    std::error_code error;
    // A folder such as "Europe" passes the name check but is no zone. With the error argument, a
    // failed lookup gives false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    std::string bytes, reason;
    if (!ReadStringFromFile(&bytes, path, &reason))
        return nullptr;
    std::shared_ptr<NSTimeZone> zone(new NSTimeZone());
    zone->m_Name = name;
    // Parse can fail halfway through the transitions; the zone is then dropped, so no caller sees
    // a partial table.
    if (!zone->Parse(bytes))
        return nullptr;
    return zone;
}

bool NSTimeZone::Parse(const std::string& bytes)
{
    // The header, then the data block; version 2 and later repeat both with
    // 64-bit transition times, which are the ones read.
    size_t at = 0;
    int timeSize = 4;
    for (int block = 0; block < 2; ++block)
    {
        if (bytes.size() < at + 44 || bytes.compare(at, 4, "TZif") != 0)
            return false;
        const char version = bytes[at + 4];
        const int64_t isUtCount = ReadBigEndian(bytes, at + 20, 4);
        const int64_t isStdCount = ReadBigEndian(bytes, at + 24, 4);
        const int64_t leapCount = ReadBigEndian(bytes, at + 28, 4);
        const int64_t timeCount = ReadBigEndian(bytes, at + 32, 4);
        const int64_t typeCount = ReadBigEndian(bytes, at + 36, 4);
        const int64_t charCount = ReadBigEndian(bytes, at + 40, 4);
        // Negative counts would turn into huge sizes below, and at least one type is needed for
        // the initial offset.
        if (isUtCount < 0 || isStdCount < 0 || leapCount < 0 || timeCount < 0 || typeCount < 1 || charCount < 0 ||
            timeCount > 100000 || typeCount > 256)
            return false;
        at += 44;
        // Each transition takes a time and a one-byte type index, each type six bytes, each leap
        // second a time and four bytes. With 4-byte times, 2 transitions, 1 type and 4 characters
        // make 10 + 6 + 4 = 20 bytes.
        const size_t dataSize = size_t(timeCount) * size_t(timeSize + 1) + size_t(typeCount) * 6 + size_t(charCount) +
                                size_t(leapCount) * size_t(timeSize + 4) + size_t(isStdCount) + size_t(isUtCount);
        if (bytes.size() < at + dataSize)
            return false;
        // Skips the whole first block; the second is read with 8-byte times.
        if (block == 0 && version >= '2')
        {
            at += dataSize;
            timeSize = 8;
            continue;
        }
        // The type records follow all the times and all the indices; each begins with its
        // four-byte offset.
        const size_t types = at + size_t(timeCount) * size_t(timeSize + 1);
        m_InitialOffset = int(ReadBigEndian(bytes, types, 4));
        m_Transitions.clear();
        for (int64_t i = 0; i < timeCount; ++i)
        {
            const uint8_t type = uint8_t(bytes[at + size_t(timeCount) * size_t(timeSize) + size_t(i)]);
            // A larger index would read past the type records.
            if (type >= typeCount)
                return false;
            const int64_t when = ReadBigEndian(bytes, at + size_t(i) * size_t(timeSize), timeSize);
            m_Transitions.push_back(Transition{when, int(ReadBigEndian(bytes, types + size_t(type) * 6, 4))});
        }
        return true;
    }
    return false;
}

int NSTimeZone::SecondsFromGMT(double secondsSince2001) const
{
    if (!std::isfinite(secondsSince2001))
        return m_InitialOffset;
    const double since1970 = std::floor(secondsSince2001) + double(kSecondsFrom1970To2001);
    int offset = m_InitialOffset;
    for (const Transition& transition : m_Transitions)
    {
        // A transition counts from its own second on. The walk stops at the first later one, so it
        // relies on the file's ascending order; past the last one, its offset stays in force.
        if (double(transition.at) > since1970)
            break;
        offset = transition.offset;
    }
    return offset;
}
