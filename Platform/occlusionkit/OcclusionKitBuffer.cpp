// The occlusion buffer: a coarse screen grid holding, per tile, the farthest
// normalized depth at which the last query found visible space (the cells it
// reached). A box is hidden when on every tile it covers its nearest depth
// lies beyond that. Everything is rounded outward, so a box is never hidden
// wrongly; boxes that reach outside the level, or behind the camera plane,
// are left visible.

#include "OcclusionKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kTilesX = 128;
const int kTilesY = 64;
const size_t kStateBytes = 2048;
const uint32_t kBufferMagic = 0x4F424642u;
// Closer to the camera plane than this, a point's projection is not used.
const float kMinimumW = 1e-5f;

enum BufferMode : uint32_t
{
    kBufferAllVisible = 0,
    kBufferPlanes = 1,
    kBufferPlanesAndDepth = 2,
};

struct BufferState
{
    uint32_t magic;
    uint32_t mode;
    int32_t planeCount;
    float planes[kOcclusionMaxPlanes][4];
    float worldToClip[16];
    float levelMin[3];
    float levelMax[3];
};
static_assert(sizeof(BufferState) <= kStateBytes, "state fits before the tiles");
static_assert(kStateBytes + sizeof(float) * kTilesX * kTilesY == kOcclusionBufferSize, "the whole block is used");

BufferState& StateOf(void* buffer)
{
    return *static_cast<BufferState*>(buffer);
}
const BufferState& StateOf(const void* buffer)
{
    return *static_cast<const BufferState*>(buffer);
}
float* TilesOf(void* buffer)
{
    return reinterpret_cast<float*>(static_cast<uint8_t*>(buffer) + kStateBytes);
}
const float* TilesOf(const void* buffer)
{
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(buffer) + kStateBytes);
}

// The box's screen rectangle in tiles and its nearest and farthest
// normalized depths; false when part of it is at or behind the camera plane.
struct ScreenRect
{
    int x0, y0, x1, y1; // inclusive; empty when x0 > x1 or y0 > y1
    float nearDepth;
    float farDepth;
};

int TileOf(float ndc, int tiles)
{
    const float t = (ndc + 1.0f) * 0.5f * static_cast<float>(tiles);
    if (!(t > 0.0f))
        return 0;
    return t >= static_cast<float>(tiles) ? tiles - 1 : static_cast<int>(t);
}

bool ProjectBox(const float m[16], const float boxMin[3], const float boxMax[3], ScreenRect& rect)
{
    // The corners from the minimum corner's clip position and the three
    // edges', so that the matrix is applied once.
    float base[4], edge[3][4];
    for (int row = 0; row < 4; ++row)
    {
        base[row] = m[row] * boxMin[0] + m[4 + row] * boxMin[1] + m[8 + row] * boxMin[2] + m[12 + row];
        for (int axis = 0; axis < 3; ++axis)
            edge[axis][row] = m[axis * 4 + row] * (boxMax[axis] - boxMin[axis]);
    }
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    rect.nearDepth = INFINITY;
    rect.farDepth = -INFINITY;
    bool inFront = true;
    for (int corner = 0; corner < 8; ++corner)
    {
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = base[row] + ((corner & 1) ? edge[0][row] : 0.0f) + ((corner & 2) ? edge[1][row] : 0.0f) +
                        ((corner & 4) ? edge[2][row] : 0.0f);
        if (!(clip[3] > kMinimumW))
        {
            inFront = false;
            continue;
        }
        const float inverseW = 1.0f / clip[3];
        const float x = clip[0] * inverseW, y = clip[1] * inverseW, z = clip[2] * inverseW;
        // A projection that overflowed tells nothing: like a corner behind.
        if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)))
        {
            inFront = false;
            continue;
        }
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
        rect.nearDepth = z < rect.nearDepth ? z : rect.nearDepth;
        rect.farDepth = z > rect.farDepth ? z : rect.farDepth;
    }
    if (!inFront)
    {
        rect.x0 = rect.y0 = 0;
        rect.x1 = kTilesX - 1;
        rect.y1 = kTilesY - 1;
        return false;
    }
    if (!(maxX >= -1.0f && minX <= 1.0f && maxY >= -1.0f && minY <= 1.0f))
    {
        rect.x0 = rect.y0 = 1;
        rect.x1 = rect.y1 = 0;
        return true;
    }
    rect.x0 = TileOf(minX, kTilesX);
    rect.x1 = TileOf(maxX, kTilesX);
    rect.y0 = TileOf(minY, kTilesY);
    rect.y1 = TileOf(maxY, kTilesY);
    return true;
}

bool IsInside(const float boxMin[3], const float boxMax[3], const float outerMin[3], const float outerMax[3])
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(boxMin[axis] >= outerMin[axis] && boxMax[axis] <= outerMax[axis]))
            return false;
    return true;
}
} // namespace

void OcclusionFrustumPlanes(const float m[16], float planes[6][4])
{
    // Row r of the column-major matrix is (m[r], m[4 + r], m[8 + r], m[12 + r]).
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            const float sign = side == 0 ? 1.0f : -1.0f;
            float* plane = planes[axis * 2 + side];
            for (int c = 0; c < 4; ++c)
                plane[c] = m[c * 4 + 3] + sign * m[c * 4 + axis];
        }
}

int OcclusionCameraPlanes(const OcclusionCamera& camera, float planes[kOcclusionMaxPlanes][4])
{
    OcclusionFrustumPlanes(camera.worldToClip, planes);
    const int extra = std::clamp(camera.extraPlaneCount, 0, kOcclusionMaxExtraPlanes);
    std::memcpy(planes[6], camera.extraPlanes, sizeof(float) * 4 * extra);
    return 6 + extra;
}

bool OcclusionBoxInPlanes(const float boxMin[3], const float boxMax[3], const float (*planes)[4], int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float* plane = planes[i];
        // The corner farthest along the normal.
        float distance = plane[3];
        for (int axis = 0; axis < 3; ++axis)
            distance += plane[axis] * (plane[axis] >= 0.0f ? boxMax[axis] : boxMin[axis]);
        if (distance < 0.0f)
            return false;
    }
    return true;
}

void OcclusionSetupBuffer(void* buffer)
{
    std::memset(buffer, 0, kStateBytes);
    StateOf(buffer).magic = kBufferMagic;
    StateOf(buffer).mode = kBufferAllVisible;
}

void OcclusionBufferBegin(void* buffer, const OcclusionCamera& camera, const OcclusionData& data, bool withDepth)
{
    BufferState& state = StateOf(buffer);
    state.magic = kBufferMagic;
    state.mode = withDepth ? kBufferPlanesAndDepth : kBufferPlanes;
    std::memcpy(state.worldToClip, camera.worldToClip, sizeof(state.worldToClip));
    state.planeCount = OcclusionCameraPlanes(camera, state.planes);
    std::memcpy(state.levelMin, data.header.boundsMin, sizeof(state.levelMin));
    std::memcpy(state.levelMax, data.header.boundsMax, sizeof(state.levelMax));
    float* tiles = TilesOf(buffer);
    for (int i = 0; i < kTilesX * kTilesY; ++i)
        tiles[i] = -INFINITY;
}

void OcclusionBufferAddVisibleBox(void* buffer, const float boxMin[3], const float boxMax[3])
{
    BufferState& state = StateOf(buffer);
    if (state.mode != kBufferPlanesAndDepth)
        return;
    ScreenRect rect;
    ProjectBox(state.worldToClip, boxMin, boxMax, rect);
    float* tiles = TilesOf(buffer);
    for (int y = rect.y0; y <= rect.y1; ++y)
        for (int x = rect.x0; x <= rect.x1; ++x)
        {
            float& tile = tiles[y * kTilesX + x];
            tile = rect.farDepth > tile ? rect.farDepth : tile;
        }
}

bool OcclusionIsBoxVisible(const void* buffer, const float boxMin[3], const float boxMax[3])
{
    const BufferState& state = StateOf(buffer);
    if (state.magic != kBufferMagic || state.mode == kBufferAllVisible)
        return true;
    if (!OcclusionBoxInPlanes(boxMin, boxMax, state.planes, std::clamp(state.planeCount, 0, kOcclusionMaxPlanes)))
        return false;
    if (state.mode != kBufferPlanesAndDepth || !IsInside(boxMin, boxMax, state.levelMin, state.levelMax))
        return true;
    ScreenRect rect;
    if (!ProjectBox(state.worldToClip, boxMin, boxMax, rect))
        return true;
    const float* tiles = TilesOf(buffer);
    for (int y = rect.y0; y <= rect.y1; ++y)
        for (int x = rect.x0; x <= rect.x1; ++x)
            if (tiles[y * kTilesX + x] >= rect.nearDepth)
                return true;
    return false;
}
