#pragma once
// Which instance ID stands for which (stream index, local ID) and back.
// File-backed instance IDs are handed out positive and even, counting up
// from highestMappedInstanceID. A preallocated range covers one stream while
// a whole file is loaded with IDs fixed in advance: there the ID of local ID
// L is preallocStart + 2 * L and neither map holds it.
//
// Owned by the persistent manager; every call runs under its main mutex.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/SerializeTransfer/PoolNodeAllocator.h"

#include <functional>
#include <map>
#include <utility>

struct SerializedFileIndexAndLocalID
{
    int serializedFileIndex;
    int localIdentifierInFile;

    bool operator<(const SerializedFileIndexAndLocalID& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifierInFile < other.localIdentifierInFile;
    }
};

class Remapper
{
public:
    // Node blocks of both maps come from one pool of 16384-byte chunks.
    static const int kPoolChunkSize = 16384;

    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for stream -1.
    int GetOrCreateInstanceID(int serializedFileIndex, int localIdentifierInFile);
    // False, with stream -1 and local ID 0, for an ID of no file.
    bool Lookup(int instanceID, int* serializedFileIndex, int* localIdentifierInFile) const;
    bool IsMapped(int instanceID) const;
    void Remove(int instanceID);
    // Forgets every ID of the stream and appends them to removed.
    void RemoveStream(int serializedFileIndex, vector_labeled<int, kMemSerialization>& removed);
    // Adds the IDs of the stream whose objects are live.
    void CollectStream(int serializedFileIndex, set_labeled<int>& instanceIDs) const;

    int GetHighestMappedInstanceID() const { return m_HighestMappedInstanceID; }
    void SetHighestMappedInstanceID(int instanceID) { m_HighestMappedInstanceID = instanceID; }

    void SetPreallocatedRange(int serializedFileIndex, int start, int end);
    void ClearPreallocatedRange();
    int GetPreallocatedStream() const { return m_PreallocStream; }
    bool IsInPreallocatedRange(int instanceID) const
    {
        return m_PreallocStream != -1 && instanceID >= m_PreallocStart && instanceID <= m_PreallocEnd;
    }

    size_t GetMappedCount() const { return m_FileAndLocalIDByID.size(); }

private:
    typedef std::map<SerializedFileIndexAndLocalID, int, std::less<SerializedFileIndexAndLocalID>,
                     PoolNodeAllocator<std::pair<const SerializedFileIndexAndLocalID, int>>>
        IDByFileAndLocalID;
    typedef std::map<int, SerializedFileIndexAndLocalID, std::less<int>,
                     PoolNodeAllocator<std::pair<const int, SerializedFileIndexAndLocalID>>>
        FileAndLocalIDByID;

    NodePool m_Pool;
    IDByFileAndLocalID m_IDByFileAndLocalID;
    FileAndLocalIDByID m_FileAndLocalIDByID;
    int m_HighestMappedInstanceID;
    int m_PreallocStart;
    int m_PreallocEnd;
    int m_PreallocStream;
};
