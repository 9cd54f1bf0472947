#pragma once
// Our occlusion kit: a level's precomputed visibility over a cell grid, the
// per-camera query over it, and a coarse CPU depth buffer of what the query
// found visible that answers box tests afterwards.
//
// Data: a grid of cells over the level's bounds. Each cell lists the objects
// it sees directly and the portals that lead out of it; a portal joins two
// cells. A query starts in the camera's cell and walks on through every
// portal in view that is open; the objects of the cells it reaches that are
// in the frustum are the result. A camera outside the grid sees every object
// in its frustum. The byte layout is OcclusionKitFormat.h.
//
// Query modes: 1 honours the portal table (a clear bit closes its portal), 0
// treats every portal as open. Without a table every portal is open.
//
// Platform layer: reports a status, logs nothing. Loaded data is read-only
// and can be shared; a query and a buffer belong to one thread at a time.

#include <cstddef>
#include <cstdint>

struct OcclusionData;
struct OcclusionQuery;

enum
{
    kOcclusionQueryIgnorePortals = 0,
    kOcclusionQueryHonourPortals = 1,
};

// [Limit: the block a caller hands to the buffer operations]
const size_t kOcclusionBufferSize = 34816;
const size_t kOcclusionBufferAlignment = 16;
const int kOcclusionMaxExtraPlanes = 4;

// Where the query looks from. Planes are (nx, ny, nz, d): a point p is in
// front when n . p + d >= 0. The matrix is column-major, clip = M * (p, 1).
struct OcclusionCamera
{
    int extraPlaneCount; // [Limit: 0..kOcclusionMaxExtraPlanes]
    float extraPlanes[kOcclusionMaxExtraPlanes][4];
    float worldToClip[16];
    float position[3];
};

// Visible object indices (0..object count - 1), ascending.
struct OcclusionResultList
{
    uint32_t* indices;
    uint32_t capacity;
    uint32_t count;
};

// A checked copy of the bytes; null when they do not hold data in our layout.
OcclusionData* OcclusionLoadData(const void* bytes, size_t size);
void OcclusionFreeData(OcclusionData* data);
uint32_t OcclusionGetObjectCount(const OcclusionData& data);
uint32_t OcclusionGetPortalCount(const OcclusionData& data);
// [Limit: index below the count]
uint32_t OcclusionGetObjectUserIndex(const OcclusionData& data, uint32_t object);
uint32_t OcclusionGetPortalUserIndex(const OcclusionData& data, uint32_t portal);
// The stored bytes, as loaded.
size_t OcclusionGetDataSize(const OcclusionData& data);
const uint8_t* OcclusionGetDataBytes(const OcclusionData& data);

// A query holds its own scratch; the data must outlive it.
OcclusionQuery* OcclusionCreateQuery(const OcclusionData& data);
void OcclusionDestroyQuery(OcclusionQuery* query);
// (portal count + 31) / 32 * 4 bytes: bit k of 32-bit word k / 32 is portal k.
size_t OcclusionGetPortalTableSize(const OcclusionData& data);
// Read on every later query; null detaches. The table must outlive its use.
void OcclusionAttachPortalTable(OcclusionQuery& query, const uint32_t* table);

void OcclusionInitResultList(OcclusionResultList& list, uint32_t* indices, uint32_t capacity);
void OcclusionInitCamera(OcclusionCamera& camera);

// buffer: kOcclusionBufferSize bytes, kOcclusionBufferAlignment-aligned.
// Set up, it answers every box as visible; a query fills it while attached.
void OcclusionSetupBuffer(void* buffer);
void OcclusionAttachBuffer(OcclusionQuery& query, void* buffer);
void OcclusionDetachBuffer(OcclusionQuery& query);

// Fills the list (at most its capacity) and the attached buffer.
void OcclusionRunQuery(OcclusionQuery& query, uint32_t mode, OcclusionResultList& results,
                       const OcclusionCamera& camera);
// True: the results are already limited to the camera's frustum.
bool OcclusionQueryNeedsNoFrustumTest(const OcclusionQuery& query);
// False only when no part of the box can be seen: outside the frustum, or
// behind everything the last query found visible.
bool OcclusionIsBoxVisible(const void* buffer, const float boxMin[3], const float boxMax[3]);
