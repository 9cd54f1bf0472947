/*
 * Gives each file and path pair met in a read an instance ID and turns that ID back on writing.
 * Handed-out IDs are positive and even, and bound objects have maps of their own.
 */
#include "PersistentIDTable.h"

#include <cstddef>

PersistentIDTable::PersistentIDTable() : m_Previous(GetPersistentIDConverter())
{
    // The converter in place before is kept and put back by the destructor, so nested tables must
    // end in reverse order.
    SetPersistentIDConverter(this);
}

PersistentIDTable::~PersistentIDTable()
{
    SetPersistentIDConverter(m_Previous);
}

int PersistentIDTable::FileAndPathIDToInstanceID(int fileID, int pathID)
{
    if (fileID == 0 && pathID == 0)
        return 0;
    FileAndPathID key(fileID, pathID);
    auto found = m_InstanceIDs.find(key);
    if (found != m_InstanceIDs.end())
        return found->second;
    m_Pairs.push_back(key);
    // The size is taken after the push: the first pair gets 2, the second 4.
    int instanceID = int(m_Pairs.size()) * 2;
    m_InstanceIDs.emplace(key, instanceID);
    return instanceID;
}

void PersistentIDTable::InstanceIDToFileAndPathID(int instanceID, int* fileID, int* pathID)
{
    *fileID = 0;
    *pathID = 0;
    auto bound = m_BoundPairs.find(instanceID);
    if (bound != m_BoundPairs.end())
    {
        *fileID = bound->second.first;
        *pathID = bound->second.second;
        return;
    }
    if (instanceID <= 0 || instanceID % 2 != 0 || size_t(instanceID / 2) > m_Pairs.size())
        return;
    // ID 4 leads to index 1; the checks above keep out odd, negative and too large IDs.
    const FileAndPathID& pair = m_Pairs[size_t(instanceID / 2) - 1];
    *fileID = pair.first;
    *pathID = pair.second;
}

void PersistentIDTable::Reserve(size_t pairs)
{
    m_InstanceIDs.reserve(pairs);
    m_Pairs.reserve(pairs);
}

void PersistentIDTable::Bind(int fileID, int pathID, int instanceID)
{
    const FileAndPathID key(fileID, pathID);
    // Replaces an ID the pair already has; that older ID still converts back through m_Pairs.
    m_InstanceIDs[key] = instanceID;
    m_BoundPairs[instanceID] = key;
}
