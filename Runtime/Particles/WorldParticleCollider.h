#pragma once
// WorldParticleCollider (class 76): bounces the particles of the emitter on
// its game object off the physics world, one ray per moving particle along
// the path it travelled this frame, and can tell both sides of each hit
// with "OnParticleCollision". The emitter's update runs it after the
// animator. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/Particle.h"
#include "Runtime/Core/Utilities/BitField.h"

class WorldParticleCollider : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(WorldParticleCollider, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void Update(ParticleArray& particles, ParticleEmitterInfo& info, float dt);

    void SetBounceFactor(float value) { m_BounceFactor = value; }
    void SetCollisionEnergyLoss(float value) { m_CollisionEnergyLoss = value; }
    void SetCollidesWith(uint32_t mask) { m_CollidesWith.m_Bits = mask; }
    void SetSendCollisionMessage(bool value) { m_SendCollisionMessage = value; }
    void SetMinKillVelocity(float value) { m_MinKillVelocity = value; }
    float GetBounceFactor() const { return m_BounceFactor; }
    uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }

protected:
    ~WorldParticleCollider() override;

private:
    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    BitField m_CollidesWith;
    bool m_SendCollisionMessage;
    float m_MinKillVelocity;
};

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}
