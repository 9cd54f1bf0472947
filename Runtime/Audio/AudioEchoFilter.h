#pragma once
// AudioEchoFilter (class 168): an echo of the given delay (ms) whose every
// return is the one before times the decay ratio, mixed with the dry signal.
// Setters store the value unclamped and push every parameter; the clamps
// apply at the consistency check.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

#include <cstdint>

class AudioEchoFilter : public AudioFilter
{
public:
    DECLARE_OBJECT_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    // The script's delay is a float; it is stored as whole milliseconds
    // toward zero, negative and NaN as 0.
    float GetDelay() const { return float(m_Delay); }
    void SetDelay(float milliseconds);
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float value) { StoreAndUpdate(m_DecayRatio, value); }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float value) { StoreAndUpdate(m_WetMix, value); }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { StoreAndUpdate(m_DryMix, value); }

protected:
    ~AudioEchoFilter() override;

private:
    uint32_t m_Delay;
    float m_DecayRatio;
    float m_WetMix;
    float m_DryMix;
};

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
