/*
 * Feeds the image check sound, damaged, randomly flipped and shortened images. ReadCompiledImage
 * returns the problem as text, or nothing for a sound image, and fills an identity with the
 * assembly's name and ID and those of its references. To damage one part at a time, a small ELF
 * reader follows program headers, dynamic entries, symbols and relocations to a file offset and
 * overwrites the bytes there. The tests work on copies in memory, so the built images stay as they
 * are, and each skips itself when there are none.
 */
#include "Runtime/Mono/CompiledImageCheck.h"

#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace
{
std::string ReadBytes(const std::string& path)
{
    // A missing file reads as an empty string, which is what HaveImages relies on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string BuildManaged(const std::string& name)
{
    return AppendPathComponent(TestPath(ORREX_MANAGED_BUILD_DIR), name);
}

// Enough of an image's ELF layout to damage one part of it on purpose.
struct Image
{
    std::string bytes;

    // Reads a little-endian number, from the highest byte down: the bytes 34 12 with size 2 give
    // 0x1234. Access through at() throws on an offset outside the image instead of reading there.
    uint64_t Get(uint64_t at, int size) const
    {
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | uint8_t(bytes.at(at + uint64_t(i)));
        return value;
    }
    // Writes the low bytes of the value, lowest first, and never changes the image's length: 183
    // in two bytes becomes b7 00.
    void Put(uint64_t at, int size, uint64_t value)
    {
        for (int i = 0; i < size; ++i)
            bytes.at(at + uint64_t(i)) = char((value >> (8 * i)) & 0xff);
    }
    // The ELF header holds the offset of the program header table at byte 32, and each entry takes
    // 56 bytes, so entry 3 starts 168 bytes into the table.
    uint64_t ProgramHeader(uint64_t i) const { return Get(32, 8) + i * 56; }
    // Gives the first header of the type. When there is none the test is marked failed but goes on
    // with offset 0, as the other lookups here do.
    uint64_t ProgramHeaderOfType(uint32_t type) const
    {
        for (uint64_t i = 0; i < Get(56, 2); ++i)
            if (Get(ProgramHeader(i), 4) == type)
                return ProgramHeader(i);
        ADD_FAILURE() << "no program header of type " << type;
        return 0;
    }
    // The file offset of a mapped address, through the loadable segments.
    uint64_t OffsetOf(uint64_t address) const
    {
        for (uint64_t i = 0; i < Get(56, 2); ++i)
        {
            const uint64_t header = ProgramHeader(i);
            const uint64_t start = Get(header + 16, 8);
            // Type 1 is a loadable segment, and the size at 32 is the one in the file, not in
            // memory, so an address in a zero-filled tail is not found. With a segment at address
            // 0x2000 and file offset 0x1000, address 0x2010 gives 0x1010.
            if (Get(header, 4) == 1 && address >= start && address < start + Get(header + 32, 8))
                return Get(header + 8, 8) + (address - start);
        }
        ADD_FAILURE() << "address " << address << " is not mapped";
        return 0;
    }
    // The file offset of the dynamic entry of a tag.
    uint64_t DynamicEntry(uint64_t tag) const
    {
        // Type 2 is the dynamic segment. Its entries are a tag and a value of 8 bytes each, and
        // tag 0 ends them, which is what stops a loop that has no bound of its own.
        for (uint64_t at = Get(ProgramHeaderOfType(2) + 8, 8);; at += 16)
        {
            if (Get(at, 8) == tag)
                return at;
            if (Get(at, 8) == 0)
            {
                ADD_FAILURE() << "no dynamic tag " << tag;
                return 0;
            }
        }
    }
    // Only for tags whose value is an address. A tag that holds a size, such as 8 in
    // RelocationOfInfoSlot, is read straight from its entry.
    uint64_t Table(uint64_t tag) const { return OffsetOf(Get(DynamicEntry(tag) + 8, 8)); }
    // The runtime's file-info record: the one symbol a compiled image exports.
    uint64_t FileInfo() const
    {
        const uint64_t symbols = Table(6);
        const uint64_t names = Table(5);
        // Tags 6, 5 and 4 are the symbol table, its names and the hash table. The second word of
        // the hash table equals the number of symbols, which nothing else in the dynamic section
        // gives. Symbol 0 is reserved, so the search starts at 1.
        for (uint64_t i = 1; i < Get(Table(4) + 4, 4); ++i)
        {
            const uint64_t symbol = symbols + i * 24;
            if (std::strcmp(bytes.c_str() + names + Get(symbol, 4), "mono_aot_file_info") == 0)
                return OffsetOf(Get(symbol + 8, 8));
        }
        ADD_FAILURE() << "no file-info record";
        return 0;
    }
    // The relocation that gives a slot of the file-info record its pointer.
    uint64_t RelocationOfInfoSlot(uint64_t slot) const
    {
        const uint64_t info = FileInfo();
        const uint64_t table = Table(7);
        // Tag 7 is the relocation table and tag 8 its size in bytes. An entry is 24 bytes: the
        // address it writes to, its kind, and at 16 the value it adds, which the cases below
        // change to redirect a pointer.
        for (uint64_t at = table; at < table + Get(DynamicEntry(8) + 8, 8); at += 24)
            if (OffsetOf(Get(at, 8)) == info + slot)
                return at;
        ADD_FAILURE() << "no relocation of slot " << slot;
        return 0;
    }
};

Image LoadImage(const std::string& name)
{
    return Image{ReadBytes(BuildManaged(name))};
}

bool HaveImages()
{
    // Asks for one image only and takes it as the sign that the build made them.
    return !ReadBytes(BuildManaged("OrrexGameExtras.dll.so")).empty();
}

// A sound image names the assembly it was made from by the ID the assembly
// carries, and those it was made against, the engine among them.
TEST(CompiledImageCheck, ASoundImageNamesItsAssemblyAndThoseItWasCompiledAgainst)
{
    if (!HaveImages())
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    const Image image = LoadImage("OrrexGameExtras.dll.so");
    CompiledImageIdentity identity;
    ASSERT_EQ("", ReadCompiledImage(image.bytes.data(), image.bytes.size(), &identity));
    EXPECT_EQ("OrrexGameExtras", identity.assembly.name);
    EXPECT_EQ(ReadModuleVersionID(ReadBytes(BuildManaged("OrrexGameExtras.dll"))), identity.assembly.guid);
    bool engine = false;
    bool corlib = false;
    for (const CompiledImageModule& reference : identity.references)
    {
        // The engine must match by name and ID in the same reference; a right name with another
        // build's ID does not count. The core library is looked for by name alone.
        engine = engine || (reference.name == "OrrexEngine" &&
                            reference.guid == ReadModuleVersionID(ReadBytes(BuildManaged("OrrexEngine.dll"))));
        corlib = corlib || reference.name == "mscorlib";
    }
    EXPECT_TRUE(engine);
    EXPECT_TRUE(corlib);
}

// Each part the dynamic loader or the runtime reads before the image's code
// runs, damaged alone: each is named, and nothing is read out of bounds.
TEST(CompiledImageCheck, EachPartTheLoaderReadsIsCheckedWhenDamaged)
{
    if (!HaveImages())
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    struct Case
    {
        const char* name;
        std::function<void(Image&)> damage;
        // A part of the returned text. The image format case spells out 170 and 171, so its text
        // has to follow a change of kCompiledImageFormatVersion.
        const char* problem;
    };
    // One problem is returned, so an edit has to get past the checks made before the one it is
    // meant for. For 'no hash table' tag 4 becomes 16, a tag the sound image already holds, so the
    // lack is named and not a foreign tag. In 'a section past the end', 64 * 6 + 24 steps over six
    // section headers to the file offset of section 6, and the file's whole size is put there. The
    // search for the assembly's name includes its ending zero, so a longer name that begins alike
    // is not hit.
    const Case cases[] = {
        {"empty", [](Image& i) { i.bytes.clear(); }, "it is not an ELF file"},
        {"another kind of file", [](Image& i) { i.bytes = "MZ" + i.bytes.substr(2); }, "it is not an ELF file"},
        {"cut inside its header", [](Image& i) { i.bytes.resize(40); }, "its ELF header is cut (40 bytes)"},
        {"cut by one byte", [](Image& i) { i.bytes.pop_back(); }, "past the end of the file"},
        {"cut in half", [](Image& i) { i.bytes.resize(i.bytes.size() / 2); }, "past the end of the file"},
        {"32-bit", [](Image& i) { i.Put(4, 1, 1); }, "it is not a 64-bit x86-64 shared object"},
        {"another processor's", [](Image& i) { i.Put(18, 2, 183); }, "it is not a 64-bit x86-64 shared object"},
        {"an executable", [](Image& i) { i.Put(16, 2, 2); }, "it is not a 64-bit x86-64 shared object"},
        {"program headers far away", [](Image& i) { i.Put(32, 8, uint64_t(1) << 40); },
         "its program headers lie past the end of the file"},
        {"a section past the end", [](Image& i) { i.Put(i.Get(40, 8) + 64 * 6 + 24, 8, i.bytes.size()); },
         "its section 6 ends past the end of the file"},
        {"a segment past the end", [](Image& i) { i.Put(i.ProgramHeader(1) + 32, 8, i.bytes.size()); },
         "its loadable segment 1 ends past the end of the file"},
        {"a segment misaligned", [](Image& i) { i.Put(i.ProgramHeader(1) + 16, 8, i.Get(i.ProgramHeader(1) + 16, 8) + 8); },
         "its loadable segment 1 is not aligned"},
        {"segments out of order", [](Image& i) { i.Put(i.ProgramHeader(3) + 16, 8, 0x1000); i.Put(i.ProgramHeader(3) + 8, 8, 0x1000); },
         "its loadable segment 3 overlaps or precedes the one before"},
        {"a thread-local segment", [](Image& i) { i.Put(i.ProgramHeaderOfType(0x6474e552), 4, 7); },
         "is of type 0x7, which a compiled image does not have"},
        {"an executable stack", [](Image& i) { i.Put(i.ProgramHeaderOfType(0x6474e551) + 4, 4, 7); },
         "it asks for an executable stack"},
        {"a library it needs", [](Image& i) { i.Put(i.DynamicEntry(16), 8, 1); },
         "its dynamic section holds tag 0x1, which a compiled image does not have"},
        {"no hash table", [](Image& i) { i.Put(i.DynamicEntry(4), 8, 16); }, "its dynamic section lacks tag 0x4"},
        {"text relocations", [](Image& i) { i.Put(i.DynamicEntry(30) + 8, 8, 0x6); },
         "its dynamic flags 0x6 are not a compiled image's"},
        {"a relocation of another kind", [](Image& i) { i.Put(i.Table(7) + 8, 8, 1); },
         "its relocation 0 is of kind 0x1"},
        {"a relocation into its code", [](Image& i) { i.Put(i.Table(7), 8, 0x1000); },
         "its relocation 0 writes outside its writable segments"},
        {"a relocation far away", [](Image& i) { i.Put(i.Table(7) + 16, 8, uint64_t(1) << 40); },
         "its relocation 0 points past the end of the image"},
        {"a hash bucket past its symbols", [](Image& i) { i.Put(i.Table(4) + 8, 4, 1000); },
         "its hash table names a symbol it does not have"},
        {"no GNU hash buckets", [](Image& i) { i.Put(i.Table(0x6ffffef5), 4, 0); }, "its GNU hash table is damaged"},
        {"a GNU hash chain without an end",
         [](Image& i) {
             const uint64_t table = i.Table(0x6ffffef5);
             const uint64_t symbols = i.Get(i.Table(4) + 4, 4);
             // The table is a 16-byte header, 8-byte filter words, 4-byte buckets, then one 4-byte
             // chain word for each symbol from the first hashed one on. With 1 filter word, 1
             // bucket, 2 symbols and the first hashed at 1, the last word is at 16 + 8 + 4 * (1 +
             // 2 - 1 - 1) = 28.
             const uint64_t last = table + 16 + 8 * i.Get(table + 8, 4) + 4 * (i.Get(table, 4) + symbols - i.Get(table + 4, 4) - 1);
             // The low bit of a chain word marks the end of its chain. Cleared in the last word,
             // it would send a lookup on past the table.
             i.Put(last, 4, i.Get(last, 4) & ~uint64_t(1));
         },
         "its GNU hash table's last chain has no end"},
        {"its record's symbol renamed",
         [](Image& i) { i.bytes.replace(i.bytes.find("mono_aot_file_info"), 18, "mono_aot_file_inf0"); },
         "it defines no 'mono_aot_file_info'"},
        {"another image format", [](Image& i) { i.Put(i.FileInfo(), 4, kCompiledImageFormatVersion - 1); },
         "it is of image format 170, and this runtime reads format 171"},
        {"not a full image", [](Image& i) { i.Put(i.FileInfo() + 0x14c, 4, i.Get(i.FileInfo() + 0x14c, 4) & ~uint64_t(2)); },
         "it is not a full image (it was compiled without --aot=full)"},
        {"its assembly's ID pointing past its file's bytes",
         [](Image& i) {
             const uint64_t last = i.ProgramHeader(3);
             // Points the ID at the last byte the segment takes in memory: start 0x4000 and memory
             // size 0x300 give 0x42ff. That is still inside the mapped image, so the general bound
             // on relocations does not catch it.
             i.Put(i.RelocationOfInfoSlot(0xb8) + 16, 8, i.Get(last + 16, 8) + i.Get(last + 40, 8) - 1);
         },
         "its assembly's name or ID is damaged"},
        {"an empty assembly table",
         [](Image& i) { i.Put(i.OffsetOf(i.Get(i.RelocationOfInfoSlot(0xa0) + 16, 8)), 4, 0); },
         "its assembly table has 0 rows"},
        {"an assembly table running out of the data",
         [](Image& i) { i.Put(i.OffsetOf(i.Get(i.RelocationOfInfoSlot(0xa0) + 16, 8)), 4, 60000); },
         "its assembly table's row"},
        {"its assembly named otherwise in its table",
         [](Image& i) { i.bytes.replace(i.bytes.find(std::string("OrrexGameExtras\0", 16)), 1, "X"); },
         "its assembly table does not name its own assembly"},
    };
    const Image sound = LoadImage("OrrexGameExtras.dll.so");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so no damage carries over to the next.
        Image image = sound;
        c.damage(image);
        CompiledImageIdentity identity;
        const std::string problem = ReadCompiledImage(image.bytes.data(), image.bytes.size(), &identity);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // A refused image must leave the identity unfilled, so a caller can't take a name from an
        // image that failed.
        EXPECT_TRUE(identity.assembly.name.empty());
    }
}

// Bit flips anywhere and cuts at any length: the check ends, within the
// bytes (the sanitized build reads nothing outside them), and a cut image
// never passes. Seeded, about 20 ms.
TEST(CompiledImageCheck, FlipsAndCutsAnywhereAreReadWithinTheBytes)
{
    if (!HaveImages())
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    const std::string sound = LoadImage("OrrexGame.dll.so").bytes;
    // The generator's sequence is fixed by the C++ standard for a given seed, so a variant that
    // fails will fail again on the next run.
    std::mt19937 random(155);
    CompiledImageIdentity identity;
    int passed = 0;
    for (int variant = 0; variant < 300; ++variant)
    {
        std::string bytes = sound;
        // Most of an image is code, which no check reads: flip within the
        // parts the loader reads (the first page and the data) half the time.
        const size_t span = variant % 2 == 0 ? std::min<size_t>(bytes.size(), 4096) : bytes.size();
        // One to eight flips for each variant: variant 7 makes 8 and variant 8 makes 1. Two flips
        // may hit the same bit and cancel out.
        for (int flip = 0; flip < 1 + variant % 8; ++flip)
            bytes[random() % span] ^= char(1 << (random() % 8));
        passed += ReadCompiledImage(bytes.data(), bytes.size(), &identity).empty() ? 1 : 0;
    }
    // A flip in code can go unnoticed, so single variants may pass; only all 300 passing would
    // mean that the check sees nothing.
    EXPECT_LT(passed, 300);
    // The step keeps this to at most 500 lengths whatever the image's size: 1,000,000 bytes give
    // steps of 2001. Length 0 is included and the full length is not.
    for (size_t length = 0; length < sound.size(); length += 1 + sound.size() / 500)
        EXPECT_NE("", ReadCompiledImage(sound.data(), length, &identity)) << length;
}
} // namespace
