/*
 * Declares an emitter whose shape is two serialized values, the ellipsoid and the minimum range.
 * InitNewParticles reads them for each new particle, so a setter affects later emissions and
 * leaves living particles where they are.
 */
#pragma once
// EllipsoidParticleEmitter (class 15): spawns particles in an ellipsoid
// around the emitter, optionally only in its outer shell. One generator
// (seed 3) serves every instance. Main thread only.

#include "Runtime/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()

    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static Rand& GetEllipsoidRandom();

    const Vector3f& GetEllipsoid() const { return m_Ellipsoid; }
    void SetEllipsoid(const Vector3f& value) { m_Ellipsoid = value; }
    float GetMinEmitterRange() const { return m_MinEmitterRange; }
    void SetMinEmitterRange(float value) { m_MinEmitterRange = value; }

protected:
    ~EllipsoidParticleEmitter() override;
    bool InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& orientation,
                          size_t firstIndex) override;

private:
    // Half axes in the emitter's frame; the default (1, 1, 1) is a unit sphere.
    Vector3f m_Ellipsoid;
    // A share of the volume, not of the radius: 0.125 leaves a core of half the radius empty, 0
    // fills the ellipsoid.
    float m_MinEmitterRange;
};

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid");
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
