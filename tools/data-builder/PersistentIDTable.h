#pragma once
// The data tools' stand-in for the persistent manager's pointer conversion,
// for one serialized file at a time: each distinct (m_FileID, m_PathID) that
// a read meets gets an instance ID of its own, and a write turns that ID
// back into the same pair. (0, 0) and instance ID 0 stay null. A pair can
// also be bound to an object the tool keeps alive (a script asset), so that
// reads find that object. Installed for its lifetime; main thread only.

#include "Runtime/SerializeTransfer/PersistentIDConversion.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class PersistentIDTable : public PersistentIDConverter
{
public:
    PersistentIDTable();
    ~PersistentIDTable() override;
    PersistentIDTable(const PersistentIDTable&) = delete;
    PersistentIDTable& operator=(const PersistentIDTable&) = delete;

    int FileAndPathIDToInstanceID(int fileID, int pathID) override;
    // IDs the table did not hand out give (0, 0).
    void InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID) override;

    // The pair stands for the live object of instanceID (a runtime ID, so
    // below 0, never one the table hands out).
    void Bind(int fileID, int pathID, int instanceID);
    // Room for that many pairs without rehashing: a file's objects each
    // name at least themselves.
    void Reserve(size_t pairs);

private:
    typedef std::pair<int, int> FileAndPathID;
    struct PairHash
    {
        size_t operator()(const FileAndPathID& pair) const
        {
            return std::hash<uint64_t>()((uint64_t(uint32_t(pair.first)) << 32) | uint32_t(pair.second));
        }
    };

    // A file of many objects asks for each of them.
    std::unordered_map<FileAndPathID, int, PairHash> m_InstanceIDs;
    std::vector<FileAndPathID> m_Pairs; // instance ID 2 * (i + 1)
    std::unordered_map<int, FileAndPathID> m_BoundPairs;
    PersistentIDConverter* m_Previous;
};
