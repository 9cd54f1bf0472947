#pragma once
// Search nodes of the queries: a fixed pool found through a hash with 16-bit
// indices, and an array min-heap on the nodes' totals.

#include "External/Detour/Include/NavMeshStatus.h"

#include <cstdint>

const uint32_t kNavNodeOpen = 1;
const uint32_t kNavNodeClosed = 2;
const uint16_t kNavNullNodeIndex = 0xFFFF;

struct NavSearchNode
{
    float position[3]; // the edge searches keep the offering edge's index in position[0]
    float cost;
    float total;
    uint32_t parentAndState; // one-based parent index in the low 30 bits, state in the top 2
    NavPolygonRef ref;

    uint32_t GetParent() const { return parentAndState & 0x3fffffff; }
    void SetParent(uint32_t parent) { parentAndState = (parentAndState & 0xc0000000) | (parent & 0x3fffffff); }
    uint32_t GetState() const { return parentAndState >> 30; }
    void SetState(uint32_t state) { parentAndState = (parentAndState & 0x3fffffff) | (state << 30); }
    bool IsOpen() const { return GetState() & kNavNodeOpen; }
    bool IsClosed() const { return GetState() & kNavNodeClosed; }
    int GetEdge() const;
    void SetEdge(int edge);
};

uint32_t HashNavReference(NavPolygonRef ref);

class NavSearchNodePool
{
public:
    // capacity below 65535; bucketCount a power of two. Null when the memory
    // cannot be had.
    static NavSearchNodePool* Create(int capacity, int bucketCount);
    static void Destroy(NavSearchNodePool* pool);

    void Clear();
    // The node of ref, made when missing; null when the pool is full.
    NavSearchNode* Acquire(NavPolygonRef ref);
    NavSearchNode* Find(NavPolygonRef ref) const;
    // Position + 1; 0 for null.
    uint32_t IndexOf(const NavSearchNode* node) const { return node != nullptr ? uint32_t(node - m_Nodes) + 1 : 0; }
    NavSearchNode* NodeAt(uint32_t index) const { return index != 0 ? &m_Nodes[index - 1] : nullptr; }
    // Turns the parent chain ending at last around in place; returns its
    // first node, whose parent links now lead to last.
    NavSearchNode* ReverseParentChain(NavSearchNode* last);
    int GetCapacity() const { return m_Capacity; }
    int GetNodeCount() const { return m_NodeCount; }

private:
    NavSearchNode* m_Nodes;
    uint16_t* m_BucketHeads;
    uint16_t* m_Next;
    int32_t m_Capacity;
    int32_t m_BucketCount;
    int32_t m_NodeCount;
};

class NavSearchOpenList
{
public:
    static NavSearchOpenList* Create(int capacity);
    static void Destroy(NavSearchOpenList* list);

    void Clear() { m_Count = 0; }
    bool Empty() const { return m_Count == 0; }
    void Push(NavSearchNode* node);
    NavSearchNode* Pop();
    // After a node's total went down.
    void Reposition(NavSearchNode* node);
    int GetCapacity() const { return m_Capacity; }

private:
    void SiftUp(int index, NavSearchNode* node);
    void SiftDown(int index, NavSearchNode* node);

    NavSearchNode** m_Heap;
    int32_t m_Capacity;
    int32_t m_Count;
};
