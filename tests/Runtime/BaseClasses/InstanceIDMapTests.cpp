/*
 * Tests a hash table that maps int instance IDs to object pointers. Keys are probed from a start
 * bucket, the array length is a power of two, and erasing leaves a marker in place of the entry.
 * An insert that would fill more than half of the buckets grows the array, and the bucket counts
 * expected below follow from that. Shrinking also waits for a later insert, because Erase alone
 * leaves the array as it is.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{
// Stand-ins for object pointers; the map never dereferences its values.
Object* Fake(int n)
{
    // The added 16 keeps Fake(0) from being null, which Find returns for a missing key: Fake(0) is
    // 16, Fake(1) is 32.
    return reinterpret_cast<Object*>(uintptr_t(n) * 16 + 16);
}

TEST(InstanceIDMap, HashIsJenkinsThirtyTwoBitIntegerHash)
{
    struct Case
    {
        int key;
        uint32_t hash;
    };
    for (const Case& c : {Case{0, 0x6b4ed927u}, Case{1, 0xb48681b6u}, Case{-12, 0x8a5e3b9bu}, Case{10002, 0x3ebe7d8bu},
                          Case{0x7fffffff, 0xeb5744b1u}})
        EXPECT_EQ(c.hash, InstanceIDMap::Hash(c.key)) << c.key;
}

TEST(InstanceIDMap, BucketCountIsAPowerOfTwoOfAtLeast32)
{
    // The argument counts buckets and is rounded up: 0 gives the minimum of 32, 33 the next power
    // of two, 64, and 131072 is one already.
    EXPECT_EQ(32u, InstanceIDMap(0).BucketCount());
    EXPECT_EQ(64u, InstanceIDMap(33).BucketCount());
    EXPECT_EQ(131072u, InstanceIDMap(131072).BucketCount());
}

TEST(InstanceIDMap, InsertFindAndKeepFirstOnDuplicate)
{
    InstanceIDMap map(0);
    EXPECT_EQ(nullptr, map.Find(-12));
    EXPECT_TRUE(map.Insert(-12, Fake(1)));
    EXPECT_TRUE(map.Insert(2, Fake(2)));
    EXPECT_FALSE(map.Insert(-12, Fake(3)));
    EXPECT_EQ(Fake(1), map.Find(-12));
    EXPECT_EQ(Fake(2), map.Find(2));
    EXPECT_EQ(nullptr, map.Find(4));
    EXPECT_EQ(2u, map.Size());
    EXPECT_FALSE(map.Erase(4));
}

TEST(InstanceIDMap, SeventeenthElementGrowsThirtyTwoBucketsToSixtyFour)
{
    InstanceIDMap map(0);
    for (int i = 1; i <= 16; ++i)
        map.Insert(i * 2, Fake(i));
    EXPECT_EQ(32u, map.BucketCount());
    // Sixteen entries fill exactly half of 32 buckets; this one passes the half. Growth moves
    // entries, so the loop looks all of them up again.
    map.Insert(34, Fake(17));
    EXPECT_EQ(64u, map.BucketCount());
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(Fake(i), map.Find(i * 2));
}

TEST(InstanceIDMap, ErasedBucketIsReusedByTheNextInsert)
{
    InstanceIDMap map(0);
    for (int i = 1; i <= 10; ++i)
        map.Insert(-10 - 2 * i, Fake(i));
    EXPECT_TRUE(map.Erase(-20));
    EXPECT_EQ(1u, map.DeletedCount());
    // ElementCount includes markers: 9 live entries and 1 deleted make 10. The insert below takes
    // over the marker, so the total stays 10 while DeletedCount drops to 0.
    EXPECT_EQ(10u, map.ElementCount());
    EXPECT_EQ(nullptr, map.Find(-20));

    EXPECT_TRUE(map.Insert(-20, Fake(99)));
    EXPECT_EQ(0u, map.DeletedCount());
    EXPECT_EQ(10u, map.ElementCount());
    EXPECT_EQ(Fake(99), map.Find(-20));
}

TEST(InstanceIDMap, KeysBehindADeletedBucketStayReachable)
{
    // Keys that share a start bucket form one probe chain; erasing the first
    // must not cut off the rest.
    InstanceIDMap map(0);
    std::vector<int> chain;
    // Masking with 31 gives the start bucket in a table of 32. The loop collects key 2 itself and
    // the next three even keys that start there; four entries are too few to grow the table, so
    // the mask stays right.
    const uint32_t start = InstanceIDMap::Hash(2) & 31;
    for (int key = 2; chain.size() < 4; key += 2)
        if ((InstanceIDMap::Hash(key) & 31) == start)
            chain.push_back(key);
    for (size_t i = 0; i < chain.size(); ++i)
        map.Insert(chain[i], Fake(int(i)));
    map.Erase(chain[0]);
    for (size_t i = 1; i < chain.size(); ++i)
        EXPECT_EQ(Fake(int(i)), map.Find(chain[i]));
}

TEST(InstanceIDMap, NextInsertAfterMassEraseShrinksButNeverBelow32)
{
    struct Case
    {
        int erased; // of 1000 entries in 2048 buckets
        size_t bucketsAfterInsert;
    };
    // Erasing 900 leaves 100, and with the new key 101 entries need 256 buckets, as 128 would be
    // more than half full. Erasing 990 ends with 11 entries, which fit in 32.
    for (const Case& c : {Case{500, 2048}, Case{900, 256}, Case{990, 32}, Case{1000, 32}})
    {
        SCOPED_TRACE(c.erased);
        InstanceIDMap map(0);
        for (int i = 1; i <= 1000; ++i)
            map.Insert(i * 2, Fake(i));
        ASSERT_EQ(2048u, map.BucketCount());
        for (int i = 1; i <= c.erased; ++i)
            map.Erase(i * 2);
        EXPECT_EQ(2048u, map.BucketCount()); // erasing alone moves nothing
        map.Insert(5000, Fake(5000));
        EXPECT_EQ(c.bucketsAfterInsert, map.BucketCount());
        EXPECT_EQ(size_t(1000 - c.erased + 1), map.Size());
        for (int i = c.erased + 1; i <= 1000; ++i)
            ASSERT_EQ(Fake(i), map.Find(i * 2));
        EXPECT_EQ(Fake(5000), map.Find(5000));
    }
}

TEST(InstanceIDMap, AReservedTableTakesItsEntriesWithoutGrowingAndEndsWhereGrowthWould)
{
    for (int count : {1, 16, 17, 1000, 70000})
    {
        SCOPED_TRACE(count);
        InstanceIDMap grown(0);
        InstanceIDMap reserved(0);
        reserved.Insert(-12, Fake(0));
        grown.Insert(-12, Fake(0));
        // Room is asked for in addition to the entry already there. For count 16 that makes 17
        // entries, so 64 buckets are needed; 32 would have to grow during the loop.
        reserved.Reserve(size_t(count));
        const size_t buckets = reserved.BucketCount();
        for (int i = 1; i <= count; ++i)
        {
            grown.Insert(i * 2, Fake(i));
            reserved.Insert(i * 2, Fake(i));
            ASSERT_EQ(buckets, reserved.BucketCount()) << "entry " << i;
        }
        EXPECT_EQ(grown.BucketCount(), reserved.BucketCount());
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(Fake(i), reserved.Find(i * 2));
    }
}

TEST(InstanceIDMap, AfterAReserveShrinksStopAtItsSizeUntilTheNextReserve)
{
    InstanceIDMap map(0);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // The room of the last load is there; the markers its destruction
        // left are cleared without a new array.
        map.Reserve(1000);
        EXPECT_EQ(2048u, map.BucketCount());
        EXPECT_EQ(0u, map.DeletedCount());
        for (int i = 1; i <= 1000; ++i)
            map.Insert(i * 2, Fake(i));
        for (int i = 1; i <= 1000; ++i)
            map.Erase(i * 2);
        map.Insert(5000, Fake(5000));
        EXPECT_EQ(2048u, map.BucketCount()) << "no shrink below what the load needed";
        EXPECT_EQ(1u, map.Size());
        EXPECT_EQ(Fake(5000), map.Find(5000));
        map.Erase(5000);
    }
    // A smaller load lowers the floor; the shrink then goes as far as ever.
    map.Reserve(10);
    map.Insert(2, Fake(1));
    map.Insert(4, Fake(2));
    EXPECT_EQ(32u, map.BucketCount());
    EXPECT_EQ(Fake(1), map.Find(2));
    EXPECT_EQ(Fake(2), map.Find(4));
}

TEST(InstanceIDMap, IterationYieldsEveryLiveEntryAndNoMarker)
{
    InstanceIDMap map(0);
    std::map<int, Object*> expected;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
    {
        // Keys run from -12 down to -2010, so repeats can occur. Insert keeps the first value of a
        // repeat, hence expected changes only when it succeeds.
        const int key = -12 - 2 * int(random() % 1000);
        if (map.Insert(key, Fake(i)))
            expected[key] = Fake(i);
        if (i % 3 == 0)
        {
            map.Erase(key);
            expected.erase(key);
        }
    }
    std::map<int, Object*> seen;
    for (const InstanceIDMap::Bucket& bucket : map)
    {
        EXPECT_NE(int(InstanceIDMap::kEmptyKey), bucket.key);
        EXPECT_NE(int(InstanceIDMap::kDeletedKey), bucket.key);
        seen[bucket.key] = bucket.value;
    }
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(expected.size(), map.Size());
}
} // namespace
