/*
 * Storage for graph searches: a fixed pool of nodes found by polygon reference, and a binary heap
 * that yields the open node with the lowest total. The pool chains nodes through 16-bit indices in
 * hash buckets, and the heap holds pointers into the pool. Clearing the pool therefore invalidates
 * what the heap holds, so both have to be cleared together before a new search.
 */
#include "External/Detour/Source/NavSearchNodes.h"

#include "External/Detour/Include/DetourAlloc.h"

#include <cstring>

// The edge number shares the bytes of position[0], so a node holds either an edge or a position.
// Copying the bytes keeps the integer exact, with no conversion to float.
int NavSearchNode::GetEdge() const
{
    int edge;
    std::memcpy(&edge, &position[0], sizeof(edge));
    return edge;
}

void NavSearchNode::SetEdge(int edge)
{
    std::memcpy(&position[0], &edge, sizeof(edge));
}

// Mixes high bits into low ones, because the bucket is taken from the low bits alone.
uint32_t HashNavReference(NavPolygonRef ref)
{
    uint32_t a = ref;
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

// bucketCount must be a power of two for the bucket mask to work, and capacity may not exceed
// 65535, so that no node gets the index 0xffff that ends a chain. Returns null if any allocation
// fails.
NavSearchNodePool* NavSearchNodePool::Create(int capacity, int bucketCount)
{
    NavSearchNodePool* pool = static_cast<NavSearchNodePool*>(NavAlloc(sizeof(NavSearchNodePool)));
    if (pool == nullptr)
        return nullptr;
    pool->m_Capacity = capacity;
    pool->m_BucketCount = bucketCount;
    pool->m_NodeCount = 0;
    pool->m_Nodes = static_cast<NavSearchNode*>(NavAlloc(sizeof(NavSearchNode) * size_t(capacity)));
    pool->m_Next = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(capacity)));
    pool->m_BucketHeads = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * size_t(bucketCount)));
    if (pool->m_Nodes == nullptr || pool->m_Next == nullptr || pool->m_BucketHeads == nullptr)
    {
        Destroy(pool);
        return nullptr;
    }
    std::memset(pool->m_Next, 0xff, sizeof(uint16_t) * size_t(capacity));
    pool->Clear();
    return pool;
}

void NavSearchNodePool::Destroy(NavSearchNodePool* pool)
{
    if (pool == nullptr)
        return;
    NavFree(pool->m_Nodes);
    NavFree(pool->m_Next);
    NavFree(pool->m_BucketHeads);
    NavFree(pool);
}

void NavSearchNodePool::Clear()
{
    // Filling with 0xff bytes makes each head 0xffff, the end-of-chain index. Nodes and m_Next can
    // keep old values, since Acquire rewrites them before they are reachable.
    std::memset(m_BucketHeads, 0xff, sizeof(uint16_t) * size_t(m_BucketCount));
    m_NodeCount = 0;
}

NavSearchNode* NavSearchNodePool::Find(NavPolygonRef ref) const
{
    // Masking stands in for a modulo: with 64 buckets, hash 200 goes to bucket 8.
    const uint32_t bucket = HashNavReference(ref) & uint32_t(m_BucketCount - 1);
    for (uint16_t i = m_BucketHeads[bucket]; i != kNavNullNodeIndex; i = m_Next[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    return nullptr;
}

// Returns the existing node for ref with its state untouched, or a new one with state 0, which is
// how callers spot a first visit. The position of a new node is not set. Null means the pool is
// full.
NavSearchNode* NavSearchNodePool::Acquire(NavPolygonRef ref)
{
    const uint32_t bucket = HashNavReference(ref) & uint32_t(m_BucketCount - 1);
    for (uint16_t i = m_BucketHeads[bucket]; i != kNavNullNodeIndex; i = m_Next[i])
        if (m_Nodes[i].ref == ref)
            return &m_Nodes[i];
    if (m_NodeCount >= m_Capacity)
        return nullptr;
    const uint16_t index = uint16_t(m_NodeCount++);
    NavSearchNode& node = m_Nodes[index];
    node.cost = 0;
    node.total = 0;
    node.parentAndState = 0;
    node.ref = ref;
    m_Next[index] = m_BucketHeads[bucket];
    m_BucketHeads[bucket] = index;
    return &node;
}

// Turns a chain that leads from last back to the start into one that leads from the start to last,
// and returns the start. Costs and totals stay as they were.
NavSearchNode* NavSearchNodePool::ReverseParentChain(NavSearchNode* last)
{
    NavSearchNode* previous = nullptr;
    NavSearchNode* node = last;
    while (node != nullptr)
    {
        // Read before SetParent overwrites the only link to the rest of the chain.
        NavSearchNode* next = NodeAt(node->GetParent());
        node->SetParent(IndexOf(previous));
        previous = node;
        node = next;
    }
    return previous;
}

NavSearchOpenList* NavSearchOpenList::Create(int capacity)
{
    NavSearchOpenList* list = static_cast<NavSearchOpenList*>(NavAlloc(sizeof(NavSearchOpenList)));
    if (list == nullptr)
        return nullptr;
    list->m_Capacity = capacity;
    list->m_Count = 0;
    list->m_Heap = static_cast<NavSearchNode**>(NavAlloc(sizeof(NavSearchNode*) * size_t(capacity + 1)));
    if (list->m_Heap == nullptr)
    {
        NavFree(list);
        return nullptr;
    }
    return list;
}

void NavSearchOpenList::Destroy(NavSearchOpenList* list)
{
    if (list == nullptr)
        return;
    NavFree(list->m_Heap);
    NavFree(list);
}

// Moves a gap up from index, pulling down parents with a larger total, and stores the node once at
// the end. Equal totals do not swap.
void NavSearchOpenList::SiftUp(int index, NavSearchNode* node)
{
    int parent = (index - 1) / 2;
    while (index > 0 && node->total < m_Heap[parent]->total)
    {
        m_Heap[index] = m_Heap[parent];
        index = parent;
        parent = (index - 1) / 2;
    }
    m_Heap[index] = node;
}

// Moves the gap down to a leaf, always pulling up the cheaper child, without comparing against
// node. The closing SiftUp then lifts node to its proper place.
void NavSearchOpenList::SiftDown(int index, NavSearchNode* node)
{
    int child = index * 2 + 1;
    while (child < m_Count)
    {
        if (child + 1 < m_Count && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[index] = m_Heap[child];
        index = child;
        child = index * 2 + 1;
    }
    SiftUp(index, node);
}

// The caller keeps the number of queued nodes within the capacity given to Create.
void NavSearchOpenList::Push(NavSearchNode* node)
{
    ++m_Count;
    SiftUp(m_Count - 1, node);
}

// Needs a non-empty list. The last entry is taken out and sifted in from the root to fill the gap.
NavSearchNode* NavSearchOpenList::Pop()
{
    NavSearchNode* top = m_Heap[0];
    --m_Count;
    if (m_Count > 0)
        SiftDown(0, m_Heap[m_Count]);
    return top;
}

// Call after lowering a node's total; it only moves nodes toward the front. The node is found by a
// linear scan, and nothing happens if it is not queued.
void NavSearchOpenList::Reposition(NavSearchNode* node)
{
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Heap[i] == node)
        {
            SiftUp(i, node);
            return;
        }
    }
}
