/*
 * Gathers objects as raw bytes and lays them out as one serialized file image. Adding an object
 * appends its bytes to a shared data buffer and records an entry with the offset there.
 * WriteToMemory sorts a copy of the entries, encodes the metadata from it, then joins header,
 * metadata and data; WriteToFile stores that image and any streamed bytes beside it. Both are
 * const, so more objects can be added afterwards and the file written again.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializeTransfer/StreamedResourceSink.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

namespace
{
// Object data starts on a 16-byte boundary; each object on an 8-byte one.
const size_t kDataAlignment = 16;
const size_t kObjectAlignment = 8;

// Rounds by division, so an alignment need not be a power of two, only non-zero: 13 with alignment
// 8 gives 20 / 8 * 8 = 16, and 16 stays 16.
size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Appends fields back to back with no padding. Wider values are split by shifts down to single
// bytes, so the output does not depend on the host's byte order.
class MetadataWriter
{
public:
    explicit MetadataWriter(bool bigEndian) : m_BigEndian(bigEndian) {}

    void Write16(uint16_t value)
    {
        if (m_BigEndian)
            Bytes(uint8_t(value >> 8), uint8_t(value));
        else
            Bytes(uint8_t(value), uint8_t(value >> 8));
    }
    // 0x11223344 comes out as 11 22 33 44 in big-endian and 44 33 22 11 otherwise.
    void Write32(uint32_t value)
    {
        if (m_BigEndian)
        {
            Write16(uint16_t(value >> 16));
            Write16(uint16_t(value));
        }
        else
        {
            Write16(uint16_t(value));
            Write16(uint16_t(value >> 16));
        }
    }
    // Big-endian as two swapped halves, high half first.
    void Write64(uint64_t value)
    {
        if (m_BigEndian)
        {
            Write32(uint32_t(value >> 32));
            Write32(uint32_t(value));
        }
        else
        {
            Write32(uint32_t(value));
            Write32(uint32_t(value >> 32));
        }
    }
    // No length is stored: the zero byte alone marks the end, so empty text takes one byte.
    void WriteString(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        m_Bytes.push_back(0);
    }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    void Bytes(uint8_t a, uint8_t b)
    {
        m_Bytes.push_back(a);
        m_Bytes.push_back(b);
    }

    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};
} // namespace

SerializedFileWriter::SerializedFileWriter()
    : m_EngineVersion(kEngineVersionString)
    , m_TargetPlatform(kSerializedFileTargetPlatform)
    , m_BigEndian(false)
    , m_BigIDs(false)
    , m_Data(kMemSerialization)
    , m_StreamedResource(kMemSerialization)
{
}

void SerializedFileWriter::AddObject(int localID, Object& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // Not named again; it has to live across the write below, with m_StreamedResource as its
    // target.
    StreamedResourceSink companion(m_StreamedResource);
    WriteObjectToBytes(object, kSerializedFileTransfer | kSerializedFileOption | kStreamedResourceImage, bytes);
    AddObjectData(localID, object.GetClassID(), bytes.data(), bytes.size());
}

void SerializedFileWriter::AddObjectData(int localID, int classID, const uint8_t* data, size_t size)
{
    // With 13 bytes held, the next object starts at 16. Offsets count from the start of the object
    // data, which itself lands on a 16-byte boundary, so the 8-byte alignment also holds in the
    // finished file.
    size_t offset = RoundUp(m_Data.size(), kObjectAlignment);
    m_Data.resize_filled(offset + size, 0, true);
    if (size != 0)
        std::copy(data, data + size, m_Data.data() + offset);
    m_Entries.push_back(Entry{localID, classID, offset, size});
}

bool SerializedFileWriter::WriteToMemory(dynamic_array<uint8_t>& file) const
{
    std::vector<Entry> entries = m_Entries;
    // Only the entries move; the bytes stay in the order they were added, so offsets need not
    // ascend. Sorting also puts equal IDs side by side, which lets the check below compare
    // neighbours only.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.localID < b.localID; });
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (entries[i].localID == entries[i - 1].localID)
        {
            ErrorString(FormatString("Two objects with local ID %d in one serialized file", entries[i].localID));
            return false;
        }
    }

    MetadataWriter metadata(m_BigEndian);
    metadata.WriteString(m_EngineVersion);
    metadata.Write32(uint32_t(m_TargetPlatform));
    metadata.Write32(0); // type trees
    metadata.Write32(m_BigIDs ? 1 : 0);
    metadata.Write32(uint32_t(entries.size()));
    for (const Entry& entry : entries)
    {
        // Widened through int64_t to keep the sign: -2 becomes 0xFFFFFFFFFFFFFFFE. An entry takes
        // 24 bytes this way, 20 with 32-bit IDs.
        if (m_BigIDs)
            metadata.Write64(uint64_t(int64_t(entry.localID)));
        else
            metadata.Write32(uint32_t(entry.localID));
        metadata.Write32(uint32_t(entry.offset));
        metadata.Write32(uint32_t(entry.size));
        metadata.Write32(uint32_t(entry.classID)); // type ID
        metadata.Write16(uint16_t(entry.classID));
        // The fields follow ObjectInfo's order, so this is isDestroyed.
        metadata.Write16(0);
    }
    metadata.Write32(uint32_t(m_Externals.size()));
    for (const FileIdentifier& external : m_Externals)
    {
        metadata.WriteString(external.bufferedPath);
        for (uint32_t word : external.guid)
            metadata.Write32(word);
        metadata.Write32(uint32_t(external.type));
        metadata.WriteString(external.pathName);
    }
    metadata.WriteString(""); // user information

    const std::vector<uint8_t>& metadataBytes = metadata.GetBytes();
    // A header and metadata of 100 bytes together put the data at 112; the 12 bytes between stay
    // zero from the fill below.
    const size_t dataOffset = RoundUp(kSerializedFileHeaderSize + metadataBytes.size(), kDataAlignment);
    const size_t fileSize = dataOffset + m_Data.size();
    // Compared as size_t, before the header narrows the size to 32 bits. Every object lies inside
    // fileSize, so passing here also means the offsets and sizes in the table were not cut.
    if (fileSize > 0x7FFFFFFF)
    {
        ErrorString("A serialized file cannot hold more than 2 GB");
        return false;
    }

    file.clear();
    file.resize_filled(fileSize, 0);
    uint8_t* out = file.data();
    // The header is big-endian whatever m_BigEndian says; byte 16 gives the order of the metadata
    // alone. The metadata size leaves out the header and the padding.
    WriteBigEndian32(out + 0, uint32_t(metadataBytes.size()));
    WriteBigEndian32(out + 4, uint32_t(fileSize));
    WriteBigEndian32(out + 8, kSerializedFileVersion);
    WriteBigEndian32(out + 12, uint32_t(dataOffset));
    out[16] = m_BigEndian ? kBigEndianMetadata : kLittleEndianMetadata;
    std::copy(metadataBytes.begin(), metadataBytes.end(), out + kSerializedFileHeaderSize);
    if (!m_Data.empty())
        std::copy(m_Data.begin(), m_Data.end(), out + dataOffset);
    return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    dynamic_array<uint8_t> file(kMemSerialization);
    if (!WriteToMemory(file))
        return false;
    if (!WriteBytesToFile(file.data(), file.size(), path))
    {
        ErrorString(FormatString("Could not write the serialized file '%s'", path.c_str()));
        return false;
    }
    // The main file is already written when the companion is tried.
    const std::string companion = path + ".resS";
    if (!m_StreamedResource.empty() &&
        !WriteBytesToFile(m_StreamedResource.data(), m_StreamedResource.size(), companion))
    {
        ErrorString(FormatString("Could not write the streamed resource file '%s'", companion.c_str()));
        return false;
    }
    return true;
}
