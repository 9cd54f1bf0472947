/*
 * Draws a system's particles, along with those of sub-emitters that have no renderer of their own,
 * as generated quads or as copies of a mesh. Render gathers the systems into a tree, fills one
 * ParticleRenderData from the top system and the current camera, sorts when asked and hands each
 * set to DrawParticleSet. That applies the colour and size modules to scratch copies, then fills
 * dynamic vertex chunks, large quad chunks through the job scheduler. Mesh drawing depends on the
 * index copy made by CacheMeshIndices, so that must run before a mesh can appear. The bounds
 * arrive separately through SetWorldAABB and are turned into local space on request.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Strips/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Threads/JobScheduler.h"

#include <algorithm>

IMPLEMENT_CLASS(ParticleSystemRenderer)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

namespace
{
// The system on the same game object, or null when the component has no game object or the object
// has no system. The cast relies on the query by class ID returning only that type.
ParticleSystem* SystemOf(const Orrex::Component& component)
{
    const Orrex::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystem*>(gameObject->QueryComponent(ClassID::ParticleSystem));
}

bool HasOwnRenderer(const ParticleSystem& system)
{
    return system.GetRenderer() != nullptr;
}

// Job entry point. The results go straight to the output range named in the job, so the return
// value carries nothing.
void* VertexJob(void* job)
{
    GenerateParticleVertices(*static_cast<const ParticleVertexJob*>(job));
    return nullptr;
}

// Scratch owned for one draw, in the geometry temp label.
template<class T>
struct TempArray
{
    // The memory is raw: no constructor runs, so T must be a plain type and each element must be
    // written before it is read. A count of 0 allocates nothing and leaves data null.
    explicit TempArray(size_t count)
        : data(count != 0 ? static_cast<T*>(ORREX_MALLOC(kMemGeometryTemp, count * sizeof(T))) : nullptr)
    {
    }
    ~TempArray()
    {
        if (data != nullptr)
            ORREX_FREE(kMemGeometryTemp, data);
    }
    // A copy would free the same block a second time.
    TempArray(const TempArray&) = delete;
    TempArray& operator=(const TempArray&) = delete;
    T* data;
};
} // namespace

namespace
{
// Walks depth first and adds a system before its sub-emitters, so the top system is entry 0 of the
// finished list.
void CollectVisit(ParticleSystem& system, bool isTop, dynamic_array<ParticleSystem*>& systems)
{
    // A system that is already in the walk ends this branch: two
    // renderer-less systems naming each other would loop for ever.
    if (std::find(systems.begin(), systems.end(), &system) != systems.end())
        return;
    // A sub-emitter with its own renderer is drawn by that one; adding it here would draw it
    // twice. Its own sub-emitters are not reached through it either. The top system is exempt,
    // since it is expected to have a renderer.
    if (!isTop && HasOwnRenderer(system))
        return;
    systems.push_back(&system);
    ParticleSystem* slots[SubModule::kSlotCount];
    system.GetSubModule().GetSubEmitters(slots);
    RemoveDuplicateSubEmitters(slots);
    for (ParticleSystem* slot : slots)
        if (slot != nullptr)
            CollectVisit(*slot, false, systems);
}
} // namespace

void CollectSubEmitterTree(ParticleSystem& top, dynamic_array<ParticleSystem*>& systems)
{
    // The walk looks for earlier visits in this same array, so entries left from a previous call
    // would cut branches off.
    systems.clear();
    CollectVisit(top, true, systems);
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticle, label, mode), m_RenderMode(kParticleRenderBillboard), m_SortMode(kParticleSortNone),
      m_MaxParticleSize(0.5f), m_CameraVelocityScale(0.0f), m_VelocityScale(0.0f), m_LengthScale(2.0f),
      m_SortingFudge(0.0f), m_CachedMesh(nullptr), m_CachedIndices(label), m_WorldAABB(AABB::zero)
{
    // Stays hidden until UpdateSceneRegistration finds a particle system on the game object.
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
}

// Repeats the constructor's defaults; a default changed in one place must be changed in the other.
void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortNone;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_WorldAABB = AABB::zero;
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0
    // along with negative values.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
}

void ParticleSystemRenderer::PostLoad(int mode)
{
    Super::PostLoad(mode);
    CacheMeshIndices();
}

// Copies the mesh's indices as a plain triangle list. m_CachedMesh is set only at the end, so a
// missing mesh, or one without exactly one submesh, leaves it null and DrawMeshParticles draws
// nothing. The copy does not follow later changes to the mesh: this has to run again after them.
void ParticleSystemRenderer::CacheMeshIndices()
{
    m_CachedMesh = nullptr;
    const Mesh* mesh = m_Mesh.Dereference();
    if (mesh == nullptr)
        return;
    if (mesh->GetSubMeshCount() != 1)
    {
        m_CachedIndices.clear();
        return;
    }
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    const uint16_t* indices = mesh->GetSubMeshIndices(0);
    if (subMesh.isTriStrip != 0)
    {
        // The count comes first because the list needs three indices per triangle: a strip of 5
        // indices holds at most 3 triangles, so at most 9 indices are written.
        const int triangles = CountTrianglesInStrip(indices, static_cast<int>(subMesh.indexCount));
        m_CachedIndices.resize_uninitialized(static_cast<size_t>(triangles) * 3);
        if (triangles > 0)
            ConvertStripToTriangles(indices, static_cast<int>(subMesh.indexCount), m_CachedIndices.data());
    }
    else
    {
        m_CachedIndices.assign(indices, indices + subMesh.indexCount);
    }
    m_CachedMesh = mesh;
}

// Each new box also puts the renderer on the update list; UpdateSceneRegistration takes it off
// when there is no system.
void ParticleSystemRenderer::SetWorldAABB(const AABB& box)
{
    m_WorldAABB = box;
    SetInUpdateList(true);
}

// Undoes the transform's position and rotation but not its scale. Without a transform the world
// box is returned as it is.
AABB ParticleSystemRenderer::ComputeLocalAABB() const
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (transform == nullptr)
        return m_WorldAABB;
    AABB local;
    InverseTransformAABB(m_WorldAABB, transform->GetPosition(), transform->GetRotation(), local);
    return local;
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = ComputeLocalAABB();
}

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (SystemOf(*this) != nullptr)
    {
        SetVisible(true);
        MarkBoundsChanged();
    }
    else
    {
        SetInUpdateList(false);
    }
    Super::UpdateSceneRegistration();
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleSystem* system = SystemOf(*this);
    if (system == nullptr)
        return;
    dynamic_array<ParticleSystem*> tree(kMemGeometryTemp);
    CollectSubEmitterTree(*system, tree);
    if (m_RenderMode == kParticleRenderMesh)
        for (ParticleSystem* member : tree)
            if (!member->GetParticles().usesRotationAxis)
                member->GetParticles().EnableRotationAxis();
    if (system->GetParticleCount() == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    ParticleRenderData data;
    data.viewMatrix = device.GetViewMatrix();
    // Particles that do not move with the transform are taken to be in world space already, hence
    // the identity. The top system's matrix serves the whole tree.
    data.localToWorld =
        system->GetSettings().moveWithTransform ? system->GetState().localToWorld : Matrix4x4f::identity;
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    data.cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f(0, 0, 0);
    data.farClip = camera != nullptr ? camera->GetFar() : 1.0f;
    data.orthographic = camera != nullptr && camera->GetOrthographic();
    data.farPlaneWidth = camera != nullptr ? camera->GetFarPlaneWidth() : 1.0f;
    data.mesh = m_CachedMesh;
    data.indices = m_CachedIndices.data();
    data.indexCount = static_cast<int>(m_CachedIndices.size());
    data.renderMode = m_RenderMode;
    data.tilesX = system->GetState().tilesX;
    data.tilesY = system->GetState().tilesY;
    data.maxParticleSize = m_MaxParticleSize;
    data.cameraVelocityScale = m_CameraVelocityScale;
    data.lengthScale = m_LengthScale;
    data.velocityScale = m_VelocityScale;

    Matrix4x4f sortMatrix;
    // Takes a particle position to view space, where the distance sort compares particles.
    MultiplyMatrices4x4(&data.viewMatrix, &data.localToWorld, &sortMatrix);
    if (m_SortMode == kParticleSortByDistance)
    {
        size_t total = 0;
        for (ParticleSystem* member : tree)
            total += member->GetParticles().array_size();
        // True only when some sub-emitter has particles. With 100 in the parent and 40 in a
        // sub-emitter the total is 140, and the copies start at offsets 0 and 100.
        if (total > system->GetParticles().array_size())
        {
            // Sub-emitter particles merged with the parent's into one sorted
            // set, drawn with the parent's settings.
            ParticleArrays merged(kMemGeometryTemp);
            // Set before the block is sized and laid out, so that both steps see the same choice
            // of arrays. The block must stay alive as long as merged is used, since merged only
            // views it.
            merged.usesRotationAxis = m_RenderMode == kParticleRenderMesh;
            TempArray<uint8_t> block(merged.BlockBytes(total));
            merged.ViewOverBlock(block.data, total);
            size_t offset = 0;
            for (ParticleSystem* member : tree)
            {
                member->GetParticles().CopyInto(merged, offset);
                offset += member->GetParticles().array_size();
            }
            SortParticles(sortMatrix, merged, kParticleSortByDistance);
            DrawParticleSet(*system, data, merged, channels);
            return;
        }
        // Sorts the system's live arrays in place, so a particle's index may differ after a draw.
        SortParticles(sortMatrix, system->GetParticles(), kParticleSortByDistance);
    }
    // Members are drawn one after another, parent first. Each uses its own colour, size and sheet
    // modules, but the matrix, tile counts and render mode in data are the top system's.
    for (ParticleSystem* member : tree)
        DrawParticleSet(*member, data, member->GetParticles(), channels);
}

void ParticleSystemRenderer::DrawParticleSet(const ParticleSystem& system, const ParticleRenderData& data,
                                             const ParticleArrays& particles,
                                             const ChannelAssigns& channels)
{
    const int count = static_cast<int>(particles.array_size());
    if (count == 0)
        return;
    // A mode outside 0..4 has no generator and draws nothing.
    if (data.renderMode < kParticleRenderBillboard || data.renderMode > kParticleRenderMesh)
        return;
    TempArray<ColorRGBA32> colors(static_cast<size_t>(count));
    TempArray<float> sizes(static_cast<size_t>(count));
    const bool sheet = system.GetUVModule().enabled;
    TempArray<float> sheetPositions(sheet ? static_cast<size_t>(count) : 0);
    // A null sheetPositions tells the later steps that the texture sheet module is off.
    ParticleRenderArrays arrays = {colors.data, sizes.data, sheet ? sheetPositions.data : nullptr};
    system.ApplyRenderModules(particles, arrays.colors, arrays.sizes, arrays.sheetPositions);
    if (data.renderMode == kParticleRenderMesh)
    {
        DrawMeshParticles(data, particles, arrays, channels);
        return;
    }

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int first = 0; first < count; first += kParticleChunkParticles)
    {
        const int chunk = std::min(kParticleChunkParticles, count - first);
        const uint32_t vertexCount = static_cast<uint32_t>(chunk) * 4;
        void* vertices = nullptr;
        // Each particle takes four vertices and no indices. A failed lock gives up the rest of the
        // set; chunks already drawn stay.
        if (!vbo.LockChunk(kParticleVertexChannels, vertexCount, 0, kChunkQuads, &vertices, nullptr))
            return;
        ParticleVertex* output = static_cast<ParticleVertex*>(vertices);
        if (chunk >= kParticleVertexJobThreshold)
        {
            JobScheduler* scheduler = GetJobScheduler();
            ParticleVertexJob jobs[kMaxParticleVertexJobs];
            // A group of -1, from a missing scheduler or a refused group, makes the loop below
            // generate each part on this thread.
            const int group = scheduler != nullptr ? scheduler->BeginGroup(kMaxParticleVertexJobs) : -1;
            int done = 0;
            for (int j = 0; j < kMaxParticleVertexJobs && done < chunk; ++j)
            {
                // The seventh job takes all that remain.
                const int take = j == 6 ? chunk - done : std::min(kParticlesPerVertexJob, chunk - done);
                // The parts never overlap: a job that starts after 100 particles writes from
                // vertex 400 on. That lets them run at once without locking.
                jobs[j] = {&data, &particles, &arrays, first + done, take, output + done * 4};
                if (group < 0 || !scheduler->SubmitJob(group, &VertexJob, &jobs[j], nullptr))
                    GenerateParticleVertices(jobs[j]);
                done += take;
            }
            // The jobs point into this stack frame and write to the locked buffer, so all must
            // finish before the unlock and before jobs goes out of scope.
            if (group >= 0)
                scheduler->WaitForGroup(group);
        }
        else
        {
            const ParticleVertexJob job = {&data, &particles, &arrays, first, chunk, output};
            GenerateParticleVertices(job);
        }
        vbo.UnlockChunk(vertexCount, 0);
        // The vertices are in view space already.
        device.SetViewMatrix(Matrix4x4f::identity);
        vbo.DrawChunk(channels, static_cast<uint32_t>(chunk) * 2);
        // Put back for each chunk, as later drawing expects the camera's matrix.
        device.SetViewMatrix(data.viewMatrix);
    }
}

// The copies of a mesh that fit in one chunk, limited by 16-bit vertex indices and by 32000
// indices. A mesh of 24 vertices and 36 indices gives min(2730 - 1, 888 - 1) = 887. Above 32768
// vertices or 16000 indices the result is 0 or less, and the caller draws nothing.
int MeshParticlesPerChunk(int vertexCount, int indexCount)
{
    if (vertexCount <= 0 || indexCount <= 0)
        return 0;
    return std::min(65536 / vertexCount - 1, 32000 / indexCount - 1);
}

void DrawMeshParticles(const ParticleRenderData& data, const ParticleArrays& particles,
                       const ParticleRenderArrays& arrays, const ChannelAssigns& channels)
{
    if (data.mesh == nullptr)
        return;
    const VertexData& vertexData = data.mesh->GetVertexData();
    const int vertexCount = static_cast<int>(data.mesh->GetVertexCount());
    const int indexCount = data.indexCount;
    const int perChunk = MeshParticlesPerChunk(vertexCount, indexCount);
    if (perChunk <= 0)
        return;
    const StrideIterator<Vector3f> positions = vertexData.GetPositions();
    const StrideIterator<Vector3f> normals = vertexData.GetNormals();
    const StrideIterator<Vector4f> tangents = vertexData.GetTangents();
    const StrideIterator<Vector2f> uvs = vertexData.GetUVs(0);
    const StrideIterator<ColorRGBA32> meshColors = vertexData.GetColors();
    if (positions.IsNull())
        return;
    // Triangles in one copy of the mesh; the draw call multiplies this by the copies in the chunk.
    int triangles = 0;
    for (int i = 0; i < data.mesh->GetSubMeshCount(); ++i)
        triangles += static_cast<int>(data.mesh->GetSubMesh(i).triangleCount);

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const int count = static_cast<int>(particles.array_size());
    for (int first = 0; first < count; first += perChunk)
    {
        const int chunk = std::min(perChunk, count - first);
        const uint32_t chunkVertices = static_cast<uint32_t>(chunk * vertexCount);
        const uint32_t chunkIndices = static_cast<uint32_t>(chunk * indexCount);
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo.LockChunk(kParticleVertexChannels, chunkVertices, chunkIndices, kChunkTriangles, &vertices, &indices))
            return;
        ParticleVertex* out = static_cast<ParticleVertex*>(vertices);
        uint16_t* outIndices = static_cast<uint16_t*>(indices);
        // First vertex of the current copy, restarting at 0 with each chunk. MeshParticlesPerChunk
        // keeps copies times vertices below 65536, so it cannot wrap. With 24 vertices the third
        // copy has base 48, and mesh index 5 becomes 53.
        uint16_t base = 0;
        for (int i = first; i < first + chunk; ++i)
        {
            const Quaternionf q = AxisAngleToQuaternion(particles.rotationAxis[i], particles.rotation[i]);
            const float s = arrays.sizes[i];
            Matrix4x4f trs, trsUnit, m, n;
            trs.SetTRS(particles.position[i], q, Vector3f(s, s, s));
            // The same transform without the particle's size, used for normals and tangents so
            // that the size does not change their length.
            trsUnit.SetTRS(particles.position[i], q, Vector3f(1, 1, 1));
            MultiplyMatrices4x4(&data.localToWorld, &trs, &m);
            MultiplyMatrices4x4(&data.localToWorld, &trsUnit, &n);
            for (int k = 0; k < vertexCount; ++k, ++out)
            {
                out->position = m.MultiplyPoint3(positions[k]);
                out->normal = n.MultiplyVector3(normals.IsNull() ? Vector3f(0, 0, 0) : normals[k]);
                const ColorRGBA32 c = meshColors.IsNull() ? ColorRGBA32(255, 255, 255, 255) : meshColors[k];
                const ColorRGBA32 p = arrays.colors[i];
                // Multiplies the two colours as fractions of 255, rounding down: 128 by 128 gives
                // 16384 / 255 = 64, while 255 leaves the other value unchanged.
                out->color = ColorRGBA32(uint8_t(p.r * c.r / 255), uint8_t(p.g * c.g / 255), uint8_t(p.b * c.b / 255),
                                         uint8_t(p.a * c.a / 255));
                const Vector2f uv = uvs.IsNull() ? Vector2f(0, 0) : uvs[k];
                out->uv[0] = uv.x;
                out->uv[1] = uv.y;
                const Vector4f t = tangents.IsNull() ? Vector4f(0, 0, 0, 0) : tangents[k];
                const Vector3f turned = n.MultiplyVector3(Vector3f(t.x, t.y, t.z));
                out->tangent[0] = turned.x;
                out->tangent[1] = turned.y;
                out->tangent[2] = turned.z;
                // The w component is not part of the direction, so it is passed on unturned.
                out->tangent[3] = t.w;
            }
            for (int k = 0; k < indexCount; ++k)
                *outIndices++ = static_cast<uint16_t>(data.indices[k] + base);
            base = static_cast<uint16_t>(base + vertexCount);
        }
        vbo.UnlockChunk(chunkVertices, chunkIndices);
        // The vertices are in world space.
        device.SetViewMatrix(data.viewMatrix);
        vbo.DrawChunk(channels, static_cast<uint32_t>(chunk * triangles));
    }
}
