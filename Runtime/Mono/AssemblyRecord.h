#pragma once
// The record of the managed assemblies a bundle was built with: the data
// builder writes "assemblies.crc" beside mainData, one line per assembly
// ("<file name> <byte size> <CRC-32 as 8 hex digits>"), and the player
// compares each assembly with it before the managed runtime sees a byte.
// The runtime's own checks of a damaged image end the process, so a damaged
// assembly must never reach it. The record lists every assembly (".dll") of
// the bundle's Managed folder, since the runtime also loads referenced ones
// from there by itself. Below the assemblies, the same line for each native
// image the data builder made ("<assembly>.so"), which the host checks
// (CompiledAssemblyImages.h); a record made before images were recorded has
// none. Debug files are neither recorded nor checked. A bundle without the
// record loads unchecked.

#include <cstdint>
#include <string>
#include <vector>

extern const char* const kAssemblyRecordFileName;
// Zero bytes after the assembly's bytes in the buffer handed to the
// runtime, so that a name read past the end of a damaged image stops there.
const size_t kAssemblyBytesPadding = 16;

struct AssemblyRecordEntry
{
    std::string name;
    uint64_t size = 0;
    uint32_t crc = 0;
};
typedef std::vector<AssemblyRecordEntry> AssemblyRecord;

AssemblyRecordEntry MakeAssemblyRecordEntry(const std::string& name, const std::string& bytes);
std::string FormatAssemblyRecord(const AssemblyRecord& record);
// False when a line is not of the record's form.
bool ParseAssemblyRecord(const std::string& text, AssemblyRecord* record);

// True when the record's line for the name matches the bytes; false for a
// name it does not list.
bool AssemblyMatchesRecord(const AssemblyRecord& record, const std::string& name, const std::string& bytes);

// True for a file name the record is about: one ending in ".dll".
bool IsRecordedAssemblyName(const std::string& name);
// True for an image's line: a name ending in ".dll.so".
bool IsCompiledImageName(const std::string& name);

// The command that builds a bundle's data, record and images anew, from the
// bundle's folder; every line about a changed assembly or image names it.
extern const char* const kDataBuildCommand;

// What the player logs after "Managed assembly 'Data/Managed/<name>' ".
extern const char* const kAssemblyMissingFromFolder;
extern const char* const kAssemblyChangedSinceRecord;
extern const char* const kAssemblyDiffersFromRecord;
extern const char* const kAssemblyNotInRecord;

// For an assembly whose bytes differ from its record: the record holds only
// a size and a checksum, so whether it was rebuilt or damaged is told by
// the image itself. One whose metadata reads cleanly has changed since the
// data was built (kAssemblyChangedSinceRecord); else it is damaged
// (kAssemblyDiffersFromRecord), as is one that cannot be read.
const char* DescribeAssemblyDifference(const std::string& bytes);

struct AssemblyFolderProblem
{
    std::string name;
    const char* what; // one of the texts above
};
// The folder checked against the record: every recorded assembly (the
// images' lines are the host's) that is missing or differs, then every assembly of the folder the record does not
// list (in name order); empty when they agree.
std::vector<AssemblyFolderProblem> CheckAssemblyFolder(const AssemblyRecord& record, const std::string& folder);

// The file's bytes followed by kAssemblyBytesPadding zero bytes; false when it
// cannot be read (a folder, a missing file).
bool ReadPaddedAssemblyBytes(const std::string& path, std::string* bytes);
