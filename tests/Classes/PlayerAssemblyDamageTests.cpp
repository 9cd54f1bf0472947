// The game bundle with one assembly damaged by a bit or a cell, and its
// record made anew so that the record does not tell: each damage the
// runtime would assert, crash or fail to resolve a type on ends the
// start-up with status 1 and a line naming the assembly; each damage of a
// byte the loader never reads plays as the bundle does.
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Runtime/Mono/AssemblyRecord.h"
#include "Support/AssemblyDamage.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace AssemblyMetadata;

namespace
{
// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, the
// same as an empty file, so a caller must check what it got.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The old file goes first, so the write makes a new one: through a link it would otherwise change
// the link's target, and a read-only copy would refuse to open. The temporary stream closes at the
// end of its statement, so the bytes are in the file before a player starts on it.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// One damage and what it must lead to. The damage function does both jobs because the expected
// line often holds row numbers that are known only from the image itself.
struct DamageCase
{
    const char* name;
    // The file under Data/Managed that is changed. The line may name another assembly, one that
    // refers to this one.
    const char* assembly;
    // Damages the image; gives the line the player must print, or "" for a
    // damage that must play.
    std::function<std::string(AssemblyDamage&)> damage;
    bool jit; // the mode it runs in; a harmless damage runs in both
};

// Ends the full lines built by Refers and Damaged. Cases that put their line together by hand stop
// before it and match the first part alone.
const std::string kLineEnd = "; no managed assembly is loaded";

// The line for a reference that no longer resolves. It names the assembly holding the reference,
// since the fault may lie on either side of it; Damaged is for a fault within one assembly's own
// tables.
std::string Refers(const char* assembly, const std::string& what)
{
    return std::string("Managed assembly 'Data/Managed/") + assembly + "' or one it refers to is damaged (" + what + ")" +
           kLineEnd;
}

std::string Damaged(const char* assembly, const std::string& what)
{
    return std::string("Managed assembly 'Data/Managed/") + assembly + "' is damaged (" + what + ")" + kLineEnd;
}

// Metadata rows count from 1, and the number is printed as it is: row 7 of TypeRef gives "the
// TypeRef table's row 7".
std::string Row(const char* table, uint32_t row)
{
    return std::string("the ") + table + " table's row " + std::to_string(row);
}

// The first method whose code ends with "stfld <field>; ret", and where the
// store starts.
uint32_t MethodEndingInAFieldStore(const AssemblyDamage& image, size_t* store)
{
    // Rows run from 1 to the count inclusive, which leaves 0 free to mean that no method was
    // found.
    for (uint32_t method = 1; method <= image.Reader().Rows(kMethodDef); ++method)
    {
        // The pattern takes 6 bytes: one for stfld, four for its token, one for ret. Shorter code
        // is passed over, so the subtraction below cannot reach before the code's start.
        uint32_t size = 0;
        const size_t code = image.CodeAt(method, &size);
        if (code == 0 || size < 6)
            continue;
        *store = code + size - 6;
        const std::string& bytes = image.Bytes();
        // 0x7D is stfld and 0x2A is ret. The token is little-endian, so its table number is the
        // last of its four bytes: 0x04000012 lies as 12 00 00 04, with the 04 at offset 4 from the
        // opcode.
        if (uint8_t(bytes[*store]) == 0x7D && uint8_t(bytes[*store + 4]) == kField && uint8_t(bytes[*store + 5]) == 0x2A)
            return method;
    }
    // The store offset means something only with a row other than 0, as each candidate on the way
    // overwrites it.
    return 0;
}

// The quotes belong to the text, as the player's line puts the path between them.
const char* const kMscorlib = "'" ORREX_MONO_CLASS_LIBRARY_DIR "/mscorlib.dll'";

TEST(PlayerAssemblyDamage, EachDamageTheRuntimeWouldStopAtEndsTheStartUpNamingTheAssembly)
{
    const DamageCase cases[] = {
        // The runtime asserted "Could not resolve type with token 01000003" (mini-runtime.c).
        {"the gui kit's reference to Camera renamed", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             // The row is looked up before the flip, because afterwards no reference has the name
             // to find it by.
             const uint32_t camera = image.TypeRef("OrrexEngine", "Camera");
             // Bit 0 turns 'C' (0x43) into 'B' (0x42), hence Bamera in the line.
             image.FlipBit(image.StringAt(image.Cell(kTypeRef, camera, kTypeRefNameColumn)), 0);
             return Refers("OrrexGuiKit.dll", Row("TypeRef", camera) +
                                                  " names the type OrrexEngine.Bamera in "
                                                  "'Data/Managed/OrrexEngine.dll', which does not define it");
         },
         false},
        {"a type of the gui kit the game refers to renamed", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             // Bit 1 turns the 'G' (0x47) of GuiInput into 'E' (0x45). The kit itself stays
             // consistent; it is the game's reference to the type that breaks.
             image.FlipBit(image.StringAt(image.Cell(kTypeDef, image.TypeDef("OrrexGuiKit", "GuiInput"),
                                                     kTypeDefNameColumn)),
                           1);
             // The row is one of the game's TypeRef table, which this function cannot see, so the
             // expected text stops just before the number.
             return std::string("Managed assembly 'Data/Managed/OrrexGame.dll' or one it refers to is damaged (") +
                    "the TypeRef table's row ";
         },
         true},
        {"a class library's type the gui kit refers to", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             const uint32_t math = image.TypeRef("System", "Math");
             // 'M' (0x4D) becomes 'L' (0x4C), giving System.Lath.
             image.FlipBit(image.StringAt(image.Cell(kTypeRef, math, kTypeRefNameColumn)), 0);
             return Refers("OrrexGuiKit.dll", Row("TypeRef", math) + " names the type System.Lath in " + kMscorlib +
                                                  ", which does not define it");
         },
         false},
        {"the gui kit's reference to the tweens renamed", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             const uint32_t tweens = image.AssemblyRef("OrrexTweens");
             // Offset 4 is the 'x' (0x78) of OrrexTweens, which becomes 'y' (0x79).
             image.FlipBit(image.StringAt(image.Cell(kAssemblyRef, tweens, kAssemblyRefNameColumn)) + 4, 0);
             return Refers("OrrexGuiKit.dll", Row("AssemblyRef", tweens) +
                                                  " names the assembly OrreyTweens, which neither the bundle's "
                                                  "Managed folder nor the class libraries hold");
         },
         true},
        {"a method the gui kit calls renamed", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             const uint32_t member = image.MemberRef(image.TypeRef("OrrexEngine", "Touch"), "get_position");
             // Offset 6 is the 's' (0x73) of get_position; bit 4 makes it 'c' (0x63).
             image.FlipBit(image.StringAt(image.Cell(kMemberRef, member, kMemberRefNameColumn)) + 6, 4);
             return Refers("OrrexGuiKit.dll", Row("MemberRef", member) +
                                                  " names the method OrrexEngine.Touch::get_pocition in "
                                                  "'Data/Managed/OrrexEngine.dll', which neither it nor its bases "
                                                  "define");
         },
         false},
        {"the return type of a method the gui kit calls", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             const uint32_t member = image.MemberRef(image.TypeRef("OrrexEngine", "Mathf"), "Clamp");
             // A method signature starts with its calling convention and parameter count, so byte
             // 2 is the return type. The flip gives another primitive type, as float's 0x0C would
             // become double's 0x0D. The name still matches, and only comparing signatures shows
             // the damage.
             image.FlipBit(image.BlobAt(image.Cell(kMemberRef, member, kMemberRefSignatureColumn)) + 2, 0);
             return Refers("OrrexGuiKit.dll", Row("MemberRef", member) +
                                                  " names the method OrrexEngine.Mathf::Clamp in "
                                                  "'Data/Managed/OrrexEngine.dll', which has no such member with "
                                                  "that signature");
         },
         true},
        // The runtime asserted "*sig == 0x06" (class.c).
        {"a field signature's first byte", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             // A field's signature starts with 0x06; bit 6 makes it 0x46.
             image.FlipBit(image.BlobAt(image.Cell(kField, 1, kFieldSignatureColumn)), 6);
             return Damaged("OrrexGuiKit.dll", Row("Field", 1) + " (Signature) has a signature of the wrong kind");
         },
         false},
        // The compiler asserted on the field token's table (class.c).
        {"a field store naming a method", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             size_t store = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store);
             // The token's table byte goes from 0x04 (Field) to 0x06 (MethodDef), while its row
             // number stays the same.
             image.FlipBit(store + 4, 1);
             return std::string("Managed assembly 'Data/Managed/OrrexGuiKit.dll' is damaged (") +
                    Row("MethodDef", method) + "'s body names a token of the MethodDef table where a field's must be";
         },
         true},
        // The compiler crashed on a branch out of the code.
        {"a branch's target", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             size_t store = 0;
             const uint32_t method = MethodEndingInAFieldStore(image, &store);
             // Five bytes replace the five of stfld: br.s with an offset of 127, then three nops,
             // so the ret after them still starts an instruction. The offset counts from the end
             // of the two-byte branch, so the target is store + 129, 123 bytes past the code's end
             // at store + 6.
             for (const uint8_t byte : {0x2B, 0x7F, 0x00, 0x00, 0x00})
                 image.SetByte(store++, byte);
             return std::string("Managed assembly 'Data/Managed/OrrexGuiKit.dll' is damaged (") +
                    Row("MethodDef", method) + "'s body branches to no instruction of its code";
         },
         true},
        // Ahead of time the runtime crashed on a generic call of a method that is none.
        {"an instantiation's method", "OrrexGame.dll",
         [](AssemblyDamage& image) {
             // Finds the first method whose signature lacks 0x10, the flag of a generic method.
             uint32_t method = 1;
             while (uint8_t(image.Bytes()[image.BlobAt(image.Cell(kMethodDef, method, kMethodSignatureColumn))]) & 0x10)
                 ++method;
             // MethodDefOrRef: a definition's tag is 0.
             image.SetCell(kMethodSpec, 1, kMethodSpecMethodColumn, method << 1);
             return Damaged("OrrexGame.dll", Row("MethodSpec", 1) + " instantiates a method that is not generic");
         },
         false},
        // The runtime crashed on a default value moved to another field.
        {"a default value's field", "OrrexGame.dll",
         [](AssemblyDamage& image) {
             // Finds the first field without 0x8000, the flag that says a field has a default
             // value.
             uint32_t field = 1;
             while (image.Cell(kField, field, kFieldFlagsColumn) & 0x8000)
                 ++field;
             // The parent is a coded index whose low two bits are the tag, 0 for a field: row 5 is
             // stored as 20.
             image.SetCell(kConstant, 1, kConstantParentColumn, field << 2);
             return Damaged("OrrexGame.dll", Row("Constant", 1) + " gives a value to " + Row("Field", field) +
                                                 ", whose flags say it has none");
         },
         true},
        // The runtime refused the type ("Method overrides a class or interface that is not extended").
        {"an interface a type of the game implements", "OrrexGame.dll",
         [](AssemblyDamage& image) {
             const uint32_t object = image.TypeRef("System", "Object");
             // Here too the low two bits are the tag, and 1 means TypeRef: row 5 is stored as 21.
             // System.Object resolves, but it is a class.
             image.SetCell(kInterfaceImpl, 1, kInterfaceImplInterfaceColumn, object << 2 | 1);
             return Refers("OrrexGame.dll", Row("InterfaceImpl", 1) + " names System.Object in " + kMscorlib +
                                                ", which is no interface");
         },
         false},
        {"a nested type's row", "OrrexGame.dll",
         [](AssemblyDamage& image) {
             const uint32_t nested = image.Cell(kNestedClass, 1, kNestedClassNestedColumn);
             // The low three bits of the flags are the visibility, and values from 2 up are the
             // nested kinds. The search for a top-level type starts at row 2 because row 1 is the
             // module's own pseudo-type.
             uint32_t other = 2;
             while ((image.Cell(kTypeDef, other, kTypeDefFlagsColumn) & 7) >= 2)
                 ++other;
             image.SetCell(kNestedClass, 1, kNestedClassNestedColumn, other);
             // The change makes two rows wrong at once: one type is nested without the flags, the
             // other has the flags without being nested. The line is expected to name the lower
             // row.
             return Damaged("OrrexGame.dll", other < nested
                                                 ? Row("TypeDef", other) + " is nested in a type but not by its flags"
                                                 : Row("TypeDef", nested) + " is nested by its flags but in no type");
         },
         true},
        {"a type token of a method's locals", "OrrexGame.dll",
         [](AssemblyDamage& image) {
             for (uint32_t row = 1; row <= image.Reader().Rows(kStandAloneSig); ++row)
             {
                 const uint32_t blob = image.Cell(kStandAloneSig, row, kStandAloneSigSignatureColumn);
                 const size_t at = image.BlobAt(blob);
                 // LOCAL_SIG, one local, of a class named by a one-byte token.
                 if (image.BlobLength(blob) != 4 || uint8_t(image.Bytes()[at + 2]) != 0x12)
                     continue;
                 // The token's low two bits choose among three tables with the tags 0 to 2, so 3
                 // names none: 0x09 becomes 0x0B. The top bit is untouched, so the token still
                 // takes one byte.
                 image.SetByte(at + 3, uint8_t(image.Bytes()[at + 3] | 3));
                 return Damaged("OrrexGame.dll", Row("StandAloneSig", row) +
                                                     " (Signature) has a signature whose type token names no table "
                                                     "it may");
             }
             // Not empty on purpose: an empty text would pass the unchanged image off as a
             // harmless damage, while this one makes the case fail.
             return std::string("no locals of one class");
         },
         false},
        // Bytes the loader never reads: a parameter's name (only reflection
        // asks, and no script does) and the module's generation (reserved).
        {"a parameter's name", "OrrexGuiKit.dll",
         [](AssemblyDamage& image) {
             // Column 2 is the name. Taking the second parameter's keeps the index a valid one.
             image.SetCell(kParam, 1, 2, image.Cell(kParam, 2, 2));
             return std::string();
         },
         false},
        {"the module's generation", "OrrexGame.dll",
         [](AssemblyDamage& image) {
             image.SetCell(kModule, 1, 0, 1);
             return std::string();
         },
         false},
    };
    const std::string game = TestPath(ORREX_GAME_BUNDLE_DIR);
    // Each case damages its own copy of the bundle, so no damage carries over to the next.
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        std::filesystem::copy(game + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(game + "/Info.json", bundle / "Info.json");
        const std::string managed = bundle / "Data/Managed";
        AssemblyDamage image(ReadAll(managed + "/" + c.assembly));
        ASSERT_TRUE(image.Good());
        // This must come before the image is written, since the call is what changes the bytes.
        const std::string line = c.damage(image);
        WriteAll(managed + "/" + c.assembly, image.Bytes());
        // The record made for the damaged bytes, so that only the checks can tell.
        AssemblyRecord record;
        ASSERT_TRUE(ParseAssemblyRecord(ReadAll(bundle / "Data/assemblies.crc"), &record));
        // By reference, so that the new entry lands in the record; the other files keep theirs.
        for (AssemblyRecordEntry& entry : record)
        {
            if (entry.name == c.assembly)
                entry = MakeAssemblyRecordEntry(entry.name, image.Bytes());
        }
        WriteAll(bundle / "Data/assemblies.crc", FormatAssemblyRecord(record));

        const std::string arguments = "--bundle '" + bundle.Path() + "' --frames 10 --frame-time 0.05";
        if (!line.empty())
        {
            const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), arguments + (c.jit ? " --jit" : ""));
            EXPECT_EQ(run.status, 1) << run.output;
            // A search for part of the output, which is why a case may give just the beginning of
            // its line.
            EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("   script assembly loading failed\n"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(" into Orrex"), std::string::npos) << "no assembly reaches the runtime";
            continue;
        }
        // Both modes, as a byte that one way of running the code ignores could matter to the
        // other.
        for (const char* mode : {"", " --jit"})
        {
            const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), arguments + mode);
            EXPECT_EQ(run.status, 0) << mode << run.output;
            EXPECT_EQ(run.output.find("is damaged"), std::string::npos) << mode << run.output;
            // The exit status alone would not show that the kit was loaded; this line does.
            EXPECT_NE(run.output.find("OrrexGuiKit.dll into Orrex"), std::string::npos) << mode << run.output;
        }
    }
}
} // namespace
