#include "Runtime/Mono/CompiledAssemblyImages.h"

#include "Runtime/Core/Utilities/FileContents.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <dirent.h>

namespace
{
bool g_ScriptsLoadIntoRootDomain = false;
bool g_AheadOfTimeOnly = false;
bool g_UseCompiledScriptEntries = false;
std::vector<std::string> g_LinkedAssemblies;

// Little-endian reads that fail past the end.
struct Reader
{
    const std::string& bytes;
    bool ok = true;

    uint32_t At(size_t offset, int size)
    {
        if (!ok || offset + size_t(size) > bytes.size())
        {
            ok = false;
            return 0;
        }
        uint32_t value = 0;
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
        const uint32_t size = std::max(in.At(section + 8, 4), in.At(section + 16, 4));
        const uint32_t address = in.At(section + 12, 4);
        if (rva >= address && rva < address + size)
            return in.At(section + 20, 4) + (rva - address);
    }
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
    g_LinkedAssemblies = fileNames;
}

bool IsLinkedAssembly(const std::string& fileName)
{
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
    const size_t pe = in.At(0x3c, 4);
    if (in.At(pe, 4) != 0x00004550)
        return std::string();
    const int sectionCount = int(in.At(pe + 6, 2));
    const size_t optional = pe + 24;
    const uint32_t magic = in.At(optional, 2);
    const size_t directories = optional + (magic == 0x20b ? 112 : 96);
    const size_t sections = optional + in.At(pe + 20, 2);
    const size_t cli = FileOffsetOf(in, sections, sectionCount, in.At(directories + 14 * 8, 4));
    const size_t root = FileOffsetOf(in, sections, sectionCount, in.At(cli + 8, 4));
    if (!in.ok || in.At(root, 4) != 0x424a5342)
        return std::string();
    size_t stream = root + 16 + in.At(root + 12, 4);
    const int streamCount = int(in.At(stream + 2, 2));
    stream += 4;
    size_t tables = 0;
    size_t guids = 0;
    for (int i = 0; i < streamCount && in.ok; ++i)
    {
        const size_t offset = root + in.At(stream, 4);
        const size_t nameStart = stream + 8;
        const size_t nameEnd = bytes.find('\0', nameStart);
        if (nameEnd == std::string::npos)
            return std::string();
        const std::string name = bytes.substr(nameStart, nameEnd - nameStart);
        if (name == "#~" || name == "#-")
            tables = offset;
        else if (name == "#GUID")
            guids = offset;
        stream = nameStart + ((name.size() + 4) & ~size_t(3));
    }
    if (!in.ok || tables == 0 || guids == 0 || (in.At(tables + 8, 4) & 1) == 0)
        return std::string();
    const uint32_t heapSizes = in.At(tables + 6, 1);
    uint32_t presentLow = in.At(tables + 8, 4);
    uint32_t presentHigh = in.At(tables + 12, 4);
    int tableCount = 0;
    for (; presentLow != 0; presentLow &= presentLow - 1)
        ++tableCount;
    for (; presentHigh != 0; presentHigh &= presentHigh - 1)
        ++tableCount;
    // Module row: Generation, Name (string index), Mvid (GUID index, from 1).
    const size_t moduleRow = tables + 24 + size_t(tableCount) * 4;
    const int stringIndex = (heapSizes & 1) != 0 ? 4 : 2;
    const uint32_t mvid = in.At(moduleRow + 2 + size_t(stringIndex), (heapSizes & 2) != 0 ? 4 : 2);
    if (!in.ok || mvid == 0)
        return std::string();
    const size_t guid = guids + (mvid - 1) * 16;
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
    return in.ok ? text : std::string();
}

bool HasCurrentCompiledImage(const std::string& assemblyPath)
{
    // The image is read a block at a time: it is many times the assembly's size.
    std::string assembly;
    if (!ReadStringFromFile(&assembly, assemblyPath))
        return false;
    const std::string guid = ReadModuleVersionID(assembly);
    return !guid.empty() && FileContainsText(CompiledImagePath(assemblyPath), guid);
}

BundleImages FindBundleImages(const std::string& managedFolder)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(managedFolder.c_str()))
    {
        while (const dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0 &&
                !IsLinkedAssembly(name))
                names.push_back(name);
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    BundleImages images;
    for (const std::string& name : names)
    {
        if (HasCurrentCompiledImage(managedFolder + "/" + name))
            images.withImage.push_back(name);
        else
            images.withoutImage.push_back(name);
    }
    return images;
}
