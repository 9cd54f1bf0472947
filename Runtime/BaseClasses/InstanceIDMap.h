#pragma once
// Open-addressing map from instance ID to Object*: the one process-wide table
// that finds every live object. Power-of-two bucket count (at least 32), load
// kept under one half, triangular probing (offsets 1, 3, 6, 10, ...) over
// Robert Jenkins' 32-bit integer hash. Keys -1 (empty) and -2 (deleted) are
// markers and can never be instance IDs.
//
// Not locked: the owner (Object's instance-ID functions) takes the
// instance-ID lock around changes.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstddef>
#include <cstdint>

class Object;

class InstanceIDMap
{
public:
    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
        kMinimumBucketCount = 32,
    };

    struct Bucket
    {
        int key;
        Object* value;
    };

    // Bucket count: the smallest power of two >= 32 and >= bucketHint.
    explicit InstanceIDMap(size_t bucketHint);
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Robert Jenkins' 32-bit integer hash of the key taken as unsigned.
    static uint32_t Hash(int key)
    {
        uint32_t a = uint32_t(key);
        a = (a + 0x7ED55D16u) + (a << 12);
        a = (a ^ 0xC761C23Cu) ^ (a >> 19);
        a = (a + 0x165667B1u) + (a << 5);
        a = (a + 0xD3A2646Cu) ^ (a << 9);
        a = (a + 0xFD7046C5u) + (a << 3);
        a = (a ^ 0xB55A4F09u) ^ (a >> 16);
        return a;
    }

    Object* Find(int key) const
    {
        if (m_ElementCount == m_DeletedCount)
            return nullptr;
        const size_t at = Probe(key, nullptr);
        return at != kNotFound ? m_Buckets[at].value : nullptr;
    }
    // An existing key keeps its object; false then, and for the marker keys.
    bool Insert(int key, Object* value);
    // Makes room for count more entries at once, so that inserting them
    // rebuilds nothing, and keeps that room: until the next Reserve, a shrink
    // stops at the size this one needed. For a file's objects before they
    // are entered.
    void Reserve(size_t count);
    // Starts loading the key's first bucket into the cache, for an insert or
    // lookup of it a little later. Always inlined: GCC 12 takes an out-of-line
    // copy (a hash and a prefetch) for a function without effects and drops
    // every call to it, so no prefetch was ever made.
    __attribute__((always_inline)) void Prefetch(int key) const
    {
        __builtin_prefetch(&m_Buckets[Hash(key) & (m_BucketCount - 1)], 1);
    }
    // False when the key was absent.
    bool Erase(int key);

    size_t BucketCount() const { return m_BucketCount; }
    // Occupied buckets, deleted markers included.
    size_t ElementCount() const { return m_ElementCount; }
    size_t DeletedCount() const { return m_DeletedCount; }
    size_t Size() const { return m_ElementCount - m_DeletedCount; }

    // Bucket-order iteration over live entries.
    class const_iterator
    {
    public:
        const_iterator(const Bucket* at, const Bucket* end) : m_At(at), m_End(end) { SkipMarkers(); }
        const Bucket& operator*() const { return *m_At; }
        const Bucket* operator->() const { return m_At; }
        const_iterator& operator++()
        {
            ++m_At;
            SkipMarkers();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_At == other.m_At; }
        bool operator!=(const const_iterator& other) const { return m_At != other.m_At; }

    private:
        void SkipMarkers()
        {
            while (m_At != m_End && (m_At->key == kEmptyKey || m_At->key == kDeletedKey))
                ++m_At;
        }
        const Bucket* m_At;
        const Bucket* m_End;
    };
    const_iterator begin() const { return const_iterator(m_Buckets, m_Buckets + m_BucketCount); }
    const_iterator end() const { return const_iterator(m_Buckets + m_BucketCount, m_Buckets + m_BucketCount); }

private:
    typedef STLAllocator<Bucket, kMemSTL> BucketAllocator;

    // Index of the key, or kNotFound with insertAt set to where it would go.
    // Inline: every reference resolution runs it.
    static const size_t kNotFound = ~size_t(0);
    size_t Probe(int key, size_t* insertAt) const
    {
        const size_t mask = m_BucketCount - 1;
        size_t i = Hash(key) & mask;
        size_t probes = 0;
        size_t firstDeleted = kNotFound;
        for (;;)
        {
            const int bucketKey = m_Buckets[i].key;
            if (bucketKey == key)
                return i;
            if (bucketKey == kEmptyKey)
            {
                if (insertAt != nullptr)
                    *insertAt = firstDeleted != kNotFound ? firstDeleted : i;
                return kNotFound;
            }
            if (bucketKey == kDeletedKey && m_DeletedCount != 0 && firstDeleted == kNotFound)
                firstDeleted = i;
            ++probes;
            i = (i + probes) & mask;
        }
    }
    void ResizeForInsert(size_t count, size_t minimumBuckets);
    void ShrinkIfSparse();
    void Rebuild(size_t bucketCount);
    void RebuildInPlace();
    void AllocateEmpty(size_t bucketCount);
    // Every bucket of the current array empty; counts and thresholds for it.
    void FillEmpty(size_t bucketCount);
    static size_t SmallestBucketCount(size_t minimumBuckets, size_t elements);

    Bucket* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_ElementCount = 0;
    size_t m_DeletedCount = 0;
    size_t m_EnlargeThreshold = 0;
    size_t m_ShrinkThreshold = 0;
    // The smallest bucket count a shrink may leave (the last Reserve's).
    size_t m_ShrinkFloor = 0;
    bool m_ConsiderShrink = false;
};
