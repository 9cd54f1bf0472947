// libFuzzer target: occlusion data loaded from arbitrary bytes by our kit;
// when accepted, queried from a few cameras in both modes with a portal
// table, and the filled buffer asked about a few boxes.

#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"

#include <vector>

// Input that the loader refuses ends the run early with 0. Accepted data goes through the whole
// cycle of query, portal table, buffer and results, and is released at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    OcclusionData* data = OcclusionLoadData(bytes, size);
    if (data == nullptr)
        return 0;
    OcclusionQuery* query = OcclusionCreateQuery(*data);
    // The size is divided by 4 because the vector holds 32-bit words. The table is declared
    // outside the loops, so its pointer stays valid for every run until the query is destroyed.
    std::vector<uint32_t> table(OcclusionGetPortalTableSize(*data) / 4, 0x55555555u);
    OcclusionAttachPortalTable(*query, table.data());
    std::vector<uint32_t> indices(OcclusionGetObjectCount(*data));
    // Being static, the buffer carries its contents from one input to the next, so each run sets
    // it up again before attaching it.
    alignas(kOcclusionBufferAlignment) static uint8_t buffer[kOcclusionBufferSize];
    const OcclusionCamera cameras[] = {OcclusionCameraAlongZ(0, 0, 2), OcclusionCameraAlongZ(0.5f, 0.5f, 0.5f),
                                       OcclusionCameraAlongZ(-3, 1, 30), OcclusionCameraAlongZ(1e30f, 0, -1e30f)};
    const float boxes[][6] = {{-1, -1, 9, 1, 1, 11}, {0, 0, 0, 1, 1, 1}, {-50, -50, -50, 50, 50, 50},
                              {2, 0, 34, 4, 1, 36}};
    for (const OcclusionCamera& camera : cameras)
        for (uint32_t mode : {kOcclusionQueryIgnorePortals, kOcclusionQueryHonourPortals})
        {
            OcclusionResultList results;
            OcclusionInitResultList(results, indices.data(), static_cast<uint32_t>(indices.size()));
            OcclusionSetupBuffer(buffer);
            OcclusionAttachBuffer(*query, buffer);
            OcclusionRunQuery(*query, mode, results, camera);
            OcclusionDetachBuffer(*query);
            // The index list has one slot per object, so any reported index at or past its size
            // names no object. The trap turns that into a crash libFuzzer records.
            for (uint32_t r = 0; r < results.count; ++r)
                if (indices[r] >= indices.size())
                    __builtin_trap();
            // Each box is six floats, the minimum corner followed by the maximum, so box + 3
            // points at the second corner.
            for (const float* box : boxes)
                OcclusionIsBoxVisible(buffer, box, box + 3);
        }
    for (uint32_t k = 0; k < OcclusionGetPortalCount(*data); ++k)
        OcclusionGetPortalUserIndex(*data, k);
    // The query was created from the data, so it goes first.
    OcclusionDestroyQuery(query);
    OcclusionFreeData(data);
    return 0;
}
