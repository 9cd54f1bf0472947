/*
 * Runs the image check over whole assemblies and over copies damaged on purpose. A sound image
 * must give an empty text, a damaged one a text naming the broken part. Damage to the headers is
 * written straight into the bytes; damage to rows, signatures and instructions goes through
 * AssemblyDamage, and each such case also works out the message it expects. The last tests zero a
 * run of table rows and then damage an image at random, where the wording matters less than that
 * the check ends and reads inside its buffer.
 */
#include "Runtime/Mono/AssemblyImageCheck.h"

#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/AssemblyDamage.h"
#include "Support/AssemblyTables.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Copies the value in the machine's byte order, which must be little-endian to match the file's.
// The caller keeps at + 4 within the string.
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
    // Without a count, a folder with no assemblies would pass with nothing checked.
    EXPECT_GT(checked, 5u);
}

// The class libraries, made by another compiler, read as sound too: every
// signature, instruction and token form the check reads is one they use.
TEST(AssemblyImageCheck, TheClassLibrariesAreSound)
{
    for (const char* name : {"mscorlib.dll", "System.dll", "System.Core.dll", "System.Xml.dll", "Mono.Security.dll",
                             "System.Runtime.Serialization.dll", "System.Numerics.dll"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Damage(ReadAll(AppendPathComponent(ORREX_MONO_CLASS_LIBRARY_DIR, name))), "");
    }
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
    // The four bytes at 0x3C give the offset of the program header, whose first letter P is
    // overwritten.
    noProgramHeader[AssemblyU32At(good, 0x3C)] = 'X';
    std::string noMetadataSignature = good;
    noMetadataSignature[good.find("BSJB")] = 'X';
    std::string twoModules = good;
    // The row counts start 24 bytes into the tables stream, four bytes for each table present, in
    // table order. Module comes first and TypeRef next, so its count is at + 28.
    WriteU32(twoModules, tables + 24, 2);
    std::string hugeTypeRefs = good;
    WriteU32(hugeTypeRefs, tables + 28, 0x00FFFFFF);
    std::string unknownTable = good;
    // The mask of tables present is the eight bytes from + 8. Byte 13 is its sixth, with bits 40
    // to 47, and 0x40 is bit 6 of it: table 40 + 6 = 46, as the message says.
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

// One kind of damage and its message. The function both changes the image and returns the text,
// since row numbers and code offsets are known once it has looked up its target.
struct DamageCase
{
    const char* name;
    // Damages the image and gives what the check must say of it.
    std::function<std::string(AssemblyDamage&)> damage;
};

// A method whose code ends with "stfld <field>; ret", and where that
// field store starts.
uint32_t MethodEndingInAFieldStore(const AssemblyDamage& image, size_t* store, uint32_t* codeSize)
{
    using namespace AssemblyMetadata;
    for (uint32_t method = 1; method <= image.Reader().Rows(kMethodDef); ++method)
    {
        const size_t code = image.CodeAt(method, codeSize);
        // Code offset 0 marks a method without a body. Rows count from 1, which leaves 0 free to
        // mean that no method was found.
        if (code == 0 || *codeSize < 6)
            continue;
        const std::string& bytes = image.Bytes();
        *store = code + *codeSize - 6;
        // Six bytes: stfld (0x7D), its four-byte token and ret (0x2A). The token is little-endian,
        // so its last byte, at store + 4, is the table number and must be Field's.
        if (uint8_t(bytes[*store]) == 0x7D && uint8_t(bytes[*store + 4]) == kField && uint8_t(bytes[*store + 5]) == 0x2A)
            return method;
    }
    return 0;
}

// The offset counts from the start of the method's code, in hex with at least four digits: 14
// gives " at IL_000e".
std::string At(size_t offset)
{
    char text[16];
    std::snprintf(text, sizeof text, " at IL_%04zx", offset);
    return text;
}

// Damage the runtime's loader or its compiler would assert or crash on, or
// fail to resolve a type by: each named with the row and the column, or the
// instruction.
TEST(AssemblyImageCheck, NamesTheDamageOfEachSignatureInstructionAndRow)
{
    using namespace AssemblyMetadata;
    const DamageCase cases[] = {
        {"a field signature's first byte",
         [](AssemblyDamage& image) {
             // Bit 6 turns 0x06, the mark of a field signature, into 0x46.
             image.FlipBit(image.BlobAt(image.Cell(kField, 1, kFieldSignatureColumn)), 6);
             return std::string("the Field table's row 1 (Signature) has a signature of the wrong kind");
         }},
        {"a field's type token of no table",
         [](AssemblyDamage& image) {
             for (uint32_t field = 1; field <= image.Reader().Rows(kField); ++field)
             {
                 // Three bytes are the field mark, 0x12 for a class and a type token short enough
                 // for one byte. The token's low two bits choose among TypeDef (0), TypeRef (1)
                 // and TypeSpec (2); setting both gives 3, which stands for no table.
                 const size_t at = image.BlobAt(image.Cell(kField, field, kFieldSignatureColumn));
                 if (image.BlobLength(image.Cell(kField, field, kFieldSignatureColumn)) != 3 ||
                     uint8_t(image.Bytes()[at + 1]) != 0x12)
                     continue;
                 image.SetByte(at + 2, uint8_t(image.Bytes()[at + 2] | 3));
                 return "the Field table's row " + std::to_string(field) +
                        " (Signature) has a signature whose type token names no table it may";
             }
             return std::string("no field of a class");
         }},
        {"a field's type of no kind",
         [](AssemblyDamage& image) {
             image.SetByte(image.BlobAt(image.Cell(kField, 1, kFieldSignatureColumn)) + 1, 0x55);
             return std::string("the Field table's row 1 (Signature) has a signature with an element of no kind it "
                                "may have there (0x55)");
         }},
        {"a method signature's parameter count",
         [](AssemblyDamage& image) {
             // The byte after the calling convention is the parameter count. 0x7F claims 127
             // parameters, far more than the blob holds.
             const size_t at = image.BlobAt(image.Cell(kMethodDef, 1, kMethodSignatureColumn));
             image.SetByte(at + 1, 0x7F);
             return std::string("the MethodDef table's row 1 (Signature) has a signature that runs past its blob");
         }},
        {"a type reference's name",
         [](AssemblyDamage& image) {
             image.SetCell(kTypeRef, 1, kTypeRefNameColumn, 0);
             return std::string("the TypeRef table's row 1 (TypeName) names an empty string");
         }},
        {"a field store naming a method",
         [](AssemblyDamage& image) {
             size_t store = 0;
             uint32_t size = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store, &size);
             // The token's table byte goes from 0x04 (Field) to 0x06 (MethodDef). The error is
             // placed at the stfld itself, six bytes before the end.
             image.FlipBit(store + 4, 1);
             return "the MethodDef table's row " + std::to_string(method) +
                    "'s body names a token of the MethodDef table where a field's must be" + At(size - 6);
         }},
        {"a branch past the code",
         [](AssemblyDamage& image) {
             size_t store = 0;
             uint32_t size = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store, &size);
             // br.s 127, then nop nop nop: the field store's five bytes.
             for (const uint8_t byte : {0x2B, 0x7F, 0x00, 0x00, 0x00})
                 image.SetByte(store++, byte);
             // A branch counts from the instruction after it: size - 4 + 127 is size + 123, past
             // the code. The nops keep the ret at its old offset, so the branch is the one thing
             // wrong.
             return "the MethodDef table's row " + std::to_string(method) +
                    "'s body branches to no instruction of its code" + At(size - 6);
         }},
        {"an instruction of no kind",
         [](AssemblyDamage& image) {
             size_t store = 0;
             uint32_t size = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store, &size);
             // Overwrites the ret, the last byte of the code, hence size - 1 below.
             image.SetByte(store + 5, 0x24);
             return "the MethodDef table's row " + std::to_string(method) + "'s body has an instruction of no known kind" +
                    At(size - 1);
         }},
        {"a method with a body flagged a platform call",
         [](AssemblyDamage& image) {
             size_t store = 0;
             uint32_t size = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store, &size);
             // 0x2000 is the flag of a platform call, which must have no body; the row's body
             // address is left as it was.
             image.SetCell(kMethodDef, method, kMethodFlagsColumn,
                           image.Cell(kMethodDef, method, kMethodFlagsColumn) | 0x2000);
             return "the MethodDef table's row " + std::to_string(method) + " has a body, which its flags say it has not";
         }},
        {"an instance method flagged static",
         [](AssemblyDamage& image) {
             size_t store = 0;
             uint32_t size = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store, &size);
             // 0x0010 is the static flag. The signature keeps its mark for an instance, and the
             // two now disagree.
             image.SetCell(kMethodDef, method, kMethodFlagsColumn,
                           image.Cell(kMethodDef, method, kMethodFlagsColumn) ^ 0x0010);
             return "the MethodDef table's row " + std::to_string(method) +
                    " is static, but its signature takes an instance";
         }},
        {"a default value moved to a field without one",
         [](AssemblyDamage& image) {
             // 0x8000 marks a field with a default value. The search takes the first field without
             // it and counts on there being one. The parent cell is then the row shifted by its
             // two-bit tag: field 5 gives 20.
             uint32_t field = 1;
             while (image.Cell(kField, field, kFieldFlagsColumn) & 0x8000)
                 ++field;
             // HasConstant: a field's tag is 0.
             image.SetCell(kConstant, 1, kConstantParentColumn, field << 2);
             return "the Constant table's row 1 gives a value to the Field table's row " + std::to_string(field) +
                    ", whose flags say it has none";
         }},
        {"a default value's type",
         [](AssemblyDamage& image) {
             // Picks a type whose size cannot match: eight bytes are called an int of four (0x08),
             // any other length a double of eight (0x0D).
             const uint32_t length = image.BlobLength(image.Cell(kConstant, 1, kConstantValueColumn));
             image.SetCell(kConstant, 1, kConstantTypeColumn, length == 8 ? 0x08 : 0x0D);
             return "the Constant table's row 1 (Value) holds " + std::to_string(length) + " bytes for a value of " +
                    (length == 8 ? "4" : "8");
         }},
        {"a nested type's row",
         [](AssemblyDamage& image) {
             // Naming GuiInput instead does two kinds of damage: GuiInput is now nested without
             // the flag, and the former type has the flag but no row. The lower TypeDef row is the
             // one reported, so the text depends on which that is.
             const uint32_t nested = image.Cell(kNestedClass, 1, kNestedClassNestedColumn);
             const uint32_t other = image.TypeDef("OrrexGuiKit", "GuiInput");
             image.SetCell(kNestedClass, 1, kNestedClassNestedColumn, other);
             return other < nested ? "the TypeDef table's row " + std::to_string(other) +
                                         " is nested in a type but not by its flags"
                                   : "the TypeDef table's row " + std::to_string(nested) +
                                         " is nested by its flags but in no type";
         }},
        {"an instantiation of a method that is not generic",
         [](AssemblyDamage& image) {
             // The cell's low bit tells a MemberRef (1) from a MethodDef (0): member 10 gives 10
             // << 1 | 1 = 21.
             const uint32_t clamp = image.MemberRef(image.TypeRef("OrrexEngine", "Mathf"), "Clamp");
             image.SetCell(kMethodSpec, 1, kMethodSpecMethodColumn, clamp << 1 | 1);
             return std::string("the MethodSpec table's row 1 instantiates a method that is not generic");
         }},
    };
    const std::string good = ReadAll(ManagedAssembly("OrrexGuiKit.dll"));
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AssemblyDamage image(good);
        ASSERT_TRUE(image.Good());
        const std::string expected = c.damage(image);
        // Compared whole, unlike the header cases above, so the row and the offset must be right
        // too.
        EXPECT_EQ(Damage(image.Bytes()), expected);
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
    // A fixed seed: std::mt19937 gives the same numbers on each run, so a failing variant can be
    // made again.
    std::mt19937 random(147);
    size_t found = 0;
    for (int variant = 0; variant < 300; ++variant)
    {
        std::string image = good;
        const size_t at = random() % image.size();
        switch (variant % 3)
        {
        // A run of up to 256 zeros, cut short at the end of the image: 100 bytes before the end,
        // 100 are zeroed, and the size stays the same.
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
    // Not each variant must be found, as damage can fall on bytes the check has no say in. More
    // than half of the 300 is asked for.
    EXPECT_GT(found, 150u);
}
} // namespace
