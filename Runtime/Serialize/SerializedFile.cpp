/*
 * Opens a serialized file from disk or memory, checks its header and metadata, and then fills
 * objects from their byte ranges on request. Both Initialize methods lead through
 * ReadHeaderAndMetadata, which must succeed before objects are looked up or read. Parsing leaves
 * the object table in m_Objects with starts counted from the file's base offset, and FindObject is
 * the way ReadObject and the queries reach it. Reads share one transfer object and a lookup
 * position, so even const lookups change state.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/FileCacherRead.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/Serialize/MetadataReader.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace
{
// The object table is copied straight into memory only when this host and the file are both
// little-endian.
const bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
// Metadata longer than this is read in three parts, its object table
// straight into the table: a fresh buffer for a large file's whole metadata
// cost a tenth of reading it (SerializedFileReadBench).
const size_t kMetadataHeadSize = 4096;
static_assert(sizeof(ObjectInfo) == 20 && offsetof(ObjectInfo, byteStart) == 4 && offsetof(ObjectInfo, byteSize) == 8 &&
                  offsetof(ObjectInfo, typeID) == 12 && offsetof(ObjectInfo, classID) == 16 &&
                  offsetof(ObjectInfo, isDestroyed) == 18,
              "an object table entry of 32-bit IDs is copied into an ObjectInfo as it is");

bool LessByLocalID(const ObjectInfo& info, int localID)
{
    return info.localID < localID;
}
} // namespace

SerializedFile::SerializedFile()
    : m_BaseOffset(0)
    , m_MemLabel(kMemSerialization)
    , m_Endianness(kLittleEndianMetadata)
    , m_IsLoadedFromMemory(0)
    , m_KeptLoaded(0)
    , m_Options(0)
    , m_TargetPlatform(-2)
    , m_Header{0, 0, 0, 0, 0}
    , m_ReadFile(nullptr)
    , m_ResourceImages{nullptr, nullptr, nullptr}
    , m_NextLookup(0)
    , m_AscendingTable(true)
    , m_SharedTransfer(nullptr)
    , m_SharedTransferBusy(false)
{
}

SerializedFile::~SerializedFile()
{
    // The transfer's cursor was set up with m_ReadFile, so it lets go before that reader is
    // deleted. The resource images are not deleted here; they stay with whoever passed them in.
    ReleaseSharedTransfer();
    ORREX_DELETE(m_SharedTransfer, m_MemLabel);
    ORREX_DELETE(m_ReadFile, m_MemLabel);
}

// Needed before each replacement or deletion of m_ReadFile. The transfer object itself is kept, so
// a later read can use it with the new reader.
void SerializedFile::ReleaseSharedTransfer()
{
    if (m_SharedTransfer != nullptr)
        m_SharedTransfer->GetCachedReader().Release();
}

// Returns false if the file cannot be opened or its metadata is refused. A null images array
// stands for no images, and the pointers are copied, so the array itself need not outlive the
// call.
bool SerializedFile::InitializeReadFromFile(const std::string& path, ResourceImage* images[kResourceImageGroupCount],
                                            size_t blockSize, size_t cacheBlockCount, uint32_t options,
                                            uint32_t baseOffset)
{
    ReleaseSharedTransfer();
    ORREX_DELETE(m_ReadFile, m_MemLabel);
    FileCacherRead* reader = ORREX_NEW(FileCacherRead, m_MemLabel)(path, blockSize, cacheBlockCount);
    m_ReadFile = reader;
    for (int i = 0; i < kResourceImageGroupCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    m_BaseOffset = baseOffset;
    // The reader has said why it could not open the file.
    if (!reader->IsOpen())
        return false;
    return ReadHeaderAndMetadata(options);
}

// Reads through the given blocks, each taken to be kMemoryBlockSize long. From the header on it
// follows the same path as a file on disk.
bool SerializedFile::InitializeReadFromMemory(uint8_t* const* blocks, size_t length, uint32_t baseOffset,
                                              uint32_t options, ResourceImage* images[kResourceImageGroupCount])
{
    ReleaseSharedTransfer();
    ORREX_DELETE(m_ReadFile, m_MemLabel);
    m_IsLoadedFromMemory = 1;
    m_ReadFile = ORREX_NEW(MemoryCacherReadBlocks, m_MemLabel)(blocks, length, kMemoryBlockSize);
    for (int i = 0; i < kResourceImageGroupCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    m_BaseOffset = baseOffset;
    return ReadHeaderAndMetadata(options);
}

// Only records the reason; ReadHeaderAndMetadata logs it once, together with the path. This lets
// every parse step refuse with a single return.
SerializedFile::ParseResult SerializedFile::Corrupted(const std::string& reason)
{
    m_Corruption = reason;
    return kParseCorrupted;
}

bool SerializedFile::ReadHeaderAndMetadata(uint32_t options)
{
    m_Options = options | kSerializedFileOption;
    // A first value from the caller's options; ReadHeaderAndParse replaces it with the byte order
    // the file itself states.
    m_Endianness = (options & kBigEndianFile) != 0 ? kBigEndianMetadata : kLittleEndianMetadata;
    const ParseResult result = ReadHeaderAndParse();
    // A rejected file has already logged its own message, so only corruption is reported here.
    if (result == kParseCorrupted)
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.\n%s",
                                 m_ReadFile->GetPathName().c_str(), m_Corruption.c_str()));
    return result == kParseSucceeded;
}

// Header sizes are checked against the real length before anything is read or allocated by them.
// The newest version keeps its metadata right behind the header, and older ones keep it at the end
// of the file.
SerializedFile::ParseResult SerializedFile::ReadHeaderAndParse()
{
    const uint64_t length = m_ReadFile->GetFileLength();
    // A base offset leaves less of the source for the header.
    if (length <= kSerializedFileHeaderSize - 1 || uint64_t(m_BaseOffset) + kSerializedFileHeaderSize > length)
        return Corrupted(FormatString("It holds %llu bytes from byte %u on; its header alone takes %u.",
                                      (unsigned long long)(length > m_BaseOffset ? length - m_BaseOffset : 0),
                                      m_BaseOffset, kSerializedFileHeaderSize));

    uint8_t raw[kSerializedFileHeaderSize];
    // These fields are big-endian whatever byte order the metadata uses, so they are decoded
    // before that order is known.
    ReadFileCache(*m_ReadFile, raw, m_BaseOffset, kSerializedFileHeaderSize);
    SerializedFileHeader& header = m_Header;
    header.metadataSize = ReadBigEndian32(raw + 0);
    header.fileSize = ReadBigEndian32(raw + 4);
    header.version = ReadBigEndian32(raw + 8);
    header.dataOffset = ReadBigEndian32(raw + 12);
    header.endianness = raw[16];

    if (header.metadataSize == 0xFFFFFFFFu)
        return Corrupted("Its header gives no metadata size.");
    if (header.version == 1 || header.version > kSerializedFileVersion)
        return Corrupted(FormatString("Its format version is %u; this engine reads versions 0 and 2 to %u.",
                                      header.version, kSerializedFileVersion));

    // Sizes in the header count from the base offset: in a source of 1000 bytes with a base of
    // 100, a file size of 901 is refused.
    const uint64_t available = length - m_BaseOffset;
    if (header.fileSize > available)
        return Corrupted(FormatString("Its header gives a length of %u bytes, but only %llu are there.",
                                      header.fileSize, (unsigned long long)available));
    uint64_t metadataStart;
    uint32_t metadataLength;
    uint32_t dataBase;
    uint32_t dataEnd;
    uint8_t endianness;
    if (header.version == kSerializedFileVersion)
    {
        if (header.dataOffset > header.fileSize)
            return Corrupted(FormatString("Its object data would start at byte %u, after its end at byte %u.",
                                          header.dataOffset, header.fileSize));
        endianness = header.endianness;
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = header.metadataSize;
        // In this layout object starts are relative to the data offset, which CheckObjectTable
        // adds to each of them.
        dataBase = header.dataOffset;
        dataEnd = header.fileSize;
    }
    else
    {
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize)
            return Corrupted(FormatString("Its header gives %u bytes of metadata in a file of %u bytes.",
                                          header.metadataSize, header.fileSize));
        // The first byte of the trailing metadata is its byte order. With a file of 1000 bytes and
        // 200 of metadata, that byte is at 800, the metadata proper is the 199 bytes from 801, and
        // object data must end by 800. The check above guarantees at least this one byte.
        metadataStart = header.fileSize - header.metadataSize;
        ReadFileCache(*m_ReadFile, &endianness, size_t(m_BaseOffset + metadataStart), 1);
        metadataStart += 1;
        metadataLength = header.metadataSize - 1;
        dataBase = 0;
        dataEnd = header.fileSize - header.metadataSize;
    }
    if (endianness > kBigEndianMetadata)
        return Corrupted(FormatString("Its byte-order byte is %u, neither 0 nor 1.", unsigned(endianness)));
    // Set before the metadata is parsed, since every MetadataReader that decodes the head takes
    // its byte order from here.
    m_Endianness = endianness;
    if (endianness == kBigEndianMetadata)
        m_Options |= kBigEndianFile;

    // The metadata must lie inside the file; a size that claims more is
    // never allocated.
    if (metadataStart + metadataLength > header.fileSize)
        return Corrupted(FormatString("Its %u bytes of metadata from byte %llu on run past its end at byte %u.",
                                      metadataLength, (unsigned long long)metadataStart, header.fileSize));
    ParseResult result;
    // A false return means that nothing has been decided yet, and the whole metadata is read and
    // parsed below. A true return means result is final, be it success or refusal.
    if (metadataLength > kMetadataHeadSize &&
        ReadMetadataAroundTable(m_BaseOffset + metadataStart, metadataLength, dataBase, dataEnd, &result))
        return result;
    dynamic_array<uint8_t> metadata(metadataLength, m_MemLabel);
    // One read, not one per cache block: a large file's object table is
    // megabytes long (SerializedFileReadBench).
    m_ReadFile->DirectRead(metadata.data(), size_t(m_BaseOffset + metadataStart), metadataLength);
    return ParseMetadata(metadata.data(), metadataLength, dataBase, dataEnd);
}

// Reads the head, the table and the tail separately, so that the table lands in m_Objects without
// a buffer in between. It returns false before any refusal is logged or recorded, which lets the
// caller start over.
bool SerializedFile::ReadMetadataAroundTable(uint64_t start, uint32_t length, uint32_t dataBase, uint32_t dataEnd,
                                             ParseResult* result)
{
    uint8_t headBytes[kMetadataHeadSize];
    // The caller has checked that the metadata is longer than the head buffer, so this read stays
    // inside it.
    m_ReadFile->DirectRead(headBytes, size_t(start), kMetadataHeadSize);
    MetadataReader head(headBytes, kMetadataHeadSize, m_Endianness == kBigEndianMetadata);
    MetadataHead fields;
    // Decoding also sets m_EngineVersion and m_TargetPlatform. That does no harm on a fallback,
    // because ParseMetadata decodes the head again from its start.
    int32_t count = 0;
    // Anything but a whole head and a table of entries as they lie in
    // memory goes the whole-buffer way, which words every refusal.
    if (!DecodeMetadataHead(head, &fields) || fields.bigIDs != 0 || head.IsBigEndian() || !kLittleEndianHost ||
        !head.ReadSigned32(&count) || count < 0)
        return false;
    // The table begins where the reader stopped: with 4056 of the 4096 bytes left, it starts at
    // byte 40 of the metadata.
    const size_t tableStart = kMetadataHeadSize - head.GetBytesLeft();
    // Dividing avoids a product that could overflow. With a table start of 40 and a length of
    // 10040, at most 500 entries of 20 bytes fit.
    if (size_t(count) > (length - tableStart) / sizeof(ObjectInfo))
        return false;
    *result = AcceptMetadataHead(fields);
    if (*result != kParseSucceeded)
        return true;

    const size_t tableBytes = size_t(count) * sizeof(ObjectInfo);
    m_Objects.clear();
    m_Objects.resize_uninitialized(size_t(count));
    // A size other than the one asked for means that the memory was not obtained, so it is checked
    // before anything is read into the array.
    if (m_Objects.size() != size_t(count))
    {
        *result = TableCannotBeHeld(count);
        return true;
    }
    if (count != 0)
        m_ReadFile->DirectRead(m_Objects.data(), size_t(start + tableStart), tableBytes);
    *result = CheckObjectTable(dataBase, dataEnd);
    if (*result != kParseSucceeded)
        return true;

    // Cannot wrap below zero, because the count was checked against the same length above.
    const size_t tailLength = length - tableStart - tableBytes;
    dynamic_array<uint8_t> tail(tailLength, m_MemLabel);
    if (tailLength != 0)
        m_ReadFile->DirectRead(tail.data(), size_t(start + tableStart + tableBytes), tailLength);
    // Little-endian is certain at this point: a big-endian head has already returned false.
    MetadataReader tailReader(tail.data(), tailLength, false);
    *result = ParseMetadataTail(tailReader);
    return true;
}

// Parses metadata that is held whole in one buffer. The order of head, table and tail is that of
// the bytes, since one reader runs through all of them.
SerializedFile::ParseResult SerializedFile::ParseMetadata(const uint8_t* data, size_t size, uint32_t dataBase,
                                                          uint32_t dataEnd)
{
    MetadataReader reader(data, size, m_Endianness == kBigEndianMetadata);
    MetadataHead head;
    // The return value is not needed here: fieldsRead records how far decoding came, and
    // AcceptMetadataHead turns it into a reason.
    DecodeMetadataHead(reader, &head);
    ParseResult result = AcceptMetadataHead(head);
    if (result != kParseSucceeded)
        return result;
    result = ReadObjectTable(reader, head.bigIDs != 0, dataBase, dataEnd);
    if (result != kParseSucceeded)
        return result;
    return ParseMetadataTail(reader);
}

// Reads without judging or logging, because a caller may yet drop the result and decode again. A
// field that the version lacks counts as read, so a version 5 file with only its type-tree count
// still ends at 4 fields.
bool SerializedFile::DecodeMetadataHead(MetadataReader& reader, MetadataHead* head)
{
    const uint32_t version = m_Header.version;
    head->fieldsRead = 0;
    m_EngineVersion.clear();
    if (version >= 7 && !reader.ReadString(&m_EngineVersion))
        return false;
    head->fieldsRead = 1;
    if (version >= 8 && !reader.ReadSigned32(&m_TargetPlatform))
        return false;
    head->fieldsRead = 2;
    if (!reader.ReadSigned32(&head->typeTreeCount))
        return false;
    head->fieldsRead = 3;
    if (version >= 7 && !reader.ReadSigned32(&head->bigIDs))
        return false;
    head->fieldsRead = 4;
    return true;
}

// Judges the decoded fields in file order, so the first one missing or unacceptable decides the
// message. It runs once for each parse, after the choice of route, which keeps its log lines from
// appearing twice.
SerializedFile::ParseResult SerializedFile::AcceptMetadataHead(const MetadataHead& head)
{
    const uint32_t version = m_Header.version;
    if (head.fieldsRead < 1)
        return Corrupted("Its metadata ends before the engine version.");
    if (version >= 8)
    {
        if (head.fieldsRead < 2)
            return Corrupted("Its metadata ends inside the build target.");
        // Checked before the later fields are required, so a file for another platform is named as
        // such even if its head is cut short after this field.
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target that "
                                     "is not compatible with this platform.\nPlease make sure to build asset bundles "
                                     "using the build target platform that it is used by.\nFile's Build target is: %d\n",
                                     m_TargetPlatform));
            return kParseRejected;
        }
    }
    if (head.fieldsRead < 3)
        return Corrupted("Its metadata ends inside the type-tree count.");
    // The type-tree bytes are not skipped: what follows is read as the rest
    // of the metadata, and every read of it is bounds-checked.
    if (head.typeTreeCount != 0)
        ErrorString("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.");
    if (head.fieldsRead < 4)
        return Corrupted("Its metadata ends inside the 64-bit ID flag.");
    // Kept for ParseMetadataTail, where a count of 0 is one of the conditions for the engine
    // version check.
    m_TypeTreeCount = head.typeTreeCount;
    return kParseSucceeded;
}

SerializedFile::ParseResult SerializedFile::ParseMetadataTail(MetadataReader& reader)
{
    // The version must match only where objects would be read without type trees and the file is
    // not a builtin resource file. A file without objects passes whatever its version.
    if (!m_Objects.empty() && m_TypeTreeCount == 0 && (m_Options & kBuiltinResourcesFile) == 0 &&
        !PassesEngineVersionCheck())
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                                 m_ReadFile->GetPathName().c_str(), kEngineVersionString, m_EngineVersion.c_str()));
        return kParseRejected;
    }

    ParseResult result = ReadExternals(reader);
    if (result != kParseSucceeded)
        return result;

    if (m_Header.version >= 5)
    {
        // Read only to confirm that it is there; the text itself is dropped.
        std::string userInformation;
        if (!reader.ReadString(&userInformation))
            return Corrupted("Its metadata ends before the user information.");
    }
    return reader.HasFailed() ? Corrupted("Its metadata ends early.") : kParseSucceeded;
}

SerializedFile::ParseResult SerializedFile::ReadObjectTable(MetadataReader& reader, bool bigIDs, uint32_t dataBase,
                                                            uint32_t dataEnd)
{
    int32_t count = 0;
    if (!reader.ReadSigned32(&count))
        return Corrupted("Its metadata ends inside the object count.");
    // An entry takes 20 bytes with 32-bit IDs and 24 with 64-bit ones.
    const size_t entrySize = (bigIDs ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    // Checked by division before any allocation: with 50 bytes left and entries of 20, a count of
    // 2 passes and 3 is refused.
    if (count < 0 || size_t(count) > reader.GetBytesLeft() / entrySize)
        return Corrupted(FormatString("Its object table claims %d objects; the metadata has room for %zu.", count,
                                      reader.GetBytesLeft() / entrySize));

    // The count fits the bytes left: the whole table is taken at once and
    // decoded without a check per field.
    m_Objects.clear();
    const uint8_t* entry = reader.ReadBytes(size_t(count) * entrySize);
    if (entry == nullptr)
        return Corrupted(FormatString("Its metadata ends inside object %d of the table.", count));
    // Filled in place: appending each entry took about half again as long
    // (SerializedFileReadBench). Every entry is written below.
    m_Objects.resize_uninitialized(size_t(count));
    if (m_Objects.size() != size_t(count))
        return TableCannotBeHeld(count);
    // A little-endian entry of 32-bit IDs is an ObjectInfo as it lies in
    // memory, but for the data base still to be added to its start.
    if (kLittleEndianHost && !bigIDs && !reader.IsBigEndian())
    {
        // The guard skips the copy for an empty table, where the array may have no storage.
        if (count != 0)
            std::memcpy(m_Objects.data(), entry, size_t(count) * entrySize);
        return CheckObjectTable(dataBase, dataEnd);
    }
    for (int32_t i = 0; i < count; ++i, entry += entrySize)
    {
        ObjectInfo& info = m_Objects[size_t(i)];
        const uint8_t* field = entry;
        if (bigIDs)
        {
            // Only the low 32 bits are used; a big-endian 64-bit ID has them second.
            info.localID = int32_t(reader.Decode32(field + (reader.IsBigEndian() ? 4 : 0)));
            field += 8;
        }
        else
        {
            info.localID = int32_t(reader.Decode32(field));
            field += 4;
        }
        // The offsets count from behind the ID, whose width has been stepped over, so both entry
        // sizes share these lines.
        info.byteStart = reader.Decode32(field);
        info.byteSize = reader.Decode32(field + 4);
        info.typeID = int32_t(reader.Decode32(field + 8));
        info.classID = int16_t(reader.Decode16(field + 12));
        info.isDestroyed = int16_t(reader.Decode16(field + 14));
    }
    return CheckObjectTable(dataBase, dataEnd);
}

// Turns the starts of a freshly read table into offsets from the file's base and refuses entries
// outside the data or sharing bytes. It must run exactly once for each table, since a second pass
// would add the data base again.
SerializedFile::ParseResult SerializedFile::CheckObjectTable(uint32_t dataBase, uint32_t dataEnd)
{
    // The lookup state belongs to the previous table, so it is reset before the new one is
    // examined.
    m_AscendingTable = true;
    m_NextLookup = 0;
    int32_t previousLocalID = INT32_MIN;
    // Written files keep the table's order in their bytes: while the starts
    // ascend, two objects sharing bytes are neighbours here, found in this
    // pass and named once the whole table has passed; other tables take
    // the sorted check after it (SerializedFileReadBench: the separate pass
    // and its index took a tenth of opening a large file).
    const size_t kNone = SIZE_MAX;
    bool startsAscend = true;
    size_t lastWithBytes = kNone;
    size_t sharedBefore = kNone;
    size_t sharedAfter = kNone;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        ObjectInfo& info = m_Objects[i];
        // As the file gives them: signed, the data base still to be added.
        const int32_t byteStart = int32_t(info.byteStart);
        const int32_t byteSize = int32_t(info.byteSize);
        // Computed in 64 bits so that the sums cannot wrap. With a data base of 4096, a start of
        // 100 and a size of 50, the object spans 4196 to 4246.
        const int64_t start = int64_t(byteStart) + int64_t(dataBase);
        const int64_t end = start + int64_t(byteSize);
        // Ending exactly at dataEnd is allowed. A negative start passes if adding the data base
        // brings it to 0 or above.
        if (start < 0 || byteSize < 0 || end > INT32_MAX || uint64_t(end) > dataEnd)
        {
            // Copied because the entry is cut off by the resize before the message is built.
            const int32_t localID = info.localID;
            // The table keeps the entries before the bad one.
            m_Objects.resize_uninitialized(i);
            return Corrupted(FormatString("Object %zu of the table (local ID %d) claims bytes %lld to %lld; the object "
                                          "data lies between bytes %u and %u.",
                                          i, localID, (long long)start, (long long)end, dataBase, dataEnd));
        }
        info.byteStart = uint32_t(start);
        // Equal IDs count as not ascending too, which turns off the shortcut in FindObject.
        if (i != 0 && previousLocalID >= info.localID)
            m_AscendingTable = false;
        previousLocalID = info.localID;
        // Empty objects own no bytes, so they neither share any nor affect the order of starts.
        if (byteSize != 0)
        {
            if (lastWithBytes != kNone)
            {
                // This earlier entry already has the data base added, as the current one now has,
                // so the two starts compare directly.
                const ObjectInfo& before = m_Objects[lastWithBytes];
                if (before.byteStart > info.byteStart)
                    startsAscend = false;
                else if (sharedBefore == kNone && uint64_t(before.byteStart) + before.byteSize > info.byteStart)
                {
                    // Only the first pair is kept. An object at 100 with 50 bytes ends at 150: a
                    // neighbour starting at 150 is apart, one at 149 shares a byte.
                    sharedBefore = lastWithBytes;
                    sharedAfter = i;
                }
            }
            lastWithBytes = i;
        }
    }
    // Once a start has gone backwards, comparing neighbours in table order proves nothing, so a
    // pair noted so far is set aside and the sorted check decides.
    if (!startsAscend)
        return CheckObjectBytesApart();
    if (sharedBefore != kNone)
        return ObjectsShareBytes(m_Objects[sharedBefore], m_Objects[sharedAfter]);
    return kParseSucceeded;
}

// Sorts indices by start and compares neighbours. The table itself stays in its order, which the
// binary search by local ID depends on.
SerializedFile::ParseResult SerializedFile::CheckObjectBytesApart()
{
    // Two objects read from the same bytes are two objects that each claim
    // the other's links: destroying one leaves the other pointing at it.
    vector_labeled<size_t, kMemSerialization> order;
    order.reserve(m_Objects.size());
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Objects[i].byteSize != 0)
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(),
              [this](size_t a, size_t b) { return m_Objects[a].byteStart < m_Objects[b].byteStart; });
    // Neighbours are enough: if each object ends before the next one starts, no two further apart
    // can meet. Two objects with the same start are caught as well, because neither is empty.
    for (size_t k = 1; k < order.size(); ++k)
    {
        const ObjectInfo& before = m_Objects[order[k - 1]];
        const ObjectInfo& after = m_Objects[order[k]];
        if (uint64_t(before.byteStart) + before.byteSize > after.byteStart)
            return ObjectsShareBytes(before, after);
    }
    return kParseSucceeded;
}

SerializedFile::ParseResult SerializedFile::TableCannotBeHeld(int32_t count)
{
    return Corrupted(FormatString("Its object table of %d objects cannot be held in memory.", count));
}

// The byte named is where the second object starts, counted from the file's base offset.
SerializedFile::ParseResult SerializedFile::ObjectsShareBytes(const ObjectInfo& before, const ObjectInfo& after)
{
    return Corrupted(FormatString("Objects of local IDs %d and %d share bytes from byte %u on.", before.localID,
                                  after.localID, after.byteStart));
}

SerializedFile::ParseResult SerializedFile::ReadExternals(MetadataReader& reader)
{
    const uint32_t version = m_Header.version;
    int32_t count = 0;
    if (!reader.ReadSigned32(&count))
        return Corrupted("Its metadata ends inside the count of references to other files.");
    // The fewest bytes one reference can take: its strings' NUL bytes and,
    // from version 5, the GUID and type.
    const size_t entrySize = 1 + (version >= 5 ? 16 + 4 : 0) + (version >= 6 ? 1 : 0);
    // The count is bounded by the bytes left before the vector is sized, so a false count cannot
    // cause a huge allocation.
    if (count < 0 || size_t(count) > reader.GetBytesLeft() / entrySize)
        return Corrupted(FormatString("It claims %d references to other files; the metadata has room for %zu.", count,
                                      reader.GetBytesLeft() / entrySize));

    m_Externals.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        FileIdentifier& file = m_Externals[size_t(i)];
        if (version >= 6)
            reader.ReadString(&file.bufferedPath);
        if (version >= 5)
        {
            // The single reads are not tested; HasFailed covers all fields of this reference after
            // the last one.
            for (uint32_t& word : file.guid)
                reader.Read32(&word);
            reader.ReadSigned32(&file.type);
        }
        reader.ReadString(&file.pathName);
        if (reader.HasFailed())
            return Corrupted(FormatString("Its metadata ends inside reference %d to another file.", i));
    }
    return kParseSucceeded;
}

// With a line feed in the version string, only the text behind the first one counts and must be
// exactly "1". Without one, the whole string must equal the engine's version.
bool SerializedFile::PassesEngineVersionCheck() const
{
    size_t lineFeed = m_EngineVersion.find('\n');
    if (lineFeed != std::string::npos)
        return m_EngineVersion.compare(lineFeed + 1, std::string::npos, "1") == 0;
    return m_EngineVersion == kEngineVersionString;
}

// The pointer leads into m_Objects and holds until the table changes, for example when
// MarkDestroyed inserts an entry. Destroyed entries are returned too, so callers test isDestroyed
// themselves.
const ObjectInfo* SerializedFile::FindObject(int localID) const
{
    // Whole-file loads ask for the entries in table order: the one after the
    // last found comes first, then the binary search. Only in a table of
    // ascending IDs is that entry what the search would find.
    const size_t next = m_NextLookup;
    // With IDs 2, 4 and 6, finding 2 sets the position to 1, and a request for 4 is then answered
    // without a search. The ID is compared each time, so a position made stale by an insertion
    // merely leads to the search.
    if (m_AscendingTable && next < m_Objects.size() && m_Objects[next].localID == localID)
    {
        m_NextLookup = next + 1;
        return &m_Objects[next];
    }
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, LessByLocalID);
    if (found == m_Objects.end() || found->localID != localID)
        return nullptr;
    // May equal the table's size after the last entry; the bounds test above covers that.
    m_NextLookup = size_t(found - m_Objects.begin()) + 1;
    return &*found;
}

// False means that the object's bytes did not read as they should. True also covers a missing or
// destroyed entry and a class that cannot be created, so a caller that passed in null must test
// *object as well. An object passed in is filled in place instead of a new one being created.
bool SerializedFile::ReadObject(int localID, int instanceID, ObjectCreationMode creationMode, bool isPersistent,
                                bool* typeTreeChanged, Object** object)
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr || info->isDestroyed != 0)
        return true;

    if (*object == nullptr)
    {
        *object = Object::CreateByClassID(info->classID, instanceID, kMemBaseObject, creationMode);
        if (*object == nullptr)
        {
            ErrorString(FormatString("Could not produce class with ID %d", int(info->classID)));
            return true;
        }
    }
    bool intact = true;
    (*object)->SetPersistentFlag(isPersistent);

    // Object data is only ever little-endian: a big-endian file's objects
    // keep their constructed state.
    if (m_Endianness == kLittleEndianMetadata)
    {
        // Built anew for each read, because the loading-thread flag depends on this call's
        // creation mode.
        int flags = int(m_Options) | kSerializedFileTransfer;
        if (creationMode == kCreateObjectFromNonMainThread)
            flags |= kLoadingThreadRead;
        // The table's starts leave out the base offset, so it is added here to get a position in
        // the reader.
        const size_t start = size_t(m_BaseOffset) + info->byteStart;
        size_t end;
        bool outOfBounds = false;
        // TransferRead runs while the flag is set. A read that begins in that time gets a transfer
        // of its own on the stack, so the cursor of the outer one is not moved under it.
        if (!m_SharedTransferBusy)
        {
            if (m_SharedTransfer == nullptr)
                m_SharedTransfer = ORREX_NEW(BinaryReadTransfer, m_MemLabel)(flags);
            // The shared transfer may still carry the flags of an earlier read.
            m_SharedTransfer->SetFlags(flags);
            m_SharedTransferBusy = true;
            end = TransferObjectData(*m_SharedTransfer, **object, start, info->byteSize, &outOfBounds);
            m_SharedTransferBusy = false;
        }
        else
        {
            BinaryReadTransfer transfer(flags);
            end = TransferObjectData(transfer, **object, start, info->byteSize, &outOfBounds);
        }
        // An end before the start counts as nothing read, instead of wrapping to a huge unsigned
        // number.
        const size_t bytesRead = end >= start ? end - start : 0;
        // Reading out of bounds is damage for scripts as well; only a differing size is forgiven
        // them. A builtin class that reads 36 of its 40 bytes makes the result false.
        intact = !outOfBounds;
        if (bytesRead != info->byteSize)
        {
            LogSizeMismatch(**object, *info, bytesRead);
            // A script's layout may differ from the one its bytes were
            // written with (a missing or changed class): that is no damage.
            intact = intact && info->classID == ClassID::MonoBehaviour;
        }
        // Set only when data was transferred; for a big-endian file the caller's value stays as it
        // was.
        if (typeTreeChanged != nullptr)
            *typeTreeChanged = false;
    }

    // Applied after the transfer, so that flags read from the data are extended, not lost.
    if ((m_Options & kBuiltinResourcesFile) != 0)
        (*object)->SetHideFlags((*object)->GetHideFlags() | kAllHideFlags);
    return intact;
}

// Reads one object through the given transfer and returns the position where reading stopped,
// which ReadObject compares with the start. The cursor needs its images and range before
// TransferRead pulls from it.
size_t SerializedFile::TransferObjectData(BinaryReadTransfer& transfer, Object& object, size_t start, size_t size,
                                          bool* outOfBounds)
{
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.InitResourceImages(m_ResourceImages);
    cursor.Init(m_ReadFile, start, size);
    // The out-of-bounds state is fetched before Finish ends the cursor's use.
    object.TransferRead(transfer);
    *outOfBounds = cursor.HasReadOutOfBounds();
    return cursor.Finish();
}

// Only reports; whether the mismatch counts as damage is decided in ReadObject. Scripts get a
// wording of their own, since their layout can change with their source.
void SerializedFile::LogSizeMismatch(const Object& object, const ObjectInfo& info, size_t bytesRead) const
{
    std::string message;
    if (info.classID == ClassID::MonoBehaviour)
        message = FormatString("A script behaviour has a different serialization layout when loading. (Read %d bytes "
                               "but expected %d bytes)\nDid you #ifdef ORREX_EDITOR a section of your serialized "
                               "properties in any of your scripts?",
                               int(bytesRead), int(info.byteSize));
    else
        message = FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                               Object::GetClassNameByID(info.classID), int(bytesRead), int(info.byteSize));
    ErrorStringWithInstanceID(message, object.GetInstanceID());
}

// Gives -1 for an ID not in the table. A destroyed entry still answers with its class, which is 0
// if MarkDestroyed had to add it.
int SerializedFile::GetClassID(int localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info != nullptr ? info->classID : -1;
}

bool SerializedFile::IsAvailable(int localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info != nullptr && info->isDestroyed == 0;
}

// The entry stays in the table as a mark, so ReadObject and IsAvailable treat the ID as gone while
// its place in the order is kept.
void SerializedFile::MarkDestroyed(int localID)
{
    // Searched directly instead of through FindObject, because the position is also needed for
    // inserting.
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, LessByLocalID);
    if (found != m_Objects.end() && found->localID == localID)
    {
        found->isDestroyed = 1;
        return;
    }
    // An unknown ID gets an empty entry that is already destroyed. In a table of 2, 4 and 8,
    // marking 6 inserts it before 8, so the IDs still ascend.
    ObjectInfo info = {localID, 0, 0, 0, 0, 1};
    m_Objects.insert(found, info);
}

int SerializedFile::GetHighestLocalID() const
{
    // Relies on ascending IDs, where the last entry is the highest. Destroyed entries count too.
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

// Appends to localIDs without clearing it, in table order.
void SerializedFile::GetAvailableObjects(vector_labeled<int>& localIDs) const
{
    for (const ObjectInfo& info : m_Objects)
    {
        if (info.isDestroyed != 0)
            continue;
        // A class without a record or a factory could not be created by ReadObject, so its objects
        // are not offered.
        const ClassTypeRecord* record = Object::GetClassTypeRecord(info.classID);
        if (record != nullptr && record->factory != nullptr)
            localIDs.push_back(info.localID);
    }
}
