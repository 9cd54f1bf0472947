// Our occlusion kit: data written by the writer loads back as written, every
// malformed layout is refused, the query walks through open portals only,
// and the occlusion buffer hides boxes behind what the query found visible.

#include "Platform/occlusionkit/OcclusionKit.h"
#include "Platform/occlusionkit/OcclusionKitFormat.h"
#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
// Checks the occlusion kit from written bytes to the question whether a box can be seen. Write
// turns a description, usually the two-room level, into bytes, and Loaded turns bytes into data
// and a query that it owns. Loaded::Run then fills the result list and the buffer in one pass, and
// BoxVisible asks that buffer afterwards, so its answers belong to the latest run. Portals are
// opened and closed through a bit table that the test keeps and the query reads at each run.
std::vector<uint8_t> Write(const OcclusionDataDescription& description)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(OcclusionWriteData(description, bytes));
    return bytes;
}

// Fixes y at 0, the middle of the level and the height of the door's axis, so with x 0 and z below
// 20 the door is straight ahead.
OcclusionCamera LookingAlongZ(float x, float z)
{
    return OcclusionCameraAlongZ(x, 0, z);
}

// Callers pass temporaries, so the loaded data must not depend on the given bytes once the
// constructor is done. Both pointers are freed in the destructor: use one object for each load and
// do not copy it.
struct Loaded
{
    explicit Loaded(const std::vector<uint8_t>& bytes) : data(OcclusionLoadData(bytes.data(), bytes.size()))
    {
        // A refused load leaves both pointers null, so a test checks data or query before it calls
        // Run.
        if (data != nullptr)
            query = OcclusionCreateQuery(*data);
    }
    ~Loaded()
    {
        // The query was created from the data, so it goes first.
        OcclusionDestroyQuery(query);
        OcclusionFreeData(data);
    }
    // The visible object indices, with the buffer filled on the way.
    std::vector<uint32_t> Run(uint32_t mode, const OcclusionCamera& camera)
    {
        // One entry more than the capacity given to the list: a query that writes too far
        // overwrites the last 0xFFFFFFFF, which is checked after the run.
        std::vector<uint32_t> indices(OcclusionGetObjectCount(*data) + 1, 0xFFFFFFFFu);
        OcclusionResultList list;
        OcclusionInitResultList(list, indices.data(), OcclusionGetObjectCount(*data));
        // Set up before each run so that what BoxVisible reads comes from this run and not from
        // the one before.
        OcclusionSetupBuffer(buffer);
        OcclusionAttachBuffer(*query, buffer);
        OcclusionRunQuery(*query, mode, list, camera);
        // Detached so that a later direct OcclusionRunQuery on the same query leaves this buffer
        // alone.
        OcclusionDetachBuffer(*query);
        EXPECT_EQ(0xFFFFFFFFu, indices.back()) << "wrote past the capacity";
        // Cuts off the guard and the unused entries, so tests can compare the whole vector with
        // the expected indices.
        indices.resize(list.count);
        return indices;
    }
    bool BoxVisible(float x, float y, float z, float half = 0.5f) const
    {
        const float lo[3] = {x - half, y - half, z - half}, hi[3] = {x + half, y + half, z + half};
        return OcclusionIsBoxVisible(buffer, lo, hi);
    }
    OcclusionData* data = nullptr;
    OcclusionQuery* query = nullptr;
    alignas(kOcclusionBufferAlignment) uint8_t buffer[kOcclusionBufferSize];
};
} // namespace

TEST(OcclusionKit, WrittenDataLoadsBackWithItsCountsIndicesAndBytes)
{
    // The user indices 7, 3 and 12 differ from the positions 0, 1 and 0, so a getter that returned
    // the position would fail.
    OcclusionDataDescription description = TwoRoomDescription(7, 3, 12);
    const std::vector<uint8_t> bytes = Write(description);
    Loaded loaded(bytes);
    ASSERT_NE(nullptr, loaded.data);
    EXPECT_EQ(2u, OcclusionGetObjectCount(*loaded.data));
    EXPECT_EQ(1u, OcclusionGetPortalCount(*loaded.data));
    EXPECT_EQ(7u, OcclusionGetObjectUserIndex(*loaded.data, 0));
    EXPECT_EQ(3u, OcclusionGetObjectUserIndex(*loaded.data, 1));
    EXPECT_EQ(12u, OcclusionGetPortalUserIndex(*loaded.data, 0));
    ASSERT_EQ(bytes.size(), OcclusionGetDataSize(*loaded.data));
    EXPECT_EQ(0, std::memcmp(bytes.data(), OcclusionGetDataBytes(*loaded.data), bytes.size()));
    // The table holds a bit for each portal in whole 32-bit words: 1 portal takes 4 bytes, and the
    // 40 below round up to 64 bits, 8 bytes.
    EXPECT_EQ(4u, OcclusionGetPortalTableSize(*loaded.data));

    // 40 portals take two words.
    description.portals.assign(40, description.portals[0]);
    Loaded forty(Write(description));
    ASSERT_NE(nullptr, forty.data);
    EXPECT_EQ(8u, OcclusionGetPortalTableSize(*forty.data));
}

TEST(OcclusionKit, MalformedDataIsRefused)
{
    const std::vector<uint8_t> good = Write(TwoRoomDescription());
    auto word = [](std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
        std::memcpy(bytes.data() + offset, &value, 4);
    };
    // The arrays follow the header: two 4-byte object user indices, the one portal, then the
    // cells. With totalSize at byte 64, where a case below writes it, the portal starts at 64 + 4
    // + 8 = 76.
    const size_t portalAt = offsetof(OcclusionFileHeader, totalSize) + 4 + 2 * 4;
    const size_t cellsAt = portalAt + sizeof(OcclusionFilePortal);
    struct Case
    {
        const char* name;
        // Takes the vector itself, since some cases change its length and not just its content.
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The offsets are bytes into the file. The last two cases set bits past the counts: 0x5 is
    // object bits 0 and 2 with two objects, 0x3 is portal bits 0 and 1 with one portal.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut short", [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"one byte over", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"magic", [&](std::vector<uint8_t>& b) { word(b, 0, 0x12345678u); }},
        {"version", [&](std::vector<uint8_t>& b) { word(b, 4, 2); }},
        {"object count beyond the bytes", [&](std::vector<uint8_t>& b) { word(b, 8, 3); }},
        {"object count overflowing", [&](std::vector<uint8_t>& b) { word(b, 8, 0xFFFFFFF0u); }},
        {"portal count", [&](std::vector<uint8_t>& b) { word(b, 12, 1000); }},
        {"zero grid", [&](std::vector<uint8_t>& b) { word(b, 16, 0); }},
        {"grid overflowing", [&](std::vector<uint8_t>& b) {
             // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so a cell count multiplied that
             // way would look small enough to fit.
             word(b, 16, 65536);
             word(b, 20, 65536);
         }},
        {"bounds not a number", [&](std::vector<uint8_t>& b) { word(b, 28, 0x7FC00000u); }},
        {"bounds inverted", [&](std::vector<uint8_t>& b) { word(b, 40, 0xC2C80000u); }}, // -100
        {"objects offset", [&](std::vector<uint8_t>& b) { word(b, 52, 72); }},
        {"cells offset", [&](std::vector<uint8_t>& b) { word(b, 60, 0); }},
        {"total size", [&](std::vector<uint8_t>& b) { word(b, 64, 1u << 30); }},
        {"portal cell out of range", [&](std::vector<uint8_t>& b) { word(b, portalAt + 8, 2); }},
        {"portal box inverted", [&](std::vector<uint8_t>& b) { word(b, portalAt + 12, 0x42C80000u); }}, // 100
        {"object bit beyond the count", [&](std::vector<uint8_t>& b) { word(b, cellsAt, 0x5u); }},
        {"portal bit beyond the count", [&](std::vector<uint8_t>& b) { word(b, cellsAt + 4, 0x3u); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(nullptr, OcclusionLoadData(bytes.data(), bytes.size()));
    }
    EXPECT_EQ(nullptr, OcclusionLoadData(nullptr, 100));
    // The control: the same bytes load when left alone, so each refusal above is due to its
    // damage.
    Loaded undamaged(good);
    EXPECT_NE(nullptr, undamaged.data);
}

TEST(OcclusionKit, TheWriterRefusesADescriptionThatDoesNotFit)
{
    // Filled beforehand to show at the end that a refused write leaves the output as it was.
    std::vector<uint8_t> bytes = {1, 2, 3};
    OcclusionDataDescription d = TwoRoomDescription();
    // One cell is left for a grid of 1 x 1 x 2. The next two cases name object 2 and cell 2 where
    // only 0 and 1 exist.
    d.cells.pop_back();
    EXPECT_FALSE(OcclusionWriteData(d, bytes));
    d = TwoRoomDescription();
    d.cells[1].objects.push_back(2);
    EXPECT_FALSE(OcclusionWriteData(d, bytes));
    d = TwoRoomDescription();
    d.portals[0].cells[1] = 2;
    EXPECT_FALSE(OcclusionWriteData(d, bytes));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), bytes);
}

TEST(OcclusionKit, TheQueryWalksThroughOpenPortalsInView)
{
    Loaded loaded(Write(TwoRoomDescription()));
    ASSERT_NE(nullptr, loaded.query);
    const OcclusionCamera inRoomA = LookingAlongZ(0, 2);
    // No table: every portal is open.
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), loaded.Run(kOcclusionQueryHonourPortals, inRoomA));

    // Bit 0 stands for portal 0, and 0 means closed. The query keeps the pointer: setting table to
    // 1 further down opens the door without attaching again, so the variable must outlive the
    // runs.
    uint32_t table = 0;
    OcclusionAttachPortalTable(*loaded.query, &table);
    EXPECT_EQ((std::vector<uint32_t>{0}), loaded.Run(kOcclusionQueryHonourPortals, inRoomA));
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), loaded.Run(kOcclusionQueryIgnorePortals, inRoomA));
    EXPECT_EQ((std::vector<uint32_t>{1}), loaded.Run(kOcclusionQueryHonourPortals, LookingAlongZ(0, 30)));
    table = 1;
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), loaded.Run(kOcclusionQueryHonourPortals, inRoomA));
    // The door is out of view from beside it, looking past it.
    EXPECT_EQ((std::vector<uint32_t>{0}), loaded.Run(kOcclusionQueryHonourPortals, LookingAlongZ(8, 19)));
    // Outside the grid nothing is known.
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), loaded.Run(kOcclusionQueryHonourPortals, LookingAlongZ(0, -5)));
    EXPECT_FALSE(OcclusionQueryNeedsNoFrustumTest(*loaded.query));

    // The list never takes more than its capacity.
    uint32_t one[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    OcclusionResultList list;
    // The door is open here and two objects are visible, but the capacity is 1, so the second
    // entry must keep its guard value.
    OcclusionInitResultList(list, one, 1);
    OcclusionRunQuery(*loaded.query, kOcclusionQueryHonourPortals, list, inRoomA);
    EXPECT_EQ(1u, list.count);
    EXPECT_EQ(0xFFFFFFFFu, one[1]);
}

TEST(OcclusionKit, TheBufferHidesBoxesBehindWhatTheQueryFoundVisible)
{
    Loaded loaded(Write(TwoRoomDescription()));
    ASSERT_NE(nullptr, loaded.query);
    OcclusionSetupBuffer(loaded.buffer);
    EXPECT_TRUE(loaded.BoxVisible(0, 0, -50)) << "a buffer only set up hides nothing";

    uint32_t table = 0;
    OcclusionAttachPortalTable(*loaded.query, &table);
    const OcclusionCamera inRoomA = LookingAlongZ(0, 2);
    // The returned indices are not needed; the run is made for what it leaves in the buffer.
    loaded.Run(kOcclusionQueryHonourPortals, inRoomA);
    EXPECT_TRUE(loaded.BoxVisible(0, 0, 10));
    EXPECT_TRUE(loaded.BoxVisible(3, 1, 19)) << "just before the wall";
    EXPECT_FALSE(loaded.BoxVisible(0, 0, 30)) << "behind the closed door";
    // At 33 from the camera the view is 33 wide to each side, so this box is in view and only the
    // wall hides it.
    EXPECT_FALSE(loaded.BoxVisible(3, 0, 35));
    EXPECT_FALSE(loaded.BoxVisible(0, 0, -3)) << "behind the camera";
    // With a 90-degree view the half width equals the distance: 8.5 at the box's far side, while
    // the box starts at x 39.5.
    EXPECT_FALSE(loaded.BoxVisible(40, 0, 10)) << "outside the frustum";
    EXPECT_TRUE(loaded.BoxVisible(0, 0, 60)) << "beyond the level nothing is known";
    // The box spans z 1.7 to 2.7 and so contains the camera at z 2.
    EXPECT_TRUE(loaded.BoxVisible(0, 0, 2.2f)) << "around the camera";

    table = 1;
    loaded.Run(kOcclusionQueryHonourPortals, inRoomA);
    EXPECT_TRUE(loaded.BoxVisible(0, 0, 30));
    // A line past the door's edge, x 1 at 17.5 away, reaches about x 1.9 here, and the box starts
    // at x 2.5. It still counts as visible: the buffer may answer more coarsely than the doorway's
    // outline.
    EXPECT_TRUE(loaded.BoxVisible(3, 0, 35));
    EXPECT_FALSE(loaded.BoxVisible(0, 0, -3));

    // From outside the grid the buffer keeps only the frustum.
    loaded.Run(kOcclusionQueryHonourPortals, LookingAlongZ(0, -5));
    EXPECT_TRUE(loaded.BoxVisible(0, 0, 30));
    EXPECT_FALSE(loaded.BoxVisible(0, 0, -8));
}
