#pragma once
// What the loader, the query and the buffer share inside the kit.

#include "OcclusionKit.h"
#include "OcclusionKitFormat.h"

#include <vector>

struct OcclusionData
{
    std::vector<uint8_t> bytes; // as stored
    OcclusionFileHeader header;
    const uint32_t* objectUserIndices;
    const OcclusionFilePortal* portals;
    const uint32_t* cells;
    uint32_t cellCount;
    uint32_t objectWords;
    uint32_t portalWords;
};

const int kOcclusionMaxPlanes = 6 + kOcclusionMaxExtraPlanes;

// The six planes of the matrix's clip volume (left, right, bottom, top, near,
// far), each (nx, ny, nz, d) with the inside in front.
void OcclusionFrustumPlanes(const float worldToClip[16], float planes[6][4]);
// The frustum's planes, then the camera's extra ones; the plane count.
int OcclusionCameraPlanes(const OcclusionCamera& camera, float planes[kOcclusionMaxPlanes][4]);
// False when the box lies wholly behind one of the planes.
bool OcclusionBoxInPlanes(const float boxMin[3], const float boxMax[3], const float (*planes)[4], int count);
// The buffer's depth over the box's screen area is raised to the box's far
// depth: what lies before it there may be visible.
void OcclusionBufferAddVisibleBox(void* buffer, const float boxMin[3], const float boxMax[3]);
// From here on the buffer tests boxes against the planes and, when
// withDepth, against the depth it gathers.
void OcclusionBufferBegin(void* buffer, const OcclusionCamera& camera, const OcclusionData& data, bool withDepth);
