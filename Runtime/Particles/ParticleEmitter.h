#pragma once
// ParticleEmitter (class 88, abstract): owns a legacy particle array and
// runs, once per frame, its emission and its game object's companions: the
// ParticleAnimator, the WorldParticleCollider and the ParticleRenderer. The
// concrete emitters (EllipsoidParticleEmitter, MeshParticleEmitter) place
// the new particles. Every emitter of an active game object is in one global
// list, updated by TickParticleEmitters in the order the emitters joined.
// Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/Particle.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Rand;

class ParticleEmitter : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(ParticleEmitter, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void PostLoad(int mode) override;
    void Deactivate(int mode) override;

    // One frame of emission and of the companions' work.
    void UpdateParticles(float dt);
    // Appends up to count particles; invDeltaTime scales the emitter
    // velocity the new particles inherit.
    void Emit(unsigned count, float invDeltaTime);
    // The scripts' "emit a count now": from the current position, with no
    // inherited velocity.
    void EmitNow(unsigned count);
    // Rotation in degrees, angular velocity in degrees per second.
    void EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                      const ColorRGBA32& color, float rotation, float angularVelocity);
    void EmitParticle(const InternalEmitParticleArguments& arguments);
    void ClearParticles();
    void SetParticles(const ScriptParticle* records, int count);
    // Logs "Reading out of bounds particles" and copies nothing for a range
    // that does not fit the array.
    void GetParticles(ScriptParticle* out, int first, int count) const;
    int GetParticleCount() const { return static_cast<int>(m_Particles.size()); }

    ParticleArray& GetParticleArray() { return m_Particles; }
    const ParticleArray& GetParticleArray() const { return m_Particles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    const ParticleEmitterInfo& GetInfo() const { return m_Info; }
    bool IsInEmitterList() const { return m_ListNode.IsInList(); }

    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value) { m_UseWorldSpace = value; }
    bool GetOneShot() const { return m_OneShot; }
    void SetOneShot(bool value) { m_OneShot = value; }

    // Script setters store 0 for a negative value.
    void SetMinSize(float value) { m_MinSize = ClampNegative(value); }
    void SetMaxSize(float value) { m_MaxSize = ClampNegative(value); }
    void SetMinEnergy(float value) { m_MinEnergy = ClampNegative(value); }
    void SetMaxEnergy(float value) { m_MaxEnergy = ClampNegative(value); }
    void SetMinEmission(float value) { m_MinEmission = ClampNegative(value); }
    void SetMaxEmission(float value) { m_MaxEmission = ClampNegative(value); }
    void SetRndAngularVelocity(float value) { m_RndAngularVelocity = ClampNegative(value); }
    float GetMinSize() const { return m_MinSize; }
    float GetMaxSize() const { return m_MaxSize; }
    float GetMinEnergy() const { return m_MinEnergy; }
    float GetMaxEnergy() const { return m_MaxEnergy; }
    float GetMinEmission() const { return m_MinEmission; }
    float GetMaxEmission() const { return m_MaxEmission; }
    void SetWorldVelocity(const Vector3f& value) { m_WorldVelocity = value; }
    void SetLocalVelocity(const Vector3f& value) { m_LocalVelocity = value; }
    void SetRndVelocity(const Vector3f& value) { m_RndVelocity = value; }
    void SetEmitterVelocityScale(float value) { m_EmitterVelocityScale = value; }
    void SetTangentVelocity(const Vector3f& value) { m_TangentVelocity = value; }
    void SetAngularVelocity(float value) { m_AngularVelocity = value; }
    void SetRndRotation(bool value) { m_RndRotation = value; }
    const Vector3f& GetWorldVelocity() const { return m_WorldVelocity; }
    const Vector3f& GetLocalVelocity() const { return m_LocalVelocity; }
    const Vector3f& GetRndVelocity() const { return m_RndVelocity; }
    const Vector3f& GetTangentVelocity() const { return m_TangentVelocity; }
    float GetAngularVelocity() const { return m_AngularVelocity; }
    float GetRndAngularVelocity() const { return m_RndAngularVelocity; }
    float GetEmitterVelocityScale() const { return m_EmitterVelocityScale; }
    bool GetRndRotation() const { return m_RndRotation; }

    // The base generator (seed 5): the emission rates of every emitter.
    static Rand& GetEmitterRandom();

protected:
    ~ParticleEmitter() override;

    // Fills every particle from firstIndex to the end of the array and grows
    // the bounds by each; returns false when it could fill none.
    virtual bool InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                                  const Matrix3x3f& orientation, size_t firstIndex) = 0;

    // Helpers of the concrete emitters, in their generator's order of draws.
    void InitParticleEnergy(Rand& rand, Particle& particle) const;
    void PlaceInFrame(Rand& rand, const Vector3f& baseVelocity, Particle& particle) const;
    void InitRotationColorAndSize(Rand& rand, Particle& particle) const;

    static float ClampNegative(float value) { return value < 0.0f ? 0.0f : value; }

    bool m_Enabled;
    bool m_Emit;
    float m_MinSize, m_MaxSize;
    float m_MinEnergy, m_MaxEnergy;
    float m_MinEmission, m_MaxEmission;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_RndVelocity;
    float m_EmitterVelocityScale;
    Vector3f m_TangentVelocity;
    float m_AngularVelocity;
    float m_RndAngularVelocity;
    bool m_RndRotation;
    bool m_UseWorldSpace;
    bool m_OneShot;

    ParticleArray m_Particles;
    ParticleEmitterInfo m_Info;
    Vector3f m_EmitterPosition;
    Vector3f m_PreviousEmitterPosition;

private:
    void TimedEmit(float dt);
    void ResetEmitterPosition();
    void UpdateListMembership();

    float m_EmissionFraction;
    bool m_FirstEmit;
    ListNode<ParticleEmitter> m_ListNode;
};

// The player loop's legacy particle step: every emitter of the list by the
// frame's delta time; nothing below 1e-4 s.
void TickParticleEmitters();
// The emitters of active game objects, in joining order.
List<ParticleEmitter>& GetParticleEmitterList();

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_Emit, "m_Emit");
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize");
    transfer.Transfer(m_MaxSize, "maxSize");
    transfer.Transfer(m_MinEnergy, "minEnergy");
    transfer.Transfer(m_MaxEnergy, "maxEnergy");
    transfer.Transfer(m_MinEmission, "minEmission");
    transfer.Transfer(m_MaxEmission, "maxEmission");
    transfer.Transfer(m_WorldVelocity, "worldVelocity");
    transfer.Transfer(m_LocalVelocity, "localVelocity");
    transfer.Transfer(m_RndVelocity, "rndVelocity");
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity");
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity");
    transfer.Transfer(m_RndRotation, "rndRotation");
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}
