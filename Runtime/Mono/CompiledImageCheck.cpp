/*
 * Checks the bytes of a compiled image, an ELF64 shared object, without loading it, and extracts
 * the name and ID of its assembly and of the assemblies it was compiled against. ReadCompiledImage
 * runs an ImageReader, which goes from the header through sections, segments, dynamic section,
 * relocations and symbols to the file-info record. Later steps rely on ranges that earlier ones
 * have proved and on the tables they stored, so the order matters. The first problem ends the run
 * and becomes the returned text; an empty text means success. Addresses are those of an image
 * loaded at 0 and are turned into file offsets before any byte is read.
 */
#include "Runtime/Mono/CompiledImageCheck.h"

#include <cstdio>
#include <map>

namespace
{
// ELF64 as the system's linker writes Mono's shared images on x86-64.
const size_t kHeaderSize = 64;
// The tables are walked in steps of these ELF64 sizes, so an image that states another header,
// symbol or relocation size is refused.
const size_t kProgramHeaderSize = 56;
const size_t kSectionHeaderSize = 64;
const size_t kDynamicEntrySize = 16;
const size_t kSymbolSize = 24;
const size_t kRelocationSize = 24;
const uint16_t kSharedObject = 3;
const uint16_t kMachineX8664 = 62;
// The header counts come from the image itself; these limits bound the loops they drive.
const size_t kMaxProgramHeaders = 64;
const size_t kMaxSectionHeaders = 4096;
// Limits a segment's address and its memory size separately, so their sum is at most 2^33 and
// cannot overflow 64 bits.
const uint64_t kMaxImageSpan = uint64_t(1) << 32;
// The smallest alignment accepted for a loadable segment, since the loader maps whole pages.
const uint64_t kPageSize = 4096;

// Segment types and flag bits share numbers here: kDynamic and kWritable are both 2, but one is
// compared with a header's type and the other is masked out of its flags.
const uint32_t kLoad = 1;
const uint32_t kDynamic = 2;
const uint32_t kExecutable = 1; // program header flag
const uint32_t kWritable = 2;
const uint32_t kGnuStack = 0x6474e551;
const uint32_t kGnuRelro = 0x6474e552;
// What else a shared object may carry that the loader only reads in place.
const uint32_t kHarmlessSegments[] = {0 /* null */, 4 /* note */, 6 /* program headers */, 0x6474e550 /* unwind */,
                                      kGnuStack, kGnuRelro, 0x6474e553 /* properties */};

// Such a section takes memory but no bytes in the file, so its offset and size are not held
// against the file's end.
const uint32_t kNoBits = 8; // section type

// The tags a dynamic section may hold; any other gets the image refused. The type is 64 bits wide
// like the tags in the file, so a tag that was read can be compared with these and used as a key
// of m_Dynamic in full width.
enum DynamicTag : uint64_t
{
    kEnd = 0,
    kHash = 4,
    kStringTable = 5,
    kSymbolTable = 6,
    kRelocations = 7,
    kRelocationsSize = 8,
    kRelocationEntry = 9,
    kStringTableSize = 10,
    kSymbolEntry = 11,
    kSymbolic = 16,
    kFlags = 30,
    kRelocationCount = 0x6ffffff9,
    kGnuHash = 0x6ffffef5,
};
// DT_FLAGS bits an image may have: symbolic binding, binding at load.
const uint64_t kHarmlessFlags = 0x2 | 0x8;
const uint32_t kRelative = 8; // R_X86_64_RELATIVE, the only relocation an image has

// The runtime's file-info record ("mono_aot_file_info") in format 171:
// pointers to the image table, the assembly's ID and name, then the flags.
const char* const kFileInfoSymbol = "mono_aot_file_info";
// Offsets within the record. The flags are the last field used and end at 0x14c + 4 = 0x150, which
// is kInfoSize, so one range check covers all of them.
const uint64_t kInfoImageTable = 0xa0;
const uint64_t kInfoAssemblyGuid = 0xb8;
const uint64_t kInfoAssemblyName = 0x100;
const uint64_t kInfoFlags = 0x14c;
const uint64_t kInfoSize = 0x150;
const uint32_t kFullImageFlag = 2;
// Bounds for the row loop and for TextAt, whose lengths would otherwise be set by the image alone.
const uint32_t kMaxImageTableRows = 65536;
const size_t kMaxNameLength = 1024;

// The parameters are unsigned long long so that narrower arguments widen to what %llu and %llx
// expect. A message longer than 159 characters is cut, and b is ignored by a format with one
// number.
std::string Format(const char* format, unsigned long long a, unsigned long long b = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

bool IsPowerOfTwo(uint64_t value)
{
    // A power of two has a single set bit, which the subtraction clears: 8 & 7 = 0, while 12 & 11
    // = 8. Zero would pass that test and is ruled out first.
    return value != 0 && (value & (value - 1)) == 0;
}

// The parts of a program header the checks need. When memorySize exceeds fileSize, the loader
// fills the rest with zeros, and those addresses have no file bytes.
struct Segment
{
    uint64_t offset = 0;
    uint64_t address = 0;
    uint64_t fileSize = 0;
    uint64_t memorySize = 0;
    uint32_t flags = 0;
};

// Reads one image and keeps a pointer to the caller's bytes, which must outlive it. The tables it
// gathers are never cleared, so each object serves for a single call of Read.
class ImageReader
{
public:
    ImageReader(const char* bytes, size_t size) : m_Bytes(reinterpret_cast<const uint8_t*>(bytes)), m_Size(size) {}

    std::string Read(CompiledImageIdentity* identity)
    {
        // Each step runs only if those before it found nothing. Only the last one writes identity,
        // so an earlier problem leaves it untouched.
        std::string problem = ReadHeader();
        if (problem.empty())
            problem = ReadSections();
        if (problem.empty())
            problem = ReadSegments();
        if (problem.empty())
            problem = ReadDynamicSection();
        if (problem.empty())
            problem = ReadRelocations();
        if (problem.empty())
            problem = ReadSymbols();
        if (problem.empty())
            problem = ReadFileInfo(identity);
        return problem;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    uint64_t m_ProgramHeaders = 0;
    uint64_t m_ProgramHeaderCount = 0;
    // In ascending address order and without overlap, as ReadSegments demands; ImageEnd depends on
    // it.
    std::vector<Segment> m_Loads;
    Segment m_DynamicSegment;
    std::map<uint64_t, uint64_t> m_Dynamic; // tag -> value, each tag once
    std::map<uint64_t, uint64_t> m_Relocated; // address -> value it is given
    // Has to be set before ReadGnuHash runs, which takes its bounds from it.
    uint64_t m_SymbolCount = 0;
    // Address of the file-info record; 0 means not found.
    uint64_t m_FileInfo = 0;

    // True when [offset, offset + length) lies in the file.
    bool InFile(uint64_t offset, uint64_t length) const
    {
        // Subtracts instead of adding, so that a huge length cannot wrap: with a size of 100 and
        // an offset of 90, the length is compared with 10. The first test keeps the subtraction
        // from going below 0.
        return offset <= m_Size && length <= m_Size - offset;
    }

    // Reads little-endian without a bounds check: the caller must have proved the range through
    // InFile or FileOffsetOf. Going byte by byte also means the offset needs no alignment.
    uint64_t Number(uint64_t offset, int size) const
    {
        uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | m_Bytes[offset + uint64_t(i)];
        return value;
    }

    // The file offset of [address, address + length) when a loadable
    // segment holds it all in its file bytes.
    bool FileOffsetOf(uint64_t address, uint64_t length, uint64_t* offset) const
    {
        for (const Segment& load : m_Loads)
        {
            // The range must fit into a single segment; one that runs on into the next is refused
            // even if the two touch. With a segment at address 0x1000, offset 0x400 and file size
            // 0x200, address 0x1010 gives 0x410.
            if (address >= load.address && address - load.address <= load.fileSize &&
                length <= load.fileSize - (address - load.address))
            {
                *offset = load.offset + (address - load.address);
                return true;
            }
        }
        return false;
    }

    bool InWritableMemory(uint64_t address, uint64_t length) const
    {
        for (const Segment& load : m_Loads)
        {
            // Measured against memorySize, unlike FileOffsetOf, so the zero-filled tail of a
            // segment counts as well.
            if ((load.flags & kWritable) != 0 && address >= load.address && address - load.address <= load.memorySize &&
                length <= load.memorySize - (address - load.address))
                return true;
        }
        return false;
    }

    uint64_t ImageEnd() const
    {
        // The last segment ends highest because they ascend. Needs at least one, which
        // ReadSegments has made sure of.
        return m_Loads.back().address + m_Loads.back().memorySize;
    }

    // The NUL-terminated text at an address; false when it runs out of the
    // segment's file bytes or past kMaxNameLength.
    bool TextAt(uint64_t address, std::string* text) const
    {
        text->clear();
        // Each byte is looked up by itself, as the length is not known beforehand and the text may
        // run into the segment's end. A text of exactly kMaxNameLength characters still passes,
        // its NUL being found in the last round.
        for (size_t i = 0; i <= kMaxNameLength; ++i)
        {
            uint64_t offset = 0;
            if (!FileOffsetOf(address + i, 1, &offset))
                return false;
            if (m_Bytes[offset] == 0)
                return true;
            *text += char(m_Bytes[offset]);
        }
        return false;
    }

    std::string ReadHeader()
    {
        if (m_Size < 4 || m_Bytes[0] != 0x7f || m_Bytes[1] != 'E' || m_Bytes[2] != 'L' || m_Bytes[3] != 'F')
            return "it is not an ELF file";
        if (m_Size < kHeaderSize)
            return Format("its ELF header is cut (%llu bytes)", uint64_t(m_Size));
        // Bytes 4 to 7 are the 64-bit class, little-endian order, the version and the ABI, which
        // may be System V (0) or GNU (3). Type, machine and the version once more follow as
        // numbers.
        if (m_Bytes[4] != 2 || m_Bytes[5] != 1 || m_Bytes[6] != 1 || (m_Bytes[7] != 0 && m_Bytes[7] != 3) ||
            Number(16, 2) != kSharedObject || Number(18, 2) != kMachineX8664 || Number(20, 4) != 1)
            return "it is not a 64-bit x86-64 shared object";
        // The size of a section header matters only when there are sections.
        if (Number(52, 2) != kHeaderSize || Number(54, 2) != kProgramHeaderSize ||
            (Number(60, 2) != 0 && Number(58, 2) != kSectionHeaderSize))
            return "its ELF header gives sizes of another format";
        m_ProgramHeaders = Number(32, 8);
        m_ProgramHeaderCount = Number(56, 2);
        if (m_ProgramHeaderCount == 0 || m_ProgramHeaderCount > kMaxProgramHeaders)
            return Format("it has %llu program headers", m_ProgramHeaderCount);
        // The count is at most 64 here, so the product is at most 64 * 56 = 3584 bytes.
        // ReadSegments reads the headers without testing their range again.
        if (!InFile(m_ProgramHeaders, m_ProgramHeaderCount * kProgramHeaderSize))
            return Format("its program headers lie past the end of the file (%llu bytes)", uint64_t(m_Size));
        return std::string();
    }

    // The loader maps an image by its program headers, but the section table usually stands near
    // the end of the file, so a copy that was cut short tends to show here. An image without
    // sections passes.
    std::string ReadSections()
    {
        const uint64_t table = Number(40, 8);
        const uint64_t count = Number(60, 2);
        const uint64_t names = Number(62, 2);
        if (count == 0)
            return std::string();
        if (count > kMaxSectionHeaders)
            return Format("it has %llu sections", count);
        if (!InFile(table, count * kSectionHeaderSize))
            return Format("its section headers lie past the end of the file (%llu bytes)", uint64_t(m_Size));
        if (names >= count)
            return Format("its section names are in section %llu of %llu", names, count);
        const uint64_t namesAt = table + names * kSectionHeaderSize;
        const uint64_t namesOffset = Number(namesAt + 24, 8);
        const uint64_t namesSize = Number(namesAt + 32, 8);
        // Type 3 is a string table; the name offsets of the sections are compared with its size
        // below.
        if (Number(namesAt + 4, 4) != 3 || !InFile(namesOffset, namesSize))
            return "its section names are damaged";
        // Section 0 is the reserved null entry.
        for (uint64_t i = 1; i < count; ++i)
        {
            const uint64_t at = table + i * kSectionHeaderSize;
            if (Number(at, 4) >= namesSize)
                return Format("the name of its section %llu lies outside the section names", i);
            if (Number(at + 4, 4) != kNoBits && !InFile(Number(at + 24, 8), Number(at + 32, 8)))
                return Format("its section %llu ends past the end of the file (%llu bytes)", i, uint64_t(m_Size));
        }
        return std::string();
    }

    std::string ReadSegments()
    {
        bool dynamicFound = false;
        for (uint64_t i = 0; i < m_ProgramHeaderCount; ++i)
        {
            const uint64_t at = m_ProgramHeaders + i * kProgramHeaderSize;
            const uint32_t type = uint32_t(Number(at, 4));
            Segment segment;
            segment.flags = uint32_t(Number(at + 4, 4));
            segment.offset = Number(at + 8, 8);
            segment.address = Number(at + 16, 8);
            segment.fileSize = Number(at + 32, 8);
            segment.memorySize = Number(at + 40, 8);
            const uint64_t align = Number(at + 48, 8);
            if (type == kLoad)
            {
                // Proved once here, so that each offset FileOffsetOf gives later lies in the file.
                if (!InFile(segment.offset, segment.fileSize))
                    return Format("its loadable segment %llu ends past the end of the file (%llu bytes)", i,
                                  uint64_t(m_Size));
                if (segment.fileSize > segment.memorySize || segment.memorySize > kMaxImageSpan ||
                    segment.address > kMaxImageSpan)
                    return Format("its loadable segment %llu has impossible sizes", i);
                // Pages are mapped whole, so address and offset must agree within the alignment:
                // at 0x1000, address 0x3e10 and offset 0x2e10 both leave 0xe10.
                if (!IsPowerOfTwo(align) || align < kPageSize || segment.address % align != segment.offset % align)
                    return Format("its loadable segment %llu is not aligned", i);
                // A segment may begin exactly where the one before ends. The sum cannot overflow,
                // because both numbers passed the limit above.
                if (!m_Loads.empty() &&
                    segment.address < m_Loads.back().address + m_Loads.back().memorySize)
                    return Format("its loadable segment %llu overlaps or precedes the one before", i);
                m_Loads.push_back(segment);
                continue;
            }
            if (type == kDynamic)
            {
                if (dynamicFound)
                    return "it has two dynamic sections";
                dynamicFound = true;
                m_DynamicSegment = segment;
                continue;
            }
            // Has to come before the list of accepted types, which lets kGnuStack pass whatever
            // its flags are.
            if (type == kGnuStack && (segment.flags & kExecutable) != 0)
                return "it asks for an executable stack";
            bool harmless = false;
            for (uint32_t known : kHarmlessSegments)
                harmless = harmless || type == known;
            // An unknown type is refused instead of ignored; so are an interpreter (3) and
            // thread-local storage (7).
            if (!harmless)
                return Format("its program header %llu is of type 0x%llx, which a compiled image does not have", i,
                              type);
        }
        if (m_Loads.empty())
            return "it has no loadable segment";
        if (!dynamicFound)
            return "it has no dynamic section";
        return std::string();
    }

    std::string ReadDynamicSection()
    {
        uint64_t offset = 0;
        // The loader finds this section by its address, while the header also gives an offset.
        // Both must lead to the same bytes, or the entries read here would not be the ones in use
        // at load time.
        if (m_DynamicSegment.fileSize % kDynamicEntrySize != 0 ||
            !FileOffsetOf(m_DynamicSegment.address, m_DynamicSegment.fileSize, &offset) ||
            offset != m_DynamicSegment.offset)
            return "its dynamic section lies outside its loadable segments";
        bool ended = false;
        for (uint64_t at = offset; at < offset + m_DynamicSegment.fileSize && !ended; at += kDynamicEntrySize)
        {
            const uint64_t tag = Number(at, 8);
            const uint64_t value = Number(at + 8, 8);
            switch (tag)
            {
            // Stops the loop; entries after the end mark are not read.
            case kEnd: ended = true; continue;
            case kSymbolic: continue;
            case kFlags:
                if ((value & ~kHarmlessFlags) != 0)
                    return Format("its dynamic flags 0x%llx are not a compiled image's", value);
                continue;
            case kHash: case kStringTable: case kSymbolTable: case kRelocations: case kRelocationsSize:
            case kRelocationEntry: case kStringTableSize: case kSymbolEntry: case kRelocationCount: case kGnuHash:
                // emplace keeps the first value and reports the second. With two values for one
                // tag, this reader and the loader could each go by a different one.
                if (!m_Dynamic.emplace(tag, value).second)
                    return Format("its dynamic section gives tag 0x%llx twice", tag);
                continue;
            // Needed libraries (1), initialisers (12 and 25) and text relocations (22) are among
            // the tags that end here, so an image that passes asks the loader for none of them.
            default:
                return Format("its dynamic section holds tag 0x%llx, which a compiled image does not have", tag);
            }
        }
        if (!ended)
            return "its dynamic section has no end";
        // Later steps read these tags with operator[], which would supply 0 for an absent one, so
        // their presence is settled here. kRelocationCount is left out because it is optional and
        // is looked up with count first.
        for (uint64_t tag : {kHash, kGnuHash, kStringTable, kSymbolTable, kStringTableSize, kSymbolEntry, kRelocations,
                             kRelocationsSize, kRelocationEntry})
        {
            if (m_Dynamic.count(tag) == 0)
                return Format("its dynamic section lacks tag 0x%llx", tag);
        }
        if (m_Dynamic[kSymbolEntry] != kSymbolSize || m_Dynamic[kRelocationEntry] != kRelocationSize)
            return "its dynamic section gives entry sizes of another format";
        return std::string();
    }

    std::string ReadRelocations()
    {
        const uint64_t size = m_Dynamic[kRelocationsSize];
        uint64_t table = 0;
        // The table must be a whole number of 24-byte entries: 48 bytes hold two, 50 are refused.
        if (size % kRelocationSize != 0 || !FileOffsetOf(m_Dynamic[kRelocations], size, &table))
            return "its relocations lie outside its loadable segments";
        const uint64_t count = size / kRelocationSize;
        if (m_Dynamic.count(kRelocationCount) != 0 && m_Dynamic[kRelocationCount] > count)
            return "its relocation count is larger than its relocations";
        const uint64_t end = ImageEnd();
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint64_t at = table + i * kRelocationSize;
            const uint64_t address = Number(at, 8);
            const uint64_t info = Number(at + 8, 8);
            const uint64_t addend = Number(at + 16, 8);
            // The upper half of info is a symbol index and the lower half the kind. Comparing the
            // whole number with 8 therefore also demands symbol 0, that is, no lookup by name.
            if (info != kRelative)
                return Format("its relocation %llu is of kind 0x%llx, which a compiled image does not have", i, info);
            if (!InWritableMemory(address, 8))
                return Format("its relocation %llu writes outside its writable segments", i);
            // The addend is read as unsigned, so a negative one appears as a huge number and is
            // refused too.
            if (addend >= end)
                return Format("its relocation %llu points past the end of the image", i);
            // At load the slot receives the load address plus the addend. With the image taken to
            // lie at 0, the addend itself is the address the slot points to, which is what
            // PointerAt hands out.
            m_Relocated[address] = addend;
        }
        return std::string();
    }

    // The symbol table through the system's hash table (whose chain count is
    // the symbol count) and the GNU hash table the loader looks names up in.
    std::string ReadSymbols()
    {
        uint64_t hash = 0;
        if (!FileOffsetOf(m_Dynamic[kHash], 8, &hash))
            return "its hash table lies outside its loadable segments";
        const uint64_t buckets = Number(hash, 4);
        m_SymbolCount = Number(hash + 4, 4);
        // The first lookup covered just the two counts; now the table's full length is known, 8
        // bytes plus 4 for each bucket and each symbol. Both counts are 32-bit numbers, so the sum
        // cannot overflow.
        if (buckets == 0 || !FileOffsetOf(m_Dynamic[kHash], 8 + 4 * (buckets + m_SymbolCount), &hash))
            return "its hash table is damaged";
        // Buckets and chain entries both hold symbol indexes and follow one another, so one loop
        // with one bound serves both.
        for (uint64_t i = 0; i < buckets + m_SymbolCount; ++i)
        {
            if (Number(hash + 8 + 4 * i, 4) >= m_SymbolCount)
                return "its hash table names a symbol it does not have";
        }
        uint64_t symbols = 0;
        uint64_t strings = 0;
        const uint64_t stringsSize = m_Dynamic[kStringTableSize];
        if (!FileOffsetOf(m_Dynamic[kSymbolTable], m_SymbolCount * kSymbolSize, &symbols))
            return "its symbol table lies outside its loadable segments";
        // The closing NUL bounds all names: one that starts inside the table also ends inside it,
        // which the string comparison below depends on.
        if (stringsSize == 0 || !FileOffsetOf(m_Dynamic[kStringTable], stringsSize, &strings) ||
            m_Bytes[strings + stringsSize - 1] != 0)
            return "its symbol names lie outside its loadable segments";
        if (std::string problem = ReadGnuHash(); !problem.empty())
            return problem;

        // Symbol 0 is the reserved empty one.
        for (uint64_t i = 1; i < m_SymbolCount; ++i)
        {
            const uint64_t at = symbols + i * kSymbolSize;
            const uint64_t name = Number(at, 4);
            if (name >= stringsSize)
                return Format("the name of its symbol %llu lies outside its symbol names", i);
            const uint64_t section = Number(at + 6, 2);
            // Section 0 marks a symbol that is referred to but not defined in this image, and such
            // a one does not count as the record.
            if (reinterpret_cast<const char*>(m_Bytes + strings + name) == std::string(kFileInfoSymbol) && section != 0)
                m_FileInfo = Number(at + 8, 8);
        }
        if (m_FileInfo == 0)
            return std::string("it defines no '") + kFileInfoSymbol + "'";
        return std::string();
    }

    // Checks the table's layout: four 32-bit numbers, the 8-byte Bloom filter words, the buckets,
    // then one chain entry for each symbol from first on. Symbols below first are not in the
    // table.
    std::string ReadGnuHash()
    {
        uint64_t table = 0;
        if (!FileOffsetOf(m_Dynamic[kGnuHash], 16, &table))
            return "its GNU hash table lies outside its loadable segments";
        const uint64_t buckets = Number(table, 4);
        const uint64_t first = Number(table + 4, 4);
        const uint64_t bloomWords = Number(table + 8, 4);
        // A lookup picks its Bloom word with a mask of bloomWords - 1, hence the power of two, and
        // shifts a 64-bit word's hash by the last number, hence the limit of 64. A first above the
        // symbol count would make the subtraction below wrap.
        if (buckets == 0 || !IsPowerOfTwo(bloomWords) || first > m_SymbolCount || Number(table + 12, 4) >= 64)
            return "its GNU hash table is damaged";
        const uint64_t chains = m_SymbolCount - first;
        // With 3 buckets, 1 Bloom word, 10 symbols and first at 6, the chains have 4 entries and
        // the table takes 16 + 8 + 4 * (3 + 4) = 52 bytes.
        if (!FileOffsetOf(m_Dynamic[kGnuHash], 16 + 8 * bloomWords + 4 * (buckets + chains), &table))
            return "its GNU hash table lies outside its loadable segments";
        const uint64_t bucketsAt = table + 16 + 8 * bloomWords;
        for (uint64_t i = 0; i < buckets; ++i)
        {
            const uint64_t symbol = Number(bucketsAt + 4 * i, 4);
            // A 0 stands for an empty bucket.
            if (symbol != 0 && (symbol < first || symbol >= m_SymbolCount))
                return "its GNU hash table names a symbol it does not have";
        }
        // A lookup walks a chain until an entry with its low bit set: the last
        // one must have it, so that no walk runs past the table.
        if (chains != 0 && (Number(bucketsAt + 4 * (buckets + chains - 1), 4) & 1) == 0)
            return "its GNU hash table's last chain has no end";
        return std::string();
    }

    // The slot's own file bytes are not consulted, because the loader overwrites them with the
    // relocated value. An address without a relocation gives 0.
    uint64_t PointerAt(uint64_t address) const
    {
        const auto relocated = m_Relocated.find(address);
        return relocated == m_Relocated.end() ? 0 : relocated->second;
    }

    std::string ReadFileInfo(CompiledImageIdentity* identity)
    {
        uint64_t info = 0;
        // The record must have file bytes to be read here, and must lie in writable memory because
        // the loader fills in its pointers.
        if (!FileOffsetOf(m_FileInfo, kInfoSize, &info) || !InWritableMemory(m_FileInfo, kInfoSize))
            return "its file-info record lies outside its data";
        const uint64_t version = Number(info, 4);
        // Comes before any other field is read, as the field offsets hold for this format only.
        if (version != kCompiledImageFormatVersion)
            return Format("it is of image format %llu, and this runtime reads format %llu", version,
                          kCompiledImageFormatVersion);
        if ((Number(info + kInfoFlags, 4) & kFullImageFlag) == 0)
            return "it is not a full image (it was compiled without --aot=full)";
        std::string name;
        std::string guid;
        if (!TextAt(PointerAt(m_FileInfo + kInfoAssemblyName), &name) || name.empty() ||
            !TextAt(PointerAt(m_FileInfo + kInfoAssemblyGuid), &guid) || guid.empty())
            return "its assembly's name or ID is damaged";

        // A count, then a row per assembly: name, ID, culture and key token
        // texts, then at an 8-byte boundary the flags and four version numbers.
        uint64_t address = PointerAt(m_FileInfo + kInfoImageTable);
        uint64_t offset = 0;
        // The slot had no relocation if the address is 0. The range check covers the count alone;
        // each row proves its own bytes below.
        if (address == 0 || !FileOffsetOf(address, 4, &offset))
            return "its assembly table lies outside its data";
        const uint64_t rows = Number(offset, 4);
        if (rows == 0 || rows > kMaxImageTableRows)
            return Format("its assembly table has %llu rows", rows);
        address += 4;
        std::vector<CompiledImageModule> modules;
        for (uint64_t row = 0; row < rows; ++row)
        {
            CompiledImageModule module;
            std::string culture;
            std::string token;
            // TextAt succeeds only if it met a NUL in file bytes, so stepping over the length plus
            // 1 lands just behind that NUL, on the next text.
            if (!TextAt(address, &module.name))
                return Format("its assembly table's row %llu is damaged", row);
            address += module.name.size() + 1;
            if (!TextAt(address, &module.guid))
                return Format("its assembly table's row %llu is damaged", row);
            address += module.guid.size() + 1;
            if (!TextAt(address, &culture))
                return Format("its assembly table's row %llu is damaged", row);
            address += culture.size() + 1;
            if (!TextAt(address, &token))
                return Format("its assembly table's row %llu is damaged", row);
            address += token.size() + 1;
            // Texts that end at 0x1033 put the flags at 0x1038, and the five numbers end at
            // 0x104c. The next row's name starts right there, without padding.
            address = (address + 7) & ~uint64_t(7);
            address += 5 * 4;
            // address is already past the numbers, so the range is counted back from it. The
            // numbers are not used, but they must lie in the file for the row to be whole.
            if (!FileOffsetOf(address - 20, 20, &offset) || module.name.empty())
                return Format("its assembly table's row %llu is damaged", row);
            modules.push_back(module);
        }
        identity->assembly.name = name;
        identity->assembly.guid = guid;
        identity->references.clear();
        bool named = false;
        for (const CompiledImageModule& module : modules)
        {
            // The table lists the image's own assembly as well. That row is recognised by name and
            // ID together and kept out of the references; a row that shares only the name stays a
            // reference.
            if (module.name == name && module.guid == guid)
                named = true;
            else
                identity->references.push_back(module);
        }
        if (!named)
            return "its assembly table does not name its own assembly";
        return std::string();
    }
};
} // namespace

std::string ReadCompiledImage(const char* bytes, size_t size, CompiledImageIdentity* identity)
{
    // Filled in place of the caller's identity, because ReadFileInfo can still report a problem
    // after it has begun to write. The caller's copy changes only on success.
    CompiledImageIdentity read;
    const std::string problem = ImageReader(bytes, size).Read(&read);
    if (problem.empty())
        *identity = read;
    return problem;
}
