#pragma once
// ParticleSystemRenderer (class 199, renderer kind 4): draws the particles
// of the ParticleSystem on its game object, and those of its renderer-less
// sub-emitters, once per camera and material pass. Quads are built in view
// space straight into the device's dynamic vertex buffer, in chunks of at
// most 5333 particles; chunks of 1536 or more are built by jobs. Main
// thread, apart from those jobs.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;
class ParticleArrays;
class ParticleSystem;

enum ParticleRenderMode
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalBillboard = 2,
    kParticleRenderVerticalBillboard = 3,
    kParticleRenderMesh = 4,
};

enum ParticleSortMode
{
    kParticleSortNone = 0,
    kParticleSortByDistance = 1,
    kParticleSortYoungestFirst = 2,
    kParticleSortOldestFirst = 3,
};

// The vertex of every mode, channels position, normal, colour, first
// texture coordinate and tangent (mask 47).
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float uv[2];
    // Quads: the same corner in the next sheet frame, the blend towards it,
    // 0. Meshes: the mesh tangent.
    float tangent[4];
};
static_assert(sizeof(ParticleVertex) == 52, "the particle vertex is 52 bytes");

constexpr uint32_t kParticleVertexChannels = 47;
// Particles per quad chunk (21332 vertices), per vertex job, and the chunk
// size from which vertices are built by jobs.
constexpr int kParticleChunkParticles = 5333;
constexpr int kParticlesPerVertexJob = 1024;
constexpr int kParticleVertexJobThreshold = 1536;
constexpr int kMaxParticleVertexJobs = 8;

// Per-draw copies of the colours and sizes the render-time modules change.
struct ParticleRenderArrays
{
    ColorRGBA32* colors;
    float* sizes;
    float* sheetPositions; // null unless the texture-sheet module is on
};

// One draw's shared, read-only values.
struct ParticleRenderData
{
    Matrix4x4f viewMatrix;
    Matrix4x4f localToWorld;
    Vector3f cameraVelocity;
    const Mesh* mesh;
    const uint16_t* indices;
    int indexCount;
    int renderMode;
    int tilesX;
    int tilesY;
    float maxParticleSize;
    float cameraVelocityScale;
    float lengthScale;
    float velocityScale;
    float farPlaneWidth;
    float farClip;
    bool orthographic;
};

// Vertices of particles [first, first + count) of a set, written from
// output on.
struct ParticleVertexJob
{
    const ParticleRenderData* data;
    const ParticleArrays* particles;
    const ParticleRenderArrays* arrays;
    int first;
    int count;
    ParticleVertex* output;
};

struct ParticleSortEntry
{
    int32_t index;
    int32_t key;
};

class ParticleSystemRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;
    // m_MaxParticleSize not above 0 becomes 0.
    void CheckConsistency() override;
    void Reset() override;
    void UpdateLocalAABB() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    float GetSortingFudge() const override { return m_SortingFudge; }

    // The system's bounds in world space, at the end of each of its updates.
    void SetWorldAABB(const AABB& box);
    const AABB& GetWorldAABB() const { return m_WorldAABB; }
    // The stored box in the frame of the transform's position and rotation.
    AABB ComputeLocalAABB() const;
    // Caches the mesh and its triangle-list indices when it has exactly one
    // submesh.
    void CacheMeshIndices();

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float value) { m_MaxParticleSize = value; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float value) { m_CameraVelocityScale = value; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float value) { m_VelocityScale = value; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float value) { m_LengthScale = value; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh)
    {
        m_Mesh = mesh;
        CacheMeshIndices();
    }
    const Mesh* GetCachedMesh() const { return m_CachedMesh; }
    const dynamic_array<uint16_t>& GetCachedIndices() const { return m_CachedIndices; }

protected:
    ~ParticleSystemRenderer() override;

private:
    void DrawParticleSet(const ParticleSystem& system, const ParticleRenderData& data, const ParticleArrays& particles,
                         const ChannelAssigns& channels);

    int32_t m_RenderMode;
    int32_t m_SortMode;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    PPtr<Mesh> m_Mesh;
    const Mesh* m_CachedMesh;
    dynamic_array<uint16_t> m_CachedIndices;
    AABB m_WorldAABB;
};

// Sorts a particle set in place by ascending key: mode 1 the view depth
// through matrix (row 2), mode 2 the most remaining lifetime first, mode 3
// the least. Keys are in units of 1/40000, saturated to 32 bits.
void SortParticles(const Matrix4x4f& matrix, ParticleArrays& particles, int mode);
// Writes the job's quads, 208 bytes per particle, for render modes 0 to 3;
// other modes write nothing. Any thread.
void GenerateParticleVertices(const ParticleVertexJob& job);
// Texture coordinates of sheet frame f: u, v of its lower-left corner and
// the tile size; rows run from the top of the texture down.
void ComputeSheetFrameUV(unsigned frame, int tilesX, int tilesY, float& u, float& v, float& du, float& dv);
// Mesh instances per chunk: min(65536 / vertices - 1, 32000 / indices - 1);
// 0 or less for a mesh that cannot be drawn.
int MeshParticlesPerChunk(int vertexCount, int indexCount);
// Mode 4: one copy of the cached mesh per particle, in world space.
void DrawMeshParticles(const ParticleRenderData& data, const ParticleArrays& particles,
                       const ParticleRenderArrays& arrays, const ChannelAssigns& channels);
// The systems drawn with top: top itself, then, depth first, each
// renderer-less sub-emitter reached from it, each once.
void CollectSubEmitterTree(ParticleSystem& top, dynamic_array<ParticleSystem*>& systems);

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
