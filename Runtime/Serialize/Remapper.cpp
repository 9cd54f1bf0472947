/*
 * Hands out instance IDs for pairs of stream index and local ID and answers the way back, through
 * two maps that mirror each other: a change to one is matched in the other. While a preallocated
 * range is set, its stream bypasses both maps and IDs are computed by arithmetic instead. Removing
 * a stream relies on the key order, which keeps the entries of one stream next to each other.
 */
#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <climits>
#include <cstdint>

// Both maps allocate from m_Pool, so it is declared before them: it is built first and destroyed
// last.
Remapper::Remapper()
    : m_Pool("Remapper pool", kPoolChunkSize, kMemSerialization)
    , m_IDByFileAndLocalID(std::less<SerializedFileIndexAndLocalID>(),
                           IDByFileAndLocalID::allocator_type(m_Pool))
    , m_FileAndLocalIDByID(std::less<int>(), FileAndLocalIDByID::allocator_type(m_Pool))
    , m_HighestMappedInstanceID(0)
    , m_PreallocStart(0)
    , m_PreallocEnd(0)
    , m_PreallocStream(-1)
{
}

int Remapper::GetOrCreateInstanceID(int serializedFileIndex, int localIdentifierInFile)
{
    if (serializedFileIndex == -1)
        return 0;
    // With a start of 1000, local ID 5 becomes 1010, and Lookup turns it back with (1010 - 1000) /
    // 2.
    if (serializedFileIndex == m_PreallocStream)
    {
        // A reference read from the file may name any local ID: one whose ID
        // would not be a positive 32-bit number is a null reference.
        const int64_t instanceID = int64_t(m_PreallocStart) + 2 * int64_t(localIdentifierInFile);
        return instanceID > 0 && instanceID <= INT_MAX ? int(instanceID) : 0;
    }

    const SerializedFileIndexAndLocalID key = {serializedFileIndex, localIdentifierInFile};
    // On a miss, lower_bound leaves the position where the key belongs, which serves as the hint
    // for the insertion below.
    IDByFileAndLocalID::iterator found = m_IDByFileAndLocalID.lower_bound(key);
    if (found != m_IDByFileAndLocalID.end() && !(key < found->first))
        return found->second;

    // Steps of two keep the parity of the starting value, so an even start gives even IDs.
    m_HighestMappedInstanceID += 2;
    const int instanceID = m_HighestMappedInstanceID;
    m_IDByFileAndLocalID.emplace_hint(found, key, instanceID);
    // IDs only grow: the new one goes at the end.
    m_FileAndLocalIDByID.emplace_hint(m_FileAndLocalIDByID.end(), instanceID, key);
    return instanceID;
}

bool Remapper::Lookup(int instanceID, int* serializedFileIndex, int* localIdentifierInFile) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        *serializedFileIndex = m_PreallocStream;
        *localIdentifierInFile = (instanceID - m_PreallocStart) / 2;
        return true;
    }
    FileAndLocalIDByID::const_iterator found = m_FileAndLocalIDByID.find(instanceID);
    if (found == m_FileAndLocalIDByID.end())
    {
        *serializedFileIndex = -1;
        *localIdentifierInFile = 0;
        return false;
    }
    *serializedFileIndex = found->second.serializedFileIndex;
    *localIdentifierInFile = found->second.localIdentifierInFile;
    return true;
}

bool Remapper::IsMapped(int instanceID) const
{
    return IsInPreallocatedRange(instanceID) || m_FileAndLocalIDByID.count(instanceID) != 0;
}

void Remapper::Remove(int instanceID)
{
    FileAndLocalIDByID::iterator found = m_FileAndLocalIDByID.find(instanceID);
    if (found == m_FileAndLocalIDByID.end())
        return;
    // The key passed here lives in the node that found points to, so that node is erased second.
    // An ID of the preallocated range is in neither map and has already returned above.
    m_IDByFileAndLocalID.erase(found->second);
    m_FileAndLocalIDByID.erase(found);
}

void Remapper::RemoveStream(int serializedFileIndex, vector_labeled<int, kMemSerialization>& removed)
{
    // Keys sort by stream first, so the two extreme local IDs enclose every entry of the stream.
    const SerializedFileIndexAndLocalID first = {serializedFileIndex, INT_MIN};
    const SerializedFileIndexAndLocalID last = {serializedFileIndex, INT_MAX};
    IDByFileAndLocalID::iterator begin = m_IDByFileAndLocalID.lower_bound(first);
    IDByFileAndLocalID::iterator end = m_IDByFileAndLocalID.upper_bound(last);
    for (IDByFileAndLocalID::iterator i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != serializedFileIndex)
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        // The reverse entries go one by one while the iterator is still valid; the range itself is
        // erased in one call after the loop.
        m_FileAndLocalIDByID.erase(i->second);
        removed.push_back(i->second);
    }
    m_IDByFileAndLocalID.erase(begin, end);
}

void Remapper::CollectStream(int serializedFileIndex, set_labeled<int>& instanceIDs) const
{
    const SerializedFileIndexAndLocalID first = {serializedFileIndex, INT_MIN};
    const SerializedFileIndexAndLocalID last = {serializedFileIndex, INT_MAX};
    IDByFileAndLocalID::const_iterator end = m_IDByFileAndLocalID.upper_bound(last);
    // One lock spans the whole loop, because the lookup inside takes none itself.
    Object::LockInstanceIDMap();
    for (IDByFileAndLocalID::const_iterator i = m_IDByFileAndLocalID.lower_bound(first); i != end; ++i)
        if (Object::FindByInstanceIDNoLock(i->second) != nullptr)
            instanceIDs.insert(i->second);
    Object::UnlockInstanceIDMap();
}

void Remapper::SetPreallocatedRange(int serializedFileIndex, int start, int end)
{
    // IsInPreallocatedRange counts the end as part of the range.
    m_PreallocStream = serializedFileIndex;
    m_PreallocStart = start;
    m_PreallocEnd = end;
}

void Remapper::ClearPreallocatedRange()
{
    m_PreallocStream = -1;
    m_PreallocStart = 0;
    m_PreallocEnd = 0;
}
