/*
 * Keeps a stock of free view ID numbers and maps a number back to the player whose batch it lies
 * in. Batch n covers batchSize consecutive numbers from n * batchSize, so ownership is found by
 * division and no table per ID is needed. Added batches become free ranges, which Allocate uses up
 * from the front. Changing the batch size through Reset therefore has to go with emptying the
 * tables.
 */
#include "Runtime/Network/ViewIDBatchAllocator.h"

#include <algorithm>

void ViewIDBatchAllocator::Reset(int batchSize, int minimumViewIDs, int serverPlayer, int ownPlayer)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_BatchSize = batchSize;
    m_MinimumViewIDs = minimumViewIDs;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_RequestedBatches = 0;
}

int ViewIDBatchAllocator::AssignBatch(int player)
{
    // The position in the vector is the batch number, so entries must not be removed or reordered.
    m_BatchOwners.push_back(player);
    return int(m_BatchOwners.size()) - 1;
}

void ViewIDBatchAllocator::AddRange(uint32_t first, uint32_t count)
{
    // Allocate relies on stored ranges being non-empty: a count of 0 would wrap when decremented.
    // Batch 0 with a batch size of 1 is a case that yields none.
    if (count != 0)
        m_FreeRanges.push_back(FreeRange { first, count });
}

void ViewIDBatchAllocator::AddServerBatch(int batch)
{
    // With a batch size of 50, batch 0 gives 1 to 49 and batch 2 gives 100 to 149.
    if (batch == 0)
        AddRange(1, uint32_t(m_BatchSize - 1));
    else
        AddRange(uint32_t(batch) * uint32_t(m_BatchSize), uint32_t(m_BatchSize));
}

void ViewIDBatchAllocator::AddReceivedBatch(int batch)
{
    m_OwnBatches.push_back(uint32_t(batch));
    AddRange(uint32_t(batch) * uint32_t(m_BatchSize), uint32_t(m_BatchSize));
}

int ViewIDBatchAllocator::GetAvailableCount() const
{
    int total = 0;
    for (const FreeRange& range : m_FreeRanges)
        total += int(range.count);
    return total;
}

int ViewIDBatchAllocator::BatchesNeeded() const
{
    int total = GetAvailableCount() + m_BatchSize * m_RequestedBatches;
    // Division rounded up. With a minimum of 100 and a batch size of 50, a total of 49 gives 50 /
    // 50 + 1 = 2 batches, and a total of 50 gives 49 / 50 + 1 = 1.
    if (total < m_MinimumViewIDs)
        return (m_MinimumViewIDs - total - 1) / m_BatchSize + 1;
    return 0;
}

NetworkViewID ViewIDBatchAllocator::Allocate()
{
    if (m_FreeRanges.empty())
        return NetworkViewID::Unassigned();
    FreeRange& range = m_FreeRanges.front();
    // The ID is taken before the erase below, which invalidates the range reference.
    NetworkViewID id = NetworkViewID::Allocated(range.next);
    ++range.next;
    if (--range.count == 0)
        m_FreeRanges.erase(m_FreeRanges.begin());
    return id;
}

int ViewIDBatchAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.IsSceneID())
        return m_ServerPlayer;
    // With a batch size of 50, number 120 lies in batch 2.
    uint32_t batch = id.GetIDNumber() / uint32_t(m_BatchSize);
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    bool own = std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end();
    return own ? m_OwnPlayer : m_ServerPlayer;
}

int ViewIDBatchAllocator::CountBatchesOf(int player) const
{
    return int(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), player));
}
