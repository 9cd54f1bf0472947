#pragma once
// MeshParticleEmitter (class 87): spawns particles at the vertices or on the
// triangles of a mesh, at random or walking the vertices in order, with a
// speed along the surface normal. A mesh filter on the same game object
// hands it its mesh. One generator (seed 4) serves every instance. Main
// thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleEmitter.h"

#include <cstdint>

class Mesh;

class MeshParticleEmitter : public ParticleEmitter
{
public:
    DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()

    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static Rand& GetMeshRandom();

    void Reset() override;

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    bool GetInterpolateTriangles() const { return m_InterpolateTriangles; }
    void SetInterpolateTriangles(bool value) { m_InterpolateTriangles = value; }
    bool GetSystematic() const { return m_Systematic; }
    void SetSystematic(bool value) { m_Systematic = value; }
    void SetNormalVelocity(float minimum, float maximum)
    {
        m_MinNormalVelocity = minimum;
        m_MaxNormalVelocity = maximum;
    }
    float GetMinNormalVelocity() const { return m_MinNormalVelocity; }
    float GetMaxNormalVelocity() const { return m_MaxNormalVelocity; }
    // The next vertex of the systematic walk.
    uint32_t GetSystematicIndex() const { return m_SystematicIndex; }

protected:
    ~MeshParticleEmitter() override;
    bool InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& orientation,
                          size_t firstIndex) override;

private:
    bool m_InterpolateTriangles;
    bool m_Systematic;
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;
    PPtr<Mesh> m_Mesh;
    uint32_t m_SystematicIndex;
};

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}
