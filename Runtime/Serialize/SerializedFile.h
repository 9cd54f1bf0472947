#pragma once
// One opened serialized file: its header and metadata (engine version,
// target platform, object table, references to other files) are read and
// checked at initialisation, and ReadObject produces one object by local ID
// through the class registry and its read transfer. Created, owned and
// destroyed by the persistent manager, whose mutex covers every call; the
// file has no lock of its own.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializeTransfer/BlockVector.h"
#include "Runtime/SerializeTransfer/CacheReaderBase.h"
#include "Runtime/SerializeTransfer/ResourceImage.h"
#include "Runtime/SerializeTransfer/SerializedFileFormat.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class BinaryReadTransfer;
class MetadataReader;

struct ObjectInfo
{
    int32_t localID;
    uint32_t byteStart; // absolute, the object data base included
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t isDestroyed;
};

// A serialized file that this file's persistent pointers name.
struct FileIdentifier
{
    std::string pathName;
    int32_t type;
    uint32_t guid[4];
    std::string bufferedPath;

    FileIdentifier() : type(0), guid{0, 0, 0, 0} {}
};

class SerializedFile
{
public:
    // Cache blocks of files opened from memory.
    static const size_t kMemoryBlockSize = 102400;

    SerializedFile();
    // Deletes the data source, the external references and the object table.
    // The resource images stay: arrays read from them refer into their data.
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Reads through a file cache of cacheBlockCount blocks of blockSize bytes
    // (the persistent manager passes 7168). images are the "resG", "res" and
    // "resS" companions (entries may be null); the pointers are kept. False
    // when the header or metadata is rejected.
    bool InitializeReadFromFile(const std::string& path, ResourceImage* images[kResourceImageGroupCount],
                                size_t blockSize, size_t cacheBlockCount, uint32_t options, uint32_t baseOffset = 0);
    // blocks[i] holds bytes [i * kMemoryBlockSize, ...) of length; they must
    // outlive the file. images as for a file.
    bool InitializeReadFromMemory(uint8_t* const* blocks, size_t length, uint32_t baseOffset, uint32_t options,
                                  ResourceImage* images[kResourceImageGroupCount] = nullptr);

    // Creates the object (unless one is passed in), sets its persistent flag
    // and fills it from its bytes. Absent or destroyed entries do nothing.
    // The caller runs the object's post-load step. False when the object's
    // bytes were damaged: its transfer read past them (the reader named the
    // file) or, for a built-in class, took another size than the table
    // gives (logged here).
    bool ReadObject(int localID, int instanceID, ObjectCreationMode creationMode, bool isPersistent,
                    bool* typeTreeChanged, Object** object);

    // The entry must exist.
    int GetClassID(int localID) const;
    bool IsAvailable(int localID) const;
    void MarkDestroyed(int localID);
    // 0 for an empty table.
    int GetHighestLocalID() const;
    // Entries not destroyed whose class has a factory, in table order.
    void GetAvailableObjects(vector_labeled<int>& localIDs) const;

    size_t GetExternalCount() const { return m_Externals.size(); }
    const FileIdentifier& GetExternal(size_t index) const { return m_Externals[index]; }
    void AddExternal(const FileIdentifier& file) { m_Externals.push_back(file); }

    // What the header and metadata held, for inspection.
    const SerializedFileHeader& GetHeader() const { return m_Header; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    const dynamic_array<ObjectInfo>& GetObjects() const { return m_Objects; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsBigEndian() const { return m_Endianness == kBigEndianMetadata; }
    CacheReaderBase* GetDataSource() const { return m_ReadFile; }
    // Null when the file has no companion of that group.
    const ResourceImage* GetResourceImage(ResourceImageGroup group) const { return m_ResourceImages[group]; }

    bool IsLoadedFromMemory() const { return m_IsLoadedFromMemory != 0; }
    // Set by the persistent manager for streams it opened explicitly.
    bool IsKeptLoaded() const { return m_KeptLoaded != 0; }
    void SetKeptLoaded(bool kept) { m_KeptLoaded = kept ? 1 : 0; }

private:
    enum ParseResult
    {
        kParseSucceeded,
        kParseCorrupted, // the caller logs the corruption message with m_Corruption
        kParseRejected,  // already logged its own message
    };

    // Logs the corruption line, with the reason, for a file it refuses.
    bool ReadHeaderAndMetadata(uint32_t options);
    ParseResult ReadHeaderAndParse();
    ParseResult Corrupted(const std::string& reason);
    // The metadata's fields before the object table, as far as they go.
    struct MetadataHead
    {
        int fieldsRead = 0; // engine version, build target, type-tree count, 64-bit ID flag
        int32_t typeTreeCount = 0;
        int32_t bigIDs = 0;
    };
    ParseResult ParseMetadata(const uint8_t* data, size_t size, uint32_t dataBase, uint32_t dataEnd);
    // True, with the outcome in result, when it read the metadata of a
    // large file with its object table straight into m_Objects; false, with
    // nothing logged, when the whole-buffer read must do it.
    bool ReadMetadataAroundTable(uint64_t start, uint32_t length, uint32_t dataBase, uint32_t dataEnd,
                                 ParseResult* result);
    // False when the head ends early; AcceptMetadataHead then words it.
    bool DecodeMetadataHead(MetadataReader& reader, MetadataHead* head);
    ParseResult AcceptMetadataHead(const MetadataHead& head);
    // What follows the table: the engine version's check, the other files
    // and the user information.
    ParseResult ParseMetadataTail(MetadataReader& reader);
    ParseResult ReadObjectTable(MetadataReader& reader, bool bigIDs, uint32_t dataBase, uint32_t dataEnd);
    // Each entry's bytes inside the object data, made absolute; the entries
    // as the file gives them, their starts relative to the data base.
    ParseResult CheckObjectTable(uint32_t dataBase, uint32_t dataEnd);
    // No two objects with bytes share any (an object of no bytes shares
    // none), for a table whose starts do not ascend.
    ParseResult CheckObjectBytesApart();
    ParseResult ObjectsShareBytes(const ObjectInfo& before, const ObjectInfo& after);
    ParseResult TableCannotBeHeld(int32_t count);
    ParseResult ReadExternals(MetadataReader& reader);
    bool PassesEngineVersionCheck() const;
    const ObjectInfo* FindObject(int localID) const;
    void LogSizeMismatch(const Object& object, const ObjectInfo& info, size_t bytesRead) const;
    // Fills the object from its bytes; the position the transfer reached.
    size_t TransferObjectData(BinaryReadTransfer& transfer, Object& object, size_t start, size_t size,
                              bool* outOfBounds);
    // Unlocks what the shared transfer holds of the data source, before the source goes.
    void ReleaseSharedTransfer();

    uint32_t m_BaseOffset;
    MemLabelId m_MemLabel;
    // Left unfilled when it grows: a large file's table is read into it
    // (SerializedFileReadBench).
    dynamic_array<ObjectInfo> m_Objects{kMemSerialization};
    uint8_t m_Endianness;
    uint8_t m_IsLoadedFromMemory;
    uint8_t m_KeptLoaded;
    uint32_t m_Options;
    int32_t m_TargetPlatform;
    int32_t m_TypeTreeCount = 0; // as the metadata gives it
    SerializedFileHeader m_Header;
    std::string m_EngineVersion;
    BlockVector<FileIdentifier, 1024> m_Externals;
    CacheReaderBase* m_ReadFile;
    ResourceImage* m_ResourceImages[kResourceImageGroupCount];
    // Why the file was refused as corrupted.
    std::string m_Corruption;
    // Where FindObject looks first: the entry after the one it found last.
    mutable size_t m_NextLookup;
    // Every local ID is above the one before (MarkDestroyed keeps it so).
    bool m_AscendingTable;
    // Objects read one after another share one transfer, whose cursor keeps
    // the block it ended in locked: the next object in that block locks and
    // unlocks nothing (SerializedFileReadBench). Made on first use; a read
    // nested in another object's transfer takes a transfer of its own.
    BinaryReadTransfer* m_SharedTransfer;
    bool m_SharedTransferBusy;
};
