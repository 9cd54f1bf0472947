#include "Runtime/BaseClasses/InstanceIDMap.h"

#include "Runtime/Core/Allocator/HugePages.h"

InstanceIDMap::InstanceIDMap(size_t bucketHint)
{
    size_t count = kMinimumBucketCount;
    while (count < bucketHint)
        count *= 2;
    AllocateEmpty(count);
}

InstanceIDMap::~InstanceIDMap()
{
    BucketAllocator().deallocate(m_Buckets, m_BucketCount);
}

bool InstanceIDMap::Insert(int key, Object* value)
{
    if (key == kEmptyKey || key == kDeletedKey)
        return false;
    // What ResizeForInsert returns on at once, without the call: most
    // inserts change nothing but the one bucket.
    if (m_ConsiderShrink || m_ElementCount + 1 > m_EnlargeThreshold)
        ResizeForInsert(1, 0);
    size_t insertAt = kNotFound;
    if (Probe(key, &insertAt) != kNotFound)
        return false;
    if (m_Buckets[insertAt].key == kDeletedKey)
        --m_DeletedCount;
    else
        ++m_ElementCount;
    m_Buckets[insertAt].key = key;
    m_Buckets[insertAt].value = value;
    return true;
}

bool InstanceIDMap::Erase(int key)
{
    if (m_ElementCount == m_DeletedCount || key == kEmptyKey || key == kDeletedKey)
        return false;
    const size_t at = Probe(key, nullptr);
    if (at == kNotFound)
        return false;
    m_Buckets[at].key = kDeletedKey;
    m_Buckets[at].value = nullptr;
    ++m_DeletedCount;
    m_ConsiderShrink = true;
    return true;
}

void InstanceIDMap::Reserve(size_t count)
{
    const size_t needed = SmallestBucketCount(0, Size() + count);
    m_ShrinkFloor = needed;
    // A table left larger by an earlier, bigger load may shrink now.
    ShrinkIfSparse();
    // Room for the count new entries on top of every occupied bucket, as the
    // inserts will check it.
    if (m_ElementCount + count > m_EnlargeThreshold || m_BucketCount < needed)
        Rebuild(needed > m_BucketCount ? needed : m_BucketCount);
}

size_t InstanceIDMap::SmallestBucketCount(size_t minimumBuckets, size_t elements)
{
    size_t count = kMinimumBucketCount;
    while (count < minimumBuckets || double(elements) >= double(count) * 0.5)
        count *= 2;
    return count;
}

void InstanceIDMap::ResizeForInsert(size_t count, size_t minimumBuckets)
{
    if (m_ConsiderShrink)
        ShrinkIfSparse();
    if (m_BucketCount > minimumBuckets && m_ElementCount + count <= m_EnlargeThreshold)
        return;
    const size_t needed = SmallestBucketCount(minimumBuckets, m_ElementCount + count);
    if (m_BucketCount >= needed)
        return;
    Rebuild(SmallestBucketCount(minimumBuckets, m_ElementCount - m_DeletedCount + count));
}

void InstanceIDMap::ShrinkIfSparse()
{
    const size_t live = m_ElementCount - m_DeletedCount;
    if (live < m_ShrinkThreshold && m_BucketCount > kMinimumBucketCount && m_BucketCount > m_ShrinkFloor)
    {
        size_t size = m_BucketCount / 2;
        while (size > kMinimumBucketCount && size > m_ShrinkFloor && double(live) < double(size) * 0.2)
            size /= 2;
        Rebuild(size);
    }
    m_ConsiderShrink = false;
}

void InstanceIDMap::AllocateEmpty(size_t bucketCount)
{
    m_Buckets = BucketAllocator().allocate(bucketCount);
    // A large table is probed at random: with 4 KB pages nearly every probe
    // of a load missed the TLB as well as the cache (SerializedFileReadBench).
    // Before the fill, so that its first touch brings huge pages in.
    AdviseHugePages(m_Buckets, bucketCount * sizeof(Bucket));
    FillEmpty(bucketCount);
}

void InstanceIDMap::FillEmpty(size_t bucketCount)
{
    for (size_t i = 0; i < bucketCount; ++i)
    {
        m_Buckets[i].key = kEmptyKey;
        m_Buckets[i].value = nullptr;
    }
    m_BucketCount = bucketCount;
    m_ElementCount = 0;
    m_DeletedCount = 0;
    m_EnlargeThreshold = size_t(double(bucketCount) * 0.5);
    m_ShrinkThreshold = size_t(double(bucketCount) * 0.2);
}

void InstanceIDMap::Rebuild(size_t bucketCount)
{
    Bucket* const oldBuckets = m_Buckets;
    const size_t oldCount = m_BucketCount;
    const size_t live = m_ElementCount - m_DeletedCount;
    // The live entries must stay under half of the new buckets.
    const size_t newCount = SmallestBucketCount(bucketCount, live);
    if (newCount == oldCount)
    {
        RebuildInPlace();
        return;
    }
    AllocateEmpty(newCount);
    for (size_t i = 0; i < oldCount; ++i)
    {
        const Bucket& bucket = oldBuckets[i];
        if (bucket.key == kEmptyKey || bucket.key == kDeletedKey)
            continue;
        size_t insertAt = kNotFound;
        Probe(bucket.key, &insertAt);
        m_Buckets[insertAt] = bucket;
        ++m_ElementCount;
    }
    BucketAllocator().deallocate(oldBuckets, oldCount);
}

// The same layout as a rebuild into a fresh array of this size, without a
// second large array: the live entries wait in a small one meanwhile, so a
// table that keeps its size after mass destruction (Reserve's floor) is not
// allocated and faulted in again.
void InstanceIDMap::RebuildInPlace()
{
    vector_labeled<Bucket> live;
    live.reserve(m_ElementCount - m_DeletedCount);
    for (size_t i = 0; i < m_BucketCount; ++i)
        if (m_Buckets[i].key != kEmptyKey && m_Buckets[i].key != kDeletedKey)
            live.push_back(m_Buckets[i]);
    FillEmpty(m_BucketCount);
    for (const Bucket& bucket : live)
    {
        size_t insertAt = kNotFound;
        Probe(bucket.key, &insertAt);
        m_Buckets[insertAt] = bucket;
        ++m_ElementCount;
    }
}
