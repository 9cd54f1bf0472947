/*
 * Starts particles on a mesh: at its vertices in turn, at random vertices, or at random points
 * inside triangles of the first submesh. InitializeClass registers the shared generator and two
 * entry points through which other code can get and set the mesh, and CleanupClass withdraws them
 * all. InitNewParticles collects the mesh data in a MeshSource, checks it, and then places each
 * new particle with the mesh's scale and the emitter's orientation applied. The systematic mode
 * keeps its place in m_SystematicIndex from one call to the next.
 */
#include "Runtime/Particles/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshComponentEntries.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RandomSampling.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshParticleEmitter, &MeshParticleEmitter::InitializeClass,
                               &MeshParticleEmitter::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

namespace
{
PPtr<Mesh> GetEmitterMesh(Orrex::Component& emitter)
{
    // The cast is unchecked, so the component passed in has to be a MeshParticleEmitter.
    return static_cast<MeshParticleEmitter&>(emitter).GetMesh();
}

void SetEmitterMesh(Orrex::Component& emitter, PPtr<Mesh> mesh)
{
    static_cast<MeshParticleEmitter&>(emitter).SetMesh(mesh);
}

// What the emitter reads of its mesh for one emission.
struct MeshSource
{
    // Iterators and indices point into the mesh and own nothing, so a MeshSource must not outlive
    // the emission it was filled for.
    StrideIterator<Vector3f> positions;
    StrideIterator<Vector3f> normals;
    const uint16_t* indices;
    uint32_t vertexCount;
    uint32_t indexCount;
    // Used for triangle lists only; strips are picked through indexCount.
    uint32_t triangleCount;
    bool strip;

    // Takes the index of a strip triangle's last corner, so i has to be at least 2.
    bool Degenerate(uint32_t i) const
    {
        return indices[i - 2] == indices[i - 1] || indices[i - 1] == indices[i] || indices[i - 2] == indices[i];
    }
    // The blended normal is generally not of unit length; the caller normalizes it after the
    // transform.
    void Blend(const uint16_t* corners, const Vector3f& weights, Vector3f& position, Vector3f& normal) const
    {
        position = positions[corners[0]] * weights.x + positions[corners[1]] * weights.y +
                   positions[corners[2]] * weights.z;
        normal = normals.IsNull() ? Vector3f(0, 0, 0)
                                  : normals[corners[0]] * weights.x + normals[corners[1]] * weights.y +
                                        normals[corners[2]] * weights.z;
    }
};

// The last index of a random non-degenerate strip triangle: a degenerate
// pick draws again and scans forward from there, wrapping once round the
// strip; false when the strip has no valid triangle at all.
bool PickStripTriangle(Rand& rand, const MeshSource& source, uint32_t& last)
{
    // The upper bound is exclusive. A strip of 5 indices has triangles ending at 2, 3 and 4, and
    // the strip needs at least 3 indices for the range to hold anything.
    last = uint32_t(RandomRangeInt(rand, 2, int32_t(source.indexCount)));
    if (!source.Degenerate(last))
        return true;
    uint32_t i = uint32_t(RandomRangeInt(rand, 2, int32_t(source.indexCount)));
    // Runs indexCount - 2 times, once per triangle. With 5 indices and a start at 4 it visits 4, 2
    // and 3.
    for (uint32_t scanned = 2; scanned < source.indexCount; ++scanned)
    {
        if (!source.Degenerate(i))
        {
            last = i;
            return true;
        }
        i = i + 1 < source.indexCount ? i + 1 : 2;
    }
    return false;
}
} // namespace

Rand& MeshParticleEmitter::GetMeshRandom()
{
    static Rand rand(4);
    return rand;
}

void MeshParticleEmitter::InitializeClass()
{
    RegisterLevelReseededGenerator(kMeshParticleEmitterRandom, &GetMeshRandom());
    GetMeshComponentEntries().getEmitterMesh = &GetEmitterMesh;
    GetMeshComponentEntries().setEmitterMesh = &SetEmitterMesh;
}

void MeshParticleEmitter::CleanupClass()
{
    RegisterLevelReseededGenerator(kMeshParticleEmitterRandom, nullptr);
    GetMeshComponentEntries().getEmitterMesh = nullptr;
    GetMeshComponentEntries().setEmitterMesh = nullptr;
}

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0.0f),
      m_MaxNormalVelocity(0.0f), m_SystematicIndex(0)
{
}

MeshParticleEmitter::~MeshParticleEmitter()
{
}

void MeshParticleEmitter::Reset()
{
    // The mesh and the systematic index are not among the values restored here.
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

bool MeshParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                                           const Matrix3x3f& orientation, size_t firstIndex)
{
    const Mesh* mesh = m_Mesh.Dereference();
    // An empty first submesh ends the emission in every mode, even those that read only vertices.
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetSubMesh(0).indexCount == 0)
        return false;
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    MeshSource source;
    source.positions = mesh->GetVertexData().GetPositions();
    source.normals = mesh->GetVertexData().GetNormals();
    source.indices = mesh->GetSubMeshIndices(0);
    source.vertexCount = mesh->GetVertexCount();
    source.indexCount = subMesh.indexCount;
    source.strip = subMesh.isTriStrip != 0;
    // Keeps list picks inside the indices: a stored count of 4 with 9 indices gives 3.
    source.triangleCount = std::min(subMesh.triangleCount, subMesh.indexCount / 3);
    if (source.positions.IsNull() || source.vertexCount == 0)
        return false;
    // The systematic mode takes precedence when both flags are set.
    const bool triangles = !m_Systematic && m_InterpolateTriangles;
    if (triangles)
    {
        // Stored indices are not trusted to stay inside the vertices.
        if (!mesh->ValidateIndices(source.vertexCount, source.indices, source.indexCount, true))
            return false;
        // Without this the random ranges used below would be empty: strips draw from 2 upwards,
        // lists from 0 to triangleCount.
        if (source.strip ? source.indexCount < 3 : source.triangleCount == 0)
            return false;
    }

    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    const Matrix4x4f scale = transform != nullptr ? transform->GetWorldScaleMatrix() : Matrix4x4f::identity;
    Matrix3x3f scale3;
    scale3.FromMatrix4x4(scale);
    Matrix3x3f normalMatrix = orientation;
    normalMatrix *= scale3;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: with
    // scale (2, 1, 1), normal (1, 1, 0) turns towards (0.5, 1, 0). Orientation is already
    // included, so n is not rotated again below.
    normalMatrix.InvertTranspose();

    Rand& rand = GetMeshRandom();
    // The index survives from the last call, and the mesh may have fewer vertices now.
    if (m_Systematic && m_SystematicIndex >= source.vertexCount)
        m_SystematicIndex = 0;
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        Vector3f position, normal;
        if (m_Systematic)
        {
            position = source.positions[m_SystematicIndex];
            normal = source.normals.IsNull() ? Vector3f(0, 0, 0) : source.normals[m_SystematicIndex];
            // With 3 vertices, 5 particles take 0, 1, 2, 0, 1 and the next call begins at 2.
            if (++m_SystematicIndex >= source.vertexCount)
                m_SystematicIndex = 0;
        }
        else if (triangles)
        {
            const uint16_t* corners;
            if (source.strip)
            {
                uint32_t last;
                // Fails only if every triangle of the strip is degenerate, so it already shows at
                // the first new particle.
                if (!PickStripTriangle(rand, source, last))
                    return false;
                corners = source.indices + last - 2;
            }
            else
            {
                // Triangle k owns indices 3k to 3k + 2. Each triangle is equally likely whatever
                // its area, so finely divided parts of the mesh receive more particles.
                corners = source.indices + 3 * uint32_t(RandomRangeInt(rand, 0, int32_t(source.triangleCount)));
            }
            source.Blend(corners, RandomBarycentric(rand), position, normal);
        }
        else
        {
            const uint32_t vertex = uint32_t(RandomRangeInt(rand, 0, int32_t(source.vertexCount)));
            position = source.positions[vertex];
            normal = source.normals.IsNull() ? Vector3f(0, 0, 0) : source.normals[vertex];
        }

        Particle& particle = particles[i];
        InitParticleEnergy(rand, particle);
        PlaceInFrame(rand, baseVelocity, particle);
        // Scale comes first, in the mesh's own axes, and orientation follows when the point is
        // added to the position from PlaceInFrame.
        const Vector3f local = scale.MultiplyPoint3(position);
        const Vector3f n = source.normals.IsNull() ? Vector3f(0, 0, 0)
                                                   : NormalizeFast(normalMatrix.MultiplyVector3(normal));
        particle.position += orientation.MultiplyVector3(local);
        // Without normals n is zero and the normal speed drops out, but its random value is still
        // drawn, so the sequence of draws stays the same.
        particle.velocity = baseVelocity + n * RandomInRange(rand, m_MinNormalVelocity, m_MaxNormalVelocity);
        particle.velocity +=
            orientation.MultiplyVector3(Scale(RandomPointInsideUnitSphere(rand), m_RndVelocity));
        InitRotationColorAndSize(rand, particle);
        m_Info.bounds.Encapsulate(particle.position);
    }
    return true;
}
