/*
 * Decides which of a bundle's compiled images may go to the runtime, by comparing the module
 * version IDs stored in the assemblies with those stored in the images. CheckBundleImages collects
 * the folder's assembly IDs, blanks those whose file differs from the record, then passes each
 * assembly that is not linked in to CheckBundleImage, which parses the image, compares IDs and
 * consults the record last. Each outcome lands in one of three lists. The process-wide switches
 * kept here are separate from this, apart from the list of linked assemblies, which exempts its
 * members from the checks.
 */
#include "Runtime/Mono/CompiledAssemblyImages.h"

#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{
// Process-wide settings, off or empty until a setter runs. A setter only stores its value and
// tells nobody, so it has to run before the work that depends on it.
bool g_ScriptsLoadIntoRootDomain = false;
bool g_AheadOfTimeOnly = false;
bool g_UseCompiledScriptEntries = false;
std::vector<std::string> g_LinkedAssemblies;

// Little-endian reads that fail past the end.
struct Reader
{
    // Held by reference: the string must outlive the reader.
    const std::string& bytes;
    // Sticky: after one failed read each later one gives 0 as well, so a parser can chain several
    // reads and test ok once at the end.
    bool ok = true;

    uint32_t At(size_t offset, int size)
    {
        if (!ok || offset + size_t(size) > bytes.size())
        {
            ok = false;
            return 0;
        }
        uint32_t value = 0;
        // Goes from the highest byte down: the bytes 50 45 00 00 give 0x00004550. The result holds
        // 32 bits, so size is at most 4.
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | uint8_t(bytes[offset + size_t(i)]);
        return value;
    }
};

// The file offset of a relative virtual address, through the section table.
size_t FileOffsetOf(Reader& in, size_t sections, int sectionCount, uint32_t rva)
{
    for (int i = 0; i < sectionCount && in.ok; ++i)
    {
        const size_t section = sections + size_t(i) * 40;
        // The size in memory and the size in the file can differ either way through padding; the
        // larger one covers both.
        const uint32_t size = std::max(in.At(section + 8, 4), in.At(section + 16, 4));
        const uint32_t address = in.At(section + 12, 4);
        // For a section at address 0x2000 whose data starts at file position 0x200, address 0x2008
        // gives 0x200 + 8 = 0x208.
        if (rva >= address && rva < address + size)
            return in.At(section + 20, 4) + (rva - address);
    }
    // No section holds the address. Since 0 alone would pass for an offset, the reader is failed
    // so that the caller's next test of ok notices.
    in.ok = false;
    return 0;
}
} // namespace

void SetScriptsLoadIntoRootDomain(bool enabled)
{
    g_ScriptsLoadIntoRootDomain = enabled;
}

bool ScriptsLoadIntoRootDomain()
{
    return g_ScriptsLoadIntoRootDomain;
}

void SetAheadOfTimeOnly(bool enabled)
{
    g_AheadOfTimeOnly = enabled;
}

bool IsAheadOfTimeOnly()
{
    return g_AheadOfTimeOnly;
}

void SetUseCompiledScriptEntries(bool enabled)
{
    g_UseCompiledScriptEntries = enabled;
}

bool UseCompiledScriptEntries()
{
    return g_UseCompiledScriptEntries;
}

void SetLinkedAssemblies(const std::vector<std::string>& fileNames)
{
    // Replaces the former list as a whole; nothing is merged.
    g_LinkedAssemblies = fileNames;
}

bool IsLinkedAssembly(const std::string& fileName)
{
    // Compares whole file names, case and extension included, so "BoxDrop" does not match
    // "BoxDrop.dll".
    return std::find(g_LinkedAssemblies.begin(), g_LinkedAssemblies.end(), fileName) != g_LinkedAssemblies.end();
}

std::string CompiledImagePath(const std::string& assemblyPath)
{
    return assemblyPath + ".so";
}

// PE headers, the CLI header, the metadata root and its "#~" and "#GUID"
// streams; the Module table's only row names its ID in the GUID heap.
std::string ReadModuleVersionID(const std::string& bytes)
{
    Reader in{bytes};
    // The DOS header gives the position of the PE signature. In a file too short for it both reads
    // return 0, which fails the signature test below.
    const size_t pe = in.At(0x3c, 4);
    if (in.At(pe, 4) != 0x00004550)
        return std::string();
    const int sectionCount = int(in.At(pe + 6, 2));
    const size_t optional = pe + 24;
    const uint32_t magic = in.At(optional, 2);
    // The data directories follow the fixed part of the optional header, which is 16 bytes longer
    // in PE32+ (magic 0x20b) than in PE32.
    const size_t directories = optional + (magic == 0x20b ? 112 : 96);
    // The optional header states its own length, so the section table is found without assuming
    // one.
    const size_t sections = optional + in.At(pe + 20, 2);
    // Directory 14 (8 bytes per entry) leads to the CLI header, and that header holds the
    // metadata's address 8 bytes in. Both are relative virtual addresses and need the section
    // table to become offsets.
    const size_t cli = FileOffsetOf(in, sections, sectionCount, in.At(directories + 14 * 8, 4));
    const size_t root = FileOffsetOf(in, sections, sectionCount, in.At(cli + 8, 4));
    if (!in.ok || in.At(root, 4) != 0x424a5342)
        return std::string();
    // The version text starts at root + 16 and its stored length includes the padding; two bytes
    // of flags and the two-byte stream count come after it.
    size_t stream = root + 16 + in.At(root + 12, 4);
    const int streamCount = int(in.At(stream + 2, 2));
    stream += 4;
    size_t tables = 0;
    size_t guids = 0;
    for (int i = 0; i < streamCount && in.ok; ++i)
    {
        // Stream offsets count from the metadata root, not from the start of the file.
        const size_t offset = root + in.At(stream, 4);
        const size_t nameStart = stream + 8;
        // A name that would start past the end also gives npos, so a cut stream header ends here.
        const size_t nameEnd = bytes.find('\0', nameStart);
        if (nameEnd == std::string::npos)
            return std::string();
        const std::string name = bytes.substr(nameStart, nameEnd - nameStart);
        if (name == "#~" || name == "#-")
            tables = offset;
        else if (name == "#GUID")
            guids = offset;
        // A name takes its NUL and padding up to a 4-byte boundary: "#~" takes (2 + 4) & ~3 = 4
        // bytes, "#GUID" takes (5 + 4) & ~3 = 8.
        stream = nameStart + ((name.size() + 4) & ~size_t(3));
    }
    // An offset of 0 means the stream was not found. Bit 0 of the table mask stands for the Module
    // table, without which there is no row to read.
    if (!in.ok || tables == 0 || guids == 0 || (in.At(tables + 8, 4) & 1) == 0)
        return std::string();
    const uint32_t heapSizes = in.At(tables + 6, 1);
    uint32_t presentLow = in.At(tables + 8, 4);
    uint32_t presentHigh = in.At(tables + 12, 4);
    int tableCount = 0;
    // Each step clears the lowest set bit, so the loop runs once per table present: 1011 becomes
    // 1010, 1000, then 0, which counts 3.
    for (; presentLow != 0; presentLow &= presentLow - 1)
        ++tableCount;
    for (; presentHigh != 0; presentHigh &= presentHigh - 1)
        ++tableCount;
    // Module row: Generation, Name (string index), Mvid (GUID index, from 1).
    const size_t moduleRow = tables + 24 + size_t(tableCount) * 4;
    // Indexes into a large heap take 4 bytes instead of 2, and a bit of heapSizes says so for each
    // heap: 1 for strings, 2 for GUIDs. A wrong width here would read the ID's index from the
    // wrong place.
    const int stringIndex = (heapSizes & 1) != 0 ? 4 : 2;
    const uint32_t mvid = in.At(moduleRow + 2 + size_t(stringIndex), (heapSizes & 2) != 0 ? 4 : 2);
    if (!in.ok || mvid == 0)
        return std::string();
    // Index 1 is the GUID at the very start of the heap; the test for 0 above keeps mvid - 1 from
    // wrapping.
    const size_t guid = guids + (mvid - 1) * 16;
    // The first three groups of a GUID are stored little-endian and the rest byte by byte, so the
    // stored bytes 01 02 03 04 are written 04030201.
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02X", unsigned(in.At(guid + size_t(kOrder[i]), 1)));
        text += digits;
    }
    // A GUID cut by the end of the file has left zeros in the text, so ok has the last word.
    return in.ok ? text : std::string();
}

AssemblyIDs ReadFolderAssemblyIDs(const std::string& folder)
{
    AssemblyIDs ids;
    set_labeled<std::string> contents;
    GetDirectoryContents(folder, &contents);
    for (const std::string& path : contents)
    {
        const std::string name = GetLastPathComponent(path);
        std::string bytes;
        // A file that reads but yields no ID keeps an entry with an empty one and still counts as
        // an assembly of the folder; a file that fails to read gets no entry.
        if (IsRecordedAssemblyName(name) && FileExists(path) && ReadStringFromFile(&bytes, path))
            ids[name] = ReadModuleVersionID(bytes);
    }
    return ids;
}

std::string FindCompiledImageMismatch(const CompiledImageIdentity& identity, const std::string& assemblyFileName,
                                      const AssemblyIDs& folderIDs)
{
    const auto own = folderIDs.find(assemblyFileName);
    if (own == folderIDs.end() || own->second.empty())
        return "has no readable assembly " + assemblyFileName + " beside it";
    if (identity.assembly.guid != own->second)
    {
        // Differing IDs alone cannot tell an image of some other assembly from an outdated one;
        // the assembly name stored in the image can.
        const std::string compiledFrom = identity.assembly.name + ".dll";
        if (compiledFrom != assemblyFileName)
            return "is the image of " + compiledFrom + ", not of " + assemblyFileName;
        return "was made from another build of " + assemblyFileName;
    }
    // The class libraries are not in the folder; the runtime checks those.
    // An assembly without an ID is named by its own check.
    for (const CompiledImageModule& reference : identity.references)
    {
        // References are named without an extension, while the keys of folderIDs are file names.
        const auto id = folderIDs.find(reference.name + ".dll");
        if (id != folderIDs.end() && !id->second.empty() && id->second != reference.guid)
            return "was made against another build of " + reference.name + ".dll";
    }
    return std::string();
}

std::string CompiledImageRefusal(const std::string& imageName, const std::string& what)
{
    return "Compiled image 'Data/Managed/" + imageName + "' " + what + "; make it again with '" + kDataBuildCommand +
           "'";
}

namespace
{
// A null record and an unlisted name both give null. The result points into the record and lasts
// only as long as that stays unchanged.
const AssemblyRecordEntry* FindRecordEntry(const AssemblyRecord* record, const std::string& name)
{
    if (record == nullptr)
        return nullptr;
    for (const AssemblyRecordEntry& entry : *record)
    {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Empty when the image may be handed to the runtime; else what is wrong.
// ids leaves out the IDs of the assemblies that differ from the record.
std::string CheckBundleImage(const std::string& folder, const std::string& assembly, const AssemblyRecord* record,
                             bool recordListsImages, const AssemblyIDs& ids, bool* present)
{
    const std::string imageName = assembly + ".so";
    const std::string path = AppendPathComponent(folder, imageName);
    *present = true;
    // Tested ahead of FileExists, so that a folder of this name is refused and cannot count as an
    // absent image.
    if (DirectoryExists(path))
        return "is a folder, not a file";
    std::string bytes;
    if (!FileExists(path))
    {
        *present = false;
        // Only a record that lists images can show that one is missing. Otherwise an assembly
        // without an image is normal and ends up in withoutImage.
        return recordListsImages && FindRecordEntry(record, imageName) != nullptr
                   ? "is missing (the bundle's assembly record lists it)"
                   : std::string();
    }
    if (!ReadStringFromFile(&bytes, path))
        return "cannot be read";
    CompiledImageIdentity identity;
    const std::string damage = ReadCompiledImage(bytes.data(), bytes.size(), &identity);
    if (!damage.empty())
        return "is damaged (" + damage + ")";
    // An assembly that changed since the record, or that does not read, is
    // named by its own check (a changed one with the command that makes its
    // image again too).
    if (ids.find(assembly)->second.empty())
        return std::string();
    // An image of another build may fail the record check too; asking this first gives the message
    // that names the build.
    const std::string mismatch = FindCompiledImageMismatch(identity, assembly, ids);
    if (!mismatch.empty())
        return mismatch;
    // When the flag is set the record is not null, because CheckBundleImages sets it only from a
    // record's entries; the dereference below relies on that.
    if (!recordListsImages)
        return std::string();
    if (FindRecordEntry(record, imageName) == nullptr)
        return "is not in the bundle's assembly record";
    if (!AssemblyMatchesRecord(*record, imageName, bytes))
        return "differs from the image recorded when the data was built (its size or checksum differs from the "
               "bundle's assembly record)";
    return std::string();
}
} // namespace

BundleImages CheckBundleImages(const std::string& managedFolder, const AssemblyRecord* record)
{
    AssemblyIDs ids = ReadFolderAssemblyIDs(managedFolder);
    bool recordListsImages = false;
    if (record != nullptr)
    {
        for (const AssemblyRecordEntry& entry : *record)
        {
            // One image entry is enough: from then on each image checked must be listed and match.
            recordListsImages = recordListsImages || IsCompiledImageName(entry.name);
            std::string bytes;
            auto id = ids.find(entry.name);
            // The ID is blanked, not erased. The assembly thus stays in the loop below, while
            // comparisons that involve its ID are skipped.
            if (id != ids.end() && ReadStringFromFile(&bytes, AppendPathComponent(managedFolder, entry.name)) &&
                !AssemblyMatchesRecord(*record, entry.name, bytes))
                id->second.clear();
        }
    }
    BundleImages images;
    // ids holds every assembly of the folder, in byte order.
    for (const auto& assembly : ids)
    {
        // Its compiled code is part of the executable, so an image beside it is not even looked
        // at.
        if (IsLinkedAssembly(assembly.first))
            continue;
        bool present = false;
        const std::string problem =
            CheckBundleImage(managedFolder, assembly.first, record, recordListsImages, ids, &present);
        // A problem outranks present: an image that is recorded but missing is a refusal, not an
        // entry of withoutImage.
        if (!problem.empty())
            images.refusals.push_back(CompiledImageRefusal(assembly.first + ".so", problem));
        else if (present)
            images.withImage.push_back(assembly.first);
        else
            images.withoutImage.push_back(assembly.first);
    }
    return images;
}
