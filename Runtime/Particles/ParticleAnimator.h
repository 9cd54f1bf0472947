#pragma once
// ParticleAnimator (class 12): ages, moves, colours, grows and turns the
// particles of the emitter on its game object, removes the dead ones, and
// can destroy its game object once the effect is over. The emitter's update
// runs it. One generator (seed 2) serves every instance. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/Particle.h"

class Rand;

class ParticleAnimator : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(ParticleAnimator, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    enum { kColorKeys = 5 };
    enum Autodestruct
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructArmedAndSeen = 2, // armed, and particles have existed
    };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    static Rand& GetAnimatorRandom();

    void Update(ParticleArray& particles, ParticleEmitterInfo& info, float dt);
    // Whether the game object goes as soon as the array is empty.
    bool WillAutodestruct(const ParticleEmitterInfo& info) const;

    void GetColorAnimation(ColorRGBAf* out) const;
    void SetColorAnimation(const ColorRGBAf* colors);
    ColorRGBA32& ColorKey(int i) { return m_ColorAnimation[i]; }

    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    void SetAutodestruct(bool value) { m_Autodestruct = value ? kAutodestructArmed : kAutodestructOff; }
    int GetAutodestructState() const { return m_Autodestruct; }
    bool GetDoesAnimateColor() const { return m_DoesAnimateColor; }
    void SetDoesAnimateColor(bool value) { m_DoesAnimateColor = value; }
    void SetWorldRotationAxis(const Vector3f& value) { m_WorldRotationAxis = value; }
    void SetLocalRotationAxis(const Vector3f& value) { m_LocalRotationAxis = value; }
    void SetSizeGrow(float value) { m_SizeGrow = value; }
    void SetRndForce(const Vector3f& value) { m_RndForce = value; }
    void SetForce(const Vector3f& value) { m_Force = value; }
    void SetDamping(float value) { m_Damping = value; }
    void SetStopSimulation(bool value) { m_StopSimulation = value; }
    const Vector3f& GetWorldRotationAxis() const { return m_WorldRotationAxis; }
    const Vector3f& GetLocalRotationAxis() const { return m_LocalRotationAxis; }
    const Vector3f& GetRndForce() const { return m_RndForce; }
    const Vector3f& GetForce() const { return m_Force; }
    float GetDamping() const { return m_Damping; }
    float GetSizeGrow() const { return m_SizeGrow; }
    bool GetStopSimulation() const { return m_StopSimulation; }

protected:
    ~ParticleAnimator() override;

private:
    void Animate(ParticleArray& particles, ParticleEmitterInfo& info, float dt);

    bool m_DoesAnimateColor;
    ColorRGBA32 m_ColorAnimation[kColorKeys];
    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    float m_SizeGrow;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping;
    bool m_StopSimulation;
    int m_Autodestruct;
};

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    static const char* const kKeyNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                                      "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < kColorKeys; ++i)
        transfer.Transfer(m_ColorAnimation[i], kKeyNames[i]);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow");
    transfer.Transfer(m_RndForce, "rndForce");
    transfer.Transfer(m_Force, "force");
    transfer.Transfer(m_Damping, "damping");
    transfer.Transfer(m_StopSimulation, "stopSimulation");
    // Stored as a bool: true keeps an armed state and arms an off one.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (!autodestruct)
        m_Autodestruct = kAutodestructOff;
    else if (m_Autodestruct == kAutodestructOff)
        m_Autodestruct = kAutodestructArmed;
}
