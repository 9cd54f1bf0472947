#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MetadataReader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <climits>

namespace
{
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
{
}

SerializedFile::~SerializedFile()
{
    ORREX_DELETE(m_ReadFile, m_MemLabel);
}

bool SerializedFile::InitializeReadFromFile(const std::string& path, ResourceImage* images[kResourceImageGroupCount],
                                            size_t blockSize, size_t cacheBlockCount, uint32_t options,
                                            uint32_t baseOffset)
{
    ORREX_DELETE(m_ReadFile, m_MemLabel);
    m_ReadFile = ORREX_NEW(FileCacherRead, m_MemLabel)(path, blockSize, cacheBlockCount);
    for (int i = 0; i < kResourceImageGroupCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    m_BaseOffset = baseOffset;
    return ReadHeaderAndMetadata(options);
}

bool SerializedFile::InitializeReadFromMemory(uint8_t* const* blocks, size_t length, uint32_t baseOffset,
                                              uint32_t options)
{
    ORREX_DELETE(m_ReadFile, m_MemLabel);
    m_IsLoadedFromMemory = 1;
    m_ReadFile = ORREX_NEW(MemoryCacherReadBlocks, m_MemLabel)(blocks, length, kMemoryBlockSize);
    for (ResourceImage*& image : m_ResourceImages)
        image = nullptr;
    m_BaseOffset = baseOffset;
    return ReadHeaderAndMetadata(options);
}

bool SerializedFile::ReadHeaderAndMetadata(uint32_t options)
{
    m_Options = options | kSerializedFileOption;
    m_Endianness = (options & kBigEndianFile) != 0 ? kBigEndianMetadata : kLittleEndianMetadata;

    const uint64_t length = m_ReadFile->GetFileLength();
    if (length <= kSerializedFileHeaderSize - 1)
        return false;
    // A base offset leaves less of the source for the header.
    if (uint64_t(m_BaseOffset) + kSerializedFileHeaderSize > length)
        return false;

    uint8_t raw[kSerializedFileHeaderSize];
    ReadFileCache(*m_ReadFile, raw, m_BaseOffset, kSerializedFileHeaderSize);
    SerializedFileHeader& header = m_Header;
    header.metadataSize = ReadBigEndian32(raw + 0);
    header.fileSize = ReadBigEndian32(raw + 4);
    header.version = ReadBigEndian32(raw + 8);
    header.dataOffset = ReadBigEndian32(raw + 12);
    header.endianness = raw[16];

    if (header.metadataSize == 0xFFFFFFFFu || header.version == 1 || header.version > kSerializedFileVersion)
        return false;

    const uint64_t fileEnd = uint64_t(m_BaseOffset) + header.fileSize;
    uint64_t metadataStart;
    uint32_t metadataLength;
    uint32_t dataBase;
    uint32_t dataEnd;
    uint8_t endianness;
    if (header.version == kSerializedFileVersion)
    {
        if (fileEnd > length || header.dataOffset > header.fileSize)
            return false;
        endianness = header.endianness;
        metadataStart = kSerializedFileHeaderSize;
        metadataLength = header.metadataSize;
        dataBase = header.dataOffset;
        dataEnd = header.fileSize;
    }
    else
    {
        if (header.metadataSize == 0 || fileEnd > length || header.metadataSize > header.fileSize)
            return false;
        metadataStart = header.fileSize - header.metadataSize;
        ReadFileCache(*m_ReadFile, &endianness, size_t(m_BaseOffset + metadataStart), 1);
        metadataStart += 1;
        metadataLength = header.metadataSize - 1;
        dataBase = 0;
        dataEnd = header.fileSize - header.metadataSize;
    }
    if (endianness > kBigEndianMetadata)
        return false;
    m_Endianness = endianness;
    if (endianness == kBigEndianMetadata)
        m_Options |= kBigEndianFile;

    const std::string path = m_ReadFile->GetPathName();
    ParseResult result = kParseCorrupted;
    // The metadata must lie inside the file; a size that claims more is
    // never allocated.
    if (metadataStart + metadataLength <= header.fileSize)
    {
        dynamic_array<uint8_t> metadata(metadataLength, m_MemLabel);
        ReadFileCache(*m_ReadFile, metadata.data(), size_t(m_BaseOffset + metadataStart), metadataLength);
        result = ParseMetadata(metadata.data(), metadataLength, dataBase, dataEnd);
    }
    if (result == kParseCorrupted)
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", path.c_str()));
    return result == kParseSucceeded;
}

SerializedFile::ParseResult SerializedFile::ParseMetadata(const uint8_t* data, size_t size, uint32_t dataBase,
                                                          uint32_t dataEnd)
{
    const uint32_t version = m_Header.version;
    MetadataReader reader(data, size, m_Endianness == kBigEndianMetadata);

    m_EngineVersion.clear();
    if (version >= 7 && !reader.ReadString(&m_EngineVersion))
        return kParseCorrupted;

    if (version >= 8)
    {
        if (!reader.ReadSigned32(&m_TargetPlatform))
            return kParseCorrupted;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target that "
                                     "is not compatible with this platform.\nPlease make sure to build asset bundles "
                                     "using the build target platform that it is used by.\nFile's Build target is: %d\n",
                                     m_TargetPlatform));
            return kParseRejected;
        }
    }

    int32_t typeTreeCount = 0;
    if (!reader.ReadSigned32(&typeTreeCount))
        return kParseCorrupted;
    // The type-tree bytes are not skipped: what follows is read as the rest
    // of the metadata, and every read of it is bounds-checked.
    if (typeTreeCount != 0)
        ErrorString("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.");

    int32_t bigIDs = 0;
    if (version >= 7 && !reader.ReadSigned32(&bigIDs))
        return kParseCorrupted;

    ParseResult result = ReadObjectTable(reader, bigIDs != 0, dataBase, dataEnd);
    if (result != kParseSucceeded)
        return result;

    if (!m_Objects.empty() && typeTreeCount == 0 && (m_Options & kBuiltinResourcesFile) == 0 &&
        !PassesEngineVersionCheck())
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                                 m_ReadFile->GetPathName().c_str(), kEngineVersionString, m_EngineVersion.c_str()));
        return kParseRejected;
    }

    result = ReadExternals(reader);
    if (result != kParseSucceeded)
        return result;

    if (version >= 5)
    {
        std::string userInformation;
        if (!reader.ReadString(&userInformation))
            return kParseCorrupted;
    }
    return reader.HasFailed() ? kParseCorrupted : kParseSucceeded;
}

SerializedFile::ParseResult SerializedFile::ReadObjectTable(MetadataReader& reader, bool bigIDs, uint32_t dataBase,
                                                            uint32_t dataEnd)
{
    int32_t count = 0;
    if (!reader.ReadSigned32(&count))
        return kParseCorrupted;
    const size_t entrySize = (bigIDs ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    if (count < 0 || size_t(count) > reader.GetBytesLeft() / entrySize)
        return kParseCorrupted;

    m_Objects.clear();
    m_Objects.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ObjectInfo info;
        int32_t byteStart = 0;
        int32_t byteSize = 0;
        if (bigIDs)
        {
            uint64_t localID = 0;
            reader.Read64(&localID);
            info.localID = int32_t(uint32_t(localID));
        }
        else
        {
            reader.ReadSigned32(&info.localID);
        }
        reader.ReadSigned32(&byteStart);
        reader.ReadSigned32(&byteSize);
        reader.ReadSigned32(&info.typeID);
        reader.ReadSigned16(&info.classID);
        reader.ReadSigned16(&info.isDestroyed);
        if (reader.HasFailed())
            return kParseCorrupted;

        const int64_t start = int64_t(byteStart) + int64_t(dataBase);
        const int64_t end = start + int64_t(byteSize);
        if (start < 0 || byteSize < 0 || end > INT32_MAX || uint64_t(end) > dataEnd)
            return kParseCorrupted;
        info.byteStart = uint32_t(start);
        info.byteSize = uint32_t(byteSize);
        m_Objects.push_back(info);
    }
    return kParseSucceeded;
}

SerializedFile::ParseResult SerializedFile::ReadExternals(MetadataReader& reader)
{
    const uint32_t version = m_Header.version;
    int32_t count = 0;
    if (!reader.ReadSigned32(&count))
        return kParseCorrupted;
    // The fewest bytes one reference can take: its strings' NUL bytes and,
    // from version 5, the GUID and type.
    const size_t entrySize = 1 + (version >= 5 ? 16 + 4 : 0) + (version >= 6 ? 1 : 0);
    if (count < 0 || size_t(count) > reader.GetBytesLeft() / entrySize)
        return kParseCorrupted;

    m_Externals.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        FileIdentifier& file = m_Externals[size_t(i)];
        if (version >= 6)
            reader.ReadString(&file.bufferedPath);
        if (version >= 5)
        {
            for (uint32_t& word : file.guid)
                reader.Read32(&word);
            reader.ReadSigned32(&file.type);
        }
        reader.ReadString(&file.pathName);
        if (reader.HasFailed())
            return kParseCorrupted;
    }
    return kParseSucceeded;
}

bool SerializedFile::PassesEngineVersionCheck() const
{
    size_t lineFeed = m_EngineVersion.find('\n');
    if (lineFeed != std::string::npos)
        return m_EngineVersion.compare(lineFeed + 1, std::string::npos, "1") == 0;
    return m_EngineVersion == kEngineVersionString;
}

const ObjectInfo* SerializedFile::FindObject(int localID) const
{
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, LessByLocalID);
    if (found == m_Objects.end() || found->localID != localID)
        return nullptr;
    return &*found;
}

void SerializedFile::ReadObject(int localID, int instanceID, ObjectCreationMode creationMode, bool isPersistent,
                                bool* typeTreeChanged, Object** object)
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr || info->isDestroyed != 0)
        return;

    if (*object == nullptr)
    {
        *object = Object::CreateByClassID(info->classID, instanceID, kMemBaseObject, creationMode);
        if (*object == nullptr)
        {
            ErrorString(FormatString("Could not produce class with ID %d", int(info->classID)));
            return;
        }
    }
    (*object)->SetPersistentFlag(isPersistent);

    // Object data is only ever little-endian: a big-endian file's objects
    // keep their constructed state.
    if (m_Endianness == kLittleEndianMetadata)
    {
        int flags = int(m_Options) | kSerializedFileTransfer;
        if (creationMode == kCreateObjectFromNonMainThread)
            flags |= kLoadingThreadRead;
        BinaryReadTransfer transfer(flags);
        CachedBlockReader& cursor = transfer.GetCachedReader();
        cursor.InitResourceImages(m_ResourceImages);
        const size_t start = size_t(m_BaseOffset) + info->byteStart;
        cursor.Init(m_ReadFile, start, info->byteSize);
        (*object)->TransferRead(transfer);
        const size_t end = cursor.End();
        const size_t bytesRead = end >= start ? end - start : 0;
        if (bytesRead != info->byteSize)
            LogSizeMismatch(**object, *info, bytesRead);
        if (typeTreeChanged != nullptr)
            *typeTreeChanged = false;
    }

    if ((m_Options & kBuiltinResourcesFile) != 0)
        (*object)->SetHideFlags((*object)->GetHideFlags() | kAllHideFlags);
}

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

void SerializedFile::MarkDestroyed(int localID)
{
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID, LessByLocalID);
    if (found != m_Objects.end() && found->localID == localID)
    {
        found->isDestroyed = 1;
        return;
    }
    ObjectInfo info = {localID, 0, 0, 0, 0, 1};
    m_Objects.insert(found, info);
}

int SerializedFile::GetHighestLocalID() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

void SerializedFile::GetAvailableObjects(vector_labeled<int>& localIDs) const
{
    for (const ObjectInfo& info : m_Objects)
    {
        if (info.isDestroyed != 0)
            continue;
        const ClassTypeRecord* record = Object::GetClassTypeRecord(info.classID);
        if (record != nullptr && record->factory != nullptr)
            localIDs.push_back(info.localID);
    }
}
