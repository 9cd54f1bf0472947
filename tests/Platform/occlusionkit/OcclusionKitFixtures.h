#pragma once
// Occlusion data and cameras for the kit's tests, fuzz seeds and benchmarks.
//
// Two rooms along +z joined by one door, as occlusion data: the level is
// x -10..10, y -5..5, z 0..40; cell 0 (room A) is z 0..20 and sees object 0,
// cell 1 (room B) is z 20..40 and sees object 1; portal 0 (user index
// portalUserIndex) is the door at z 20 around the axis, listed in both.

#include "Platform/occlusionkit/OcclusionKit.h"
#include "Platform/occlusionkit/OcclusionKitWriter.h"

#include <cstring>

inline OcclusionDataDescription TwoRoomDescription(uint32_t roomAUser = 0, uint32_t roomBUser = 1,
                                                   uint32_t portalUserIndex = 2)
{
    OcclusionDataDescription d;
    d.grid[0] = 1;
    d.grid[1] = 1;
    d.grid[2] = 2;
    const float lo[3] = {-10, -5, 0}, hi[3] = {10, 5, 40};
    for (int axis = 0; axis < 3; ++axis)
    {
        d.boundsMin[axis] = lo[axis];
        d.boundsMax[axis] = hi[axis];
    }
    d.objectUserIndices = {roomAUser, roomBUser};
    d.portals.push_back({portalUserIndex, {0, 1}, {-1, -1, 19.5f}, {1, 1, 20.5f}});
    d.cells.resize(2);
    d.cells[0].objects = {0};
    d.cells[0].portals = {0};
    d.cells[1].objects = {1};
    d.cells[1].portals = {0};
    return d;
}

// A 90-degree perspective camera at (x, y, z) looking along +z, near 0.5,
// far 100.
inline OcclusionCamera OcclusionCameraAlongZ(float x, float y, float z)
{
    const float n = 0.5f, f = 100.0f;
    const float a = (f + n) / (f - n), b = -2.0f * f * n / (f - n);
    OcclusionCamera camera;
    OcclusionInitCamera(camera);
    std::memset(camera.worldToClip, 0, sizeof(camera.worldToClip));
    camera.worldToClip[0] = 1.0f;
    camera.worldToClip[5] = 1.0f;
    camera.worldToClip[10] = a;
    camera.worldToClip[11] = 1.0f;
    camera.worldToClip[12] = -x;
    camera.worldToClip[13] = -y;
    camera.worldToClip[14] = -z * a + b;
    camera.worldToClip[15] = -z;
    camera.position[0] = x;
    camera.position[1] = y;
    camera.position[2] = z;
    return camera;
}
