#pragma once
// Hands out allocated view IDs from numbered batches. The server owns the
// batch table and knows every batch's owner; a client knows only the batches
// it received and attributes every other ID to the server.

#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <vector>

class ViewIDBatchAllocator
{
public:
    ViewIDBatchAllocator() { Reset(50, 100, 0, -1); }

    // Empties the tables; nothing requested.
    void Reset(int batchSize, int minimumViewIDs, int serverPlayer, int ownPlayer);

    // Server: records the owner of the next batch and returns its number.
    int AssignBatch(int player);
    // Batch 0 starts at 1 so that 0 stays unassigned.
    void AddServerBatch(int batch);
    void AddReceivedBatch(int batch);
    // Batches to ask for so that stock plus outstanding requests reach the minimum.
    int BatchesNeeded() const;
    // The unassigned ID when nothing is in stock.
    NetworkViewID Allocate();
    // -1 for an allocated ID past the server's batch table.
    int FindOwner(const NetworkViewID& id) const;

    int GetBatchSize() const { return m_BatchSize; }
    int GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    void SetMinimumViewIDs(int minimum) { m_MinimumViewIDs = minimum; }
    int GetRequestedBatches() const { return m_RequestedBatches; }
    void AddRequestedBatches(int count) { m_RequestedBatches += count; }
    int GetOwnPlayer() const { return m_OwnPlayer; }
    int GetServerPlayer() const { return m_ServerPlayer; }
    // Batches assigned to players so far (server).
    int GetAssignedBatchCount() const { return int(m_BatchOwners.size()); }
    int CountBatchesOf(int player) const;
    // Numbers left in stock.
    int GetAvailableCount() const;

private:
    struct FreeRange
    {
        uint32_t next;
        uint32_t count;
    };

    void AddRange(uint32_t first, uint32_t count);

    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<FreeRange> m_FreeRanges;
    int m_BatchSize = 50;
    int m_MinimumViewIDs = 100;
    int m_RequestedBatches = 0;
    int m_OwnPlayer = -1;
    int m_ServerPlayer = 0;
};
