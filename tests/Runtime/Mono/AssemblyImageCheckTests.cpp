#include "Runtime/Mono/AssemblyImageCheck.h"

#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/AssemblyTables.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteU32(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, sizeof value);
}

std::string Damage(const std::string& image)
{
    return FindAssemblyImageDamage(image.data(), image.size());
}

std::string ManagedAssembly(const char* name)
{
    return AppendPathComponent(TestPath(ORREX_MANAGED_BUILD_DIR), name);
}

// Every assembly the build made is sound: the check refuses nothing the
// compiler writes.
TEST(AssemblyImageCheck, EveryBuiltAssemblyIsSound)
{
    size_t checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestPath(ORREX_MANAGED_BUILD_DIR)))
    {
        if (entry.path().extension() != ".dll")
            continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(Damage(ReadAll(entry.path())), "");
        ++checked;
    }
    EXPECT_GT(checked, 5u);
}

TEST(AssemblyImageCheck, NamesTheDamageOfEachBrokenPart)
{
    const std::string good = ReadAll(ManagedAssembly("OrrexEngine.dll"));
    ASSERT_GT(good.size(), 4096u);
    const size_t tables = AssemblyTablesStreamAt(good);
    ASSERT_GT(tables, 0u);
    struct Case
    {
        const char* name;
        std::string image;
        const char* damage;
    };
    std::string noProgramHeader = good;
    noProgramHeader[AssemblyU32At(good, 0x3C)] = 'X';
    std::string noMetadataSignature = good;
    noMetadataSignature[good.find("BSJB")] = 'X';
    std::string twoModules = good;
    WriteU32(twoModules, tables + 24, 2);
    std::string hugeTypeRefs = good;
    WriteU32(hugeTypeRefs, tables + 28, 0x00FFFFFF);
    std::string unknownTable = good;
    unknownTable[tables + 13] = char(unknownTable[tables + 13] | 0x40);
    const Case cases[] = {
        {"the first 200 bytes", good.substr(0, 200), "its optional header"},
        {"cut to half", good.substr(0, good.size() / 2), "lies out of the file"},
        {"no program header", noProgramHeader, "its program header is missing"},
        {"no metadata signature", noMetadataSignature, "its metadata do not start with the metadata signature"},
        {"two module rows", twoModules, "its metadata have 2 module rows, not one"},
        {"more type references than the tables hold", hugeTypeRefs, "the TypeRef table runs past the metadata tables"},
        {"a table of no known kind", unknownTable, "its metadata have a table of no known kind (46)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Damage(c.image).find(c.damage), std::string::npos) << Damage(c.image);
    }
}

// 256 zeroed bytes among the rows of the tables (a run that the record's
// checksum would let through when recomputed): the null indices and empty
// signatures the runtime's loader asserts on are found.
TEST(AssemblyImageCheck, ZeroedTableRowsAreFoundWhereTheLoaderWouldReadThem)
{
    for (const char* name : {"OrrexEngine.dll", "OrrexGuiKit.dll", "OrrexSaveData.dll"})
    {
        SCOPED_TRACE(name);
        const std::string good = ReadAll(ManagedAssembly(name));
        // The module's, the type references' and the types' rows come first.
        const size_t rows = AssemblyTableRowsAt(good);
        ASSERT_GT(rows, 0u);
        std::string zeroed = good;
        std::memset(&zeroed[rows], 0, 256);
        const std::string damage = Damage(zeroed);
        EXPECT_NE(damage, "");
        EXPECT_TRUE(damage.find("the Module table's row 1") != std::string::npos ||
                    damage.find("the TypeRef table's row") != std::string::npos ||
                    damage.find("the TypeDef table's row") != std::string::npos)
            << damage;
    }
}

// Seeded damage of every kind the mutation runs make: the check ends on
// each variant without reading outside it (the sanitized build watches).
TEST(AssemblyImageCheck, ReadsNothingOutsideADamagedImage)
{
    const std::string good = ReadAll(ManagedAssembly("OrrexGuiKit.dll"));
    std::mt19937 random(147);
    size_t found = 0;
    for (int variant = 0; variant < 300; ++variant)
    {
        std::string image = good;
        const size_t at = random() % image.size();
        switch (variant % 3)
        {
        case 0: image.replace(at, std::min<size_t>(256, image.size() - at), std::min<size_t>(256, image.size() - at), '\0'); break;
        case 1:
            for (int flip = 0; flip < 8; ++flip)
                image[random() % image.size()] ^= char(1 << (random() % 8));
            break;
        default: image.resize(at); break;
        }
        // An exact copy of the damaged bytes, so that a read past them is a read past the buffer.
        const std::unique_ptr<char[]> exact(new char[image.size()]);
        std::memcpy(exact.get(), image.data(), image.size());
        found += FindAssemblyImageDamage(exact.get(), image.size()).empty() ? 0 : 1;
    }
    EXPECT_GT(found, 150u);
}
} // namespace
