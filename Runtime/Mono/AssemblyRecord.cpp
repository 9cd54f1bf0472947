/*
 * Turns a bundle's assembly record into text and back, and holds a folder's files against it. An
 * entry carries a name, a byte count and a CRC-32; MakeAssemblyRecordEntry computes them from a
 * file's bytes, and AssemblyMatchesRecord computes them again to compare. CheckAssemblyFolder
 * makes two passes, from record to folder and then from folder to record, and answers with the
 * fixed texts defined here. Sizes and checksums are those of the bare file, so the bytes compared
 * must not carry the padding ReadPaddedAssemblyBytes adds.
 */
#include "Runtime/Mono/AssemblyRecord.h"

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Core/Utilities/Checksum.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"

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
        // The longest text is a space, 20 digits of a 64-bit size, a space, 8 hex digits, a
        // newline and the ending zero: 32 bytes, so 48 cannot cut it.
        char numbers[48];
        std::snprintf(numbers, sizeof(numbers), " %" PRIu64 " %08x\n", entry.size, unsigned(entry.crc));
        text += entry.name + numbers;
    }
    return text;
}

bool ParseAssemblyRecord(const std::string& text, AssemblyRecord* record)
{
    // After a false return the record holds the entries read before the bad line.
    record->clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        // Names may hold spaces; the two numbers are the last two words.
        const size_t crcAt = line.rfind(' ');
        // For "A B.dll 12 0000abcd" crcAt is 10, the search back from 9 finds sizeAt 7, and the
        // name is the first 7 characters. The test for 0 keeps crcAt - 1 from wrapping round to a
        // search of the whole line.
        const size_t sizeAt = crcAt == std::string::npos || crcAt == 0 ? std::string::npos : line.rfind(' ', crcAt - 1);
        // A space at position 0 would leave an empty name.
        if (sizeAt == std::string::npos || sizeAt == 0)
            return false;
        const std::string size = line.substr(sizeAt + 1, crcAt - sizeAt - 1);
        const std::string crc = line.substr(crcAt + 1);
        // Nineteen digits stay below 2^64, so stoull cannot throw for a number out of range. The
        // checksum has to be the 8 lower-case digits that "%08x" writes; a carriage return at the
        // line's end makes 9 characters and is refused.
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
        // The first entry of the name decides; a second one of the same name is not consulted.
        return entry.size == bytes.size() && entry.crc == ComputeCRC32(bytes.data(), bytes.size());
    }
    return false;
}

bool IsRecordedAssemblyName(const std::string& name)
{
    const std::string extension = ".dll";
    // The name must be longer than the extension, so ".dll" alone does not count, and the
    // comparison heeds case: "A.DLL" is not taken.
    return name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

bool IsCompiledImageName(const std::string& name)
{
    const std::string extension = ".dll.so";
    return name.size() > extension.size() && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// Written once, for the constant and the line that quotes it.
#define ORREX_DATA_BUILD_COMMAND "orrex-data build DESCRIPTION.json Data --managed Data/Managed"
const char* const kDataBuildCommand = ORREX_DATA_BUILD_COMMAND;

const char* const kAssemblyMissingFromFolder = "is missing (the bundle's assembly record lists it)";
const char* const kAssemblyChangedSinceRecord =
    "has changed since the data was built (its size or checksum differs from the bundle's assembly record); rebuild "
    "the data from the bundle's folder with '" ORREX_DATA_BUILD_COMMAND "'";
#undef ORREX_DATA_BUILD_COMMAND
const char* const kAssemblyDiffersFromRecord =
    "is damaged (size or checksum differs from the one recorded when the bundle was built)";
const char* const kAssemblyNotInRecord = "is not in the bundle's assembly record";

const char* DescribeAssemblyDifference(const std::string& bytes)
{
    // An empty answer from the image check means it found no damage, so the differing bytes are
    // taken for a rebuilt assembly.
    return FindAssemblyImageDamage(bytes.data(), bytes.size()).empty() ? kAssemblyChangedSinceRecord
                                                                       : kAssemblyDiffersFromRecord;
}

std::vector<AssemblyFolderProblem> CheckAssemblyFolder(const AssemblyRecord& record, const std::string& folder)
{
    std::vector<AssemblyFolderProblem> problems;
    for (const AssemblyRecordEntry& entry : record)
    {
        if (IsCompiledImageName(entry.name))
            continue;
        const std::string path = AppendPathComponent(folder, entry.name);
        std::string bytes;
        // A folder standing under the assembly's name is not reported as missing; it goes on to
        // the read, whose failure reports it as damaged.
        if (!FileExists(path) && !DirectoryExists(path))
            problems.push_back({entry.name, kAssemblyMissingFromFolder});
        else if (!ReadStringFromFile(&bytes, path))
            problems.push_back({entry.name, kAssemblyDiffersFromRecord});
        else if (!AssemblyMatchesRecord(record, entry.name, bytes))
            problems.push_back({entry.name, DescribeAssemblyDifference(bytes)});
    }
    set_labeled<std::string> contents;
    GetDirectoryContents(folder, &contents);
    for (const std::string& path : contents)
    {
        const std::string name = GetLastPathComponent(path);
        if (!IsRecordedAssemblyName(name))
            continue;
        // The names are compared exactly, so a file whose case differs from its line is reported
        // twice on a file system that heeds case: its line as missing and the file as unlisted.
        bool listed = false;
        for (const AssemblyRecordEntry& entry : record)
            listed = listed || entry.name == name;
        if (!listed)
            problems.push_back({name, kAssemblyNotInRecord});
    }
    return problems;
}

bool ReadPaddedAssemblyBytes(const std::string& path, std::string* bytes)
{
    if (!ReadStringFromFile(bytes, path))
        return false;
    // The string's size now counts 16 bytes more than the file, so it no longer matches the
    // record's size or checksum.
    bytes->append(kAssemblyBytesPadding, '\0');
    return true;
}
