#include "Runtime/Mono/AssemblyRecord.h"

#include "Runtime/Utilities/Checksum.h"
#include "Runtime/Utilities/FileContents.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

const char* const kAssemblyRecordFileName = "assemblies.crc";

AssemblyRecordEntry MakeAssemblyRecordEntry(const std::string& name, const std::string& bytes)
{
    AssemblyRecordEntry entry;
    entry.name = name;
    entry.size = bytes.size();
    entry.crc = ComputeCRC32(bytes.data(), bytes.size());
    return entry;
}

std::string FormatAssemblyRecord(const AssemblyRecord& record)
{
    std::string text;
    for (const AssemblyRecordEntry& entry : record)
    {
        char numbers[48];
        std::snprintf(numbers, sizeof(numbers), " %" PRIu64 " %08x\n", entry.size, unsigned(entry.crc));
        text += entry.name + numbers;
    }
    return text;
}

bool ParseAssemblyRecord(const std::string& text, AssemblyRecord* record)
{
    record->clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        // Names may hold spaces; the two numbers are the last two words.
        const size_t crcAt = line.rfind(' ');
        const size_t sizeAt = crcAt == std::string::npos || crcAt == 0 ? std::string::npos : line.rfind(' ', crcAt - 1);
        if (sizeAt == std::string::npos || sizeAt == 0)
            return false;
        const std::string size = line.substr(sizeAt + 1, crcAt - sizeAt - 1);
        const std::string crc = line.substr(crcAt + 1);
        if (size.empty() || size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos || crc.size() != 8 ||
            crc.find_first_not_of("0123456789abcdef") != std::string::npos)
            return false;
        AssemblyRecordEntry entry;
        entry.name = line.substr(0, sizeAt);
        entry.size = std::stoull(size);
        entry.crc = uint32_t(std::stoul(crc, nullptr, 16));
        record->push_back(entry);
    }
    return true;
}

bool AssemblyMatchesRecord(const AssemblyRecord& record, const std::string& name, const std::string& bytes)
{
    for (const AssemblyRecordEntry& entry : record)
    {
        if (entry.name != name)
            continue;
        return entry.size == bytes.size() && entry.crc == ComputeCRC32(bytes.data(), bytes.size());
    }
    return true;
}

bool ReadPaddedAssemblyBytes(const std::string& path, std::string* bytes)
{
    if (!ReadStringFromFile(bytes, path))
        return false;
    bytes->append(kAssemblyBytesPadding, '\0');
    return true;
}
