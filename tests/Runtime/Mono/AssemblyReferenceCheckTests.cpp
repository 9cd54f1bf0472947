/*
 * Runs the reference check over sets of assemblies held in memory, with the class libraries'
 * folder to look in for the rest. The sound sets must give no damage. For the broken ones, each
 * case changes a copy of one assembly through AssemblyDamage and returns the text it expects; the
 * loop makes sure that the copy still passes the image check, then compares the first damage
 * found, both the assembly it is laid to and its words. That assembly need not be the changed one:
 * a renamed type is missed by those that refer to it.
 */
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/AssemblyReferenceCheck.h"

#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/AssemblyDamage.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace AssemblyMetadata;

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const char* const kGameAssemblies[] = {"OrrexEngine.dll", "OrrexGuiKit.dll",    "OrrexNativeKit.dll",
                                       "OrrexSaveData.dll", "OrrexSpriteKit.dll", "OrrexTweens.dll",
                                       "OrrexGame.dll",    "OrrexGameExtras.dll"};

typedef std::map<std::string, std::string> Images;

Images GameImages()
{
    Images images;
    for (const char* name : kGameAssemblies)
        images[name] = ReadAll(AppendPathComponent(TestPath(ORREX_MANAGED_BUILD_DIR), name));
    return images;
}

std::vector<AssemblyReferenceDamage> Check(const Images& images, const std::vector<std::string>& folders,
                                           const char* unread = nullptr)
{
    // These entries point into the images' strings, which must stay unchanged until the check
    // returns.
    std::vector<AssemblyImageBytes> bytes;
    for (const auto& image : images)
    {
        const bool read = unread == nullptr || image.first != unread;
        bytes.push_back({image.first, read ? image.second.data() : nullptr, image.second.size()});
    }
    return FindAssemblyReferenceDamage(bytes, folders);
}

std::vector<std::string> ClassLibraries()
{
    return {ORREX_MONO_CLASS_LIBRARY_DIR};
}

// One line for each damage, so a sound set gives "" and a failure prints the whole list.
std::string Text(const std::vector<AssemblyReferenceDamage>& damage)
{
    std::string text;
    for (const AssemblyReferenceDamage& entry : damage)
        text += entry.assembly + ": " + entry.what + "\n";
    return text;
}

// The game's assemblies and some class libraries (made by another
// compiler, referring to one another and to the core library through
// forwarded, nested and generic types) resolve every reference they hold.
TEST(AssemblyReferenceCheck, TheGameAndTheClassLibrariesReferToWhatIsThere)
{
    EXPECT_EQ(Text(Check(GameImages(), ClassLibraries())), "");
    // mscorlib.dll is left out of this set, so references to it are resolved from the folder.
    Images libraries;
    for (const char* name : {"System.dll", "System.Core.dll", "System.Xml.dll", "Mono.Security.dll"})
        libraries[name] = ReadAll(AppendPathComponent(ORREX_MONO_CLASS_LIBRARY_DIR, name));
    for (const auto& library : libraries)
        ASSERT_EQ(FindAssemblyImageDamage(library.second.data(), library.second.size()), "") << library.first;
    EXPECT_EQ(Text(Check(libraries, ClassLibraries())), "");
}

struct ReferenceCase
{
    const char* name;
    const char* damaged; // the assembly the damage is made in
    // Damages the assembly and gives the text expected of the one holding the reference.
    std::function<std::string(AssemblyDamage&)> damage;
    const char* holder; // the assembly named first
};

// Flipping one bit keeps the name's length, so nothing else in the string heap moves. Bit 0 turns
// C (0x43) into B (0x42), and bit 1 turns G (0x47) into E (0x45). Rows that share the string
// change with it.
void FlipFirstLetter(AssemblyDamage& image, uint32_t nameIndex, int bit)
{
    image.FlipBit(image.StringAt(nameIndex), bit);
}

// One damage of each reference the loader resolves, each as a flipped bit
// or a changed cell in a copy of a built assembly, with a record that
// would match it: each is named with the assembly holding the reference
// and the one it names.
TEST(AssemblyReferenceCheck, NamesEachReferenceThatDoesNotResolve)
{
    const std::string row = "the TypeRef table's row ";
    const ReferenceCase cases[] = {
        {"a type reference's name", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t camera = image.TypeRef("OrrexEngine", "Camera");
             FlipFirstLetter(image, image.Cell(kTypeRef, camera, kTypeRefNameColumn), 0);
             return row + std::to_string(camera) +
                    " names the type OrrexEngine.Bamera in 'Data/Managed/OrrexEngine.dll', which does not define it";
         },
         "OrrexGuiKit.dll"},
        {"a type reference's assembly", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t camera = image.TypeRef("OrrexEngine", "Camera");
             // A scope cell keeps its table in the low two bits, 2 for AssemblyRef: assembly row 3
             // gives 3 << 2 | 2 = 14. The type's name is untouched, but OrrexTweens has no such
             // type.
             image.SetCell(kTypeRef, camera, kTypeRefScopeColumn, image.AssemblyRef("OrrexTweens") << 2 | 2);
             return row + std::to_string(camera) +
                    " names the type OrrexEngine.Camera in 'Data/Managed/OrrexTweens.dll', which does not define it";
         },
         "OrrexGuiKit.dll"},
        {"a type definition's name, which another assembly refers to", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             // Changes the definition, and OrrexGame's reference still asks for the old name. The
             // row of that reference is not looked up, so the text starts after it.
             FlipFirstLetter(image, image.Cell(kTypeDef, image.TypeDef("OrrexGuiKit", "GuiInput"), kTypeDefNameColumn),
                             1);
             return std::string(" names the type OrrexGuiKit.GuiInput in 'Data/Managed/OrrexGuiKit.dll', which does "
                                "not define it");
         },
         "OrrexGame.dll"},
        {"a class library's type", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t math = image.TypeRef("System", "Math");
             // M (0x4D) becomes L (0x4C). The class library itself is unchanged and is named by
             // its path in the folder, as it is not part of the set.
             FlipFirstLetter(image, image.Cell(kTypeRef, math, kTypeRefNameColumn), 0);
             return row + std::to_string(math) + " names the type System.Lath in '" ORREX_MONO_CLASS_LIBRARY_DIR
                                                 "/mscorlib.dll', which does not define it";
         },
         "OrrexGuiKit.dll"},
        {"a nested type's reference", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             // A nested type's reference has an empty namespace; its scope is the enclosing type,
             // which the message prints before the slash. D (0x44) becomes F (0x46).
             const uint32_t modes = image.TypeRef("", "DebuggingModes");
             FlipFirstLetter(image, image.Cell(kTypeRef, modes, kTypeRefNameColumn), 1);
             return row + std::to_string(modes) +
                    " names the type System.Diagnostics.DebuggableAttribute/FebuggingModes in '" ORREX_MONO_CLASS_LIBRARY_DIR
                    "/mscorlib.dll', which does not define it";
         },
         "OrrexGuiKit.dll"},
        {"an assembly reference's name", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t tweens = image.AssemblyRef("OrrexTweens");
             // The fifth letter, x (0x78), becomes y (0x79).
             image.FlipBit(image.StringAt(image.Cell(kAssemblyRef, tweens, kAssemblyRefNameColumn)) + 4, 0);
             return "the AssemblyRef table's row " + std::to_string(tweens) +
                    " names the assembly OrreyTweens, which neither the bundle's Managed folder nor the class "
                    "libraries hold";
         },
         "OrrexGuiKit.dll"},
        // The name is the namespace of its types too: the assembly is named first.
        {"an assembly's own name", "OrrexTweens.dll",
         [&](AssemblyDamage& image) {
             // The tenth letter, n (0x6E), becomes l (0x6C). The file keeps its name in the set,
             // so it is found but says it is another assembly; the one blamed is an assembly that
             // refers to it.
             image.FlipBit(image.StringAt(image.Cell(kAssembly, 1, kAssemblyNameColumn)) + 9, 1);
             return std::string(" names the assembly OrrexTweens, but 'Data/Managed/OrrexTweens.dll' is the assembly "
                                "OrrexTweels");
         },
         "OrrexGame.dll"},
        {"a member reference's name", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t member = image.MemberRef(image.TypeRef("OrrexEngine", "Touch"), "get_position");
             // The seventh letter, s (0x73), becomes c (0x63).
             image.FlipBit(image.StringAt(image.Cell(kMemberRef, member, kMemberRefNameColumn)) + 6, 4);
             return "the MemberRef table's row " + std::to_string(member) +
                    " names the method OrrexEngine.Touch::get_pocition in 'Data/Managed/OrrexEngine.dll', which neither "
                    "it nor its bases define";
         },
         "OrrexGuiKit.dll"},
        {"a member reference's signature", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t member = image.MemberRef(image.TypeRef("OrrexEngine", "Mathf"), "Clamp");
             // default convention, 3 parameters, float return: the return becomes a double.
             image.FlipBit(image.BlobAt(image.Cell(kMemberRef, member, kMemberRefSignatureColumn)) + 2, 0);
             // Byte 2 is the return type, where 0x0C (float) becomes 0x0D (double). Clamp is still
             // found by name, which gives this message and not the one for a missing member.
             return "the MemberRef table's row " + std::to_string(member) +
                    " names the method OrrexEngine.Mathf::Clamp in 'Data/Managed/OrrexEngine.dll', which has no such "
                    "member with that signature";
         },
         "OrrexGuiKit.dll"},
        {"a member reference's class", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             const uint32_t member = image.MemberRef(image.TypeRef("OrrexEngine", "Touch"), "get_position");
             // The class cell has a three-bit tag, 1 for TypeRef: row 5 gives 5 << 3 | 1 = 41. The
             // name and signature stay, and the search now starts from Camera.
             image.SetCell(kMemberRef, member, kMemberRefClassColumn, image.TypeRef("OrrexEngine", "Camera") << 3 | 1);
             return "the MemberRef table's row " + std::to_string(member) +
                    " names the method OrrexEngine.Camera::get_position in 'Data/Managed/OrrexEngine.dll', which "
                    "neither it nor its bases define";
         },
         "OrrexGuiKit.dll"},
        {"a generic instance's type", "OrrexGuiKit.dll",
         [&](AssemblyDamage& image) {
             // GENERICINST CLASS List`1 with one argument: the type becomes System.Math.
             const uint32_t list = image.TypeRef("System.Collections.Generic", "List`1");
             const uint32_t math = image.TypeRef("System", "Math");
             // The coded type must fit the one byte that is overwritten. Compressed numbers take
             // one byte up to 127: row 31 gives 31 << 2 | 1 = 125, while row 32 would give 129 and
             // need two.
             EXPECT_LT(list, 32u);
             EXPECT_LT(math, 32u);
             for (uint32_t spec = 1; spec <= image.Reader().Rows(kTypeSpec); ++spec)
             {
                 // The signature starts with 0x15 (generic instance), then the class mark, then
                 // the coded type at + 2. The argument count behind it stays 1, which Math, with
                 // no type parameters, cannot take.
                 const size_t at = image.BlobAt(image.Cell(kTypeSpec, spec, kTypeSpecSignatureColumn));
                 if (uint8_t(image.Bytes()[at]) != 0x15 || uint8_t(image.Bytes()[at + 2]) != (list << 2 | 1))
                     continue;
                 image.SetByte(at + 2, uint8_t(math << 2 | 1));
                 return "the TypeSpec table's row " + std::to_string(spec) +
                        " gives 1 type arguments to System.Math in '" ORREX_MONO_CLASS_LIBRARY_DIR
                        "/mscorlib.dll', which has 0 type parameters";
             }
             // Reached when no signature matches: no message holds this text, so the case then
             // fails.
             return std::string("no instance of List`1");
         },
         "OrrexGuiKit.dll"},
        {"an interface implementation naming a class", "OrrexGame.dll",
         [&](AssemblyDamage& image) {
             const uint32_t enumerator = image.TypeRef("System.Collections", "IEnumerator");
             const uint32_t object = image.TypeRef("System", "Object");
             for (uint32_t impl = 1; impl <= image.Reader().Rows(kInterfaceImpl); ++impl)
             {
                 // The interface cell is a coded type with a two-bit tag, 1 for TypeRef. The first
                 // row that names IEnumerator is given System.Object, a class.
                 if (image.Cell(kInterfaceImpl, impl, kInterfaceImplInterfaceColumn) != (enumerator << 2 | 1))
                     continue;
                 image.SetCell(kInterfaceImpl, impl, kInterfaceImplInterfaceColumn, object << 2 | 1);
                 return "the InterfaceImpl table's row " + std::to_string(impl) +
                        " names System.Object in '" ORREX_MONO_CLASS_LIBRARY_DIR "/mscorlib.dll', which is no interface";
             }
             return std::string("no implementation of IEnumerator");
         },
         "OrrexGame.dll"},
        {"an explicit override of a method that is not virtual", "OrrexGame.dll",
         [&](AssemblyDamage& image) {
             const uint32_t clamp = image.MemberRef(image.TypeRef("OrrexEngine", "Mathf"), "Clamp");
             // MethodDefOrRef: a reference's tag is 1.
             image.SetCell(kMethodImpl, 1, kMethodImplDeclarationColumn, clamp << 1 | 1);
             return std::string("the MethodImpl table's row 1 overrides a method that is not virtual");
         },
         "OrrexGame.dll"},
        {"an explicit override moved to another type", "OrrexGame.dll",
         [&](AssemblyDamage& image) {
             // Row 1 of TypeDef is <Module>, which the overriding method does not belong to.
             image.SetCell(kMethodImpl, 1, kMethodImplClassColumn, 1);
             return std::string("the MethodImpl table's row 1 overrides with a method that is no virtual one of "
                                "<Module>");
         },
         "OrrexGame.dll"},
        {"the interfaces of a type moved to another", "OrrexGame.dll",
         [&](AssemblyDamage& image) {
             // Every interface row of the overriding type is moved, as it may have several and the
             // override may belong to any of them. The type then no longer has the interface whose
             // method it overrides. Which one that is is not looked up, so the expected text stops
             // after "System.".
             const uint32_t owner = image.Cell(kMethodImpl, 1, kMethodImplClassColumn);
             for (uint32_t impl = 1; impl <= image.Reader().Rows(kInterfaceImpl); ++impl)
             {
                 if (image.Cell(kInterfaceImpl, impl, kInterfaceImplClassColumn) == owner)
                     image.SetCell(kInterfaceImpl, impl, kInterfaceImplClassColumn, 1);
             }
             return std::string("the MethodImpl table's row 1 overrides a method of System.");
         },
         "OrrexGame.dll"},
    };
    const Images good = GameImages();
    for (const ReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from the sound images, so no damage carries over to the next.
        AssemblyDamage image(good.at(c.damaged));
        ASSERT_TRUE(image.Good());
        const std::string expected = c.damage(image);
        Images damaged = good;
        damaged[c.damaged] = image.Bytes();
        // Each is sound as an image: only its references tell the damage.
        ASSERT_EQ(FindAssemblyImageDamage(damaged[c.damaged].data(), damaged[c.damaged].size()), "");
        const std::vector<AssemblyReferenceDamage> found = Check(damaged, ClassLibraries());
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].assembly, c.holder) << Text(found);
        // A part of the text, since some cases leave out the row number. The first damage alone is
        // judged: one change may break several references.
        EXPECT_NE(found[0].what.find(expected), std::string::npos) << Text(found);
    }
}
} // namespace
