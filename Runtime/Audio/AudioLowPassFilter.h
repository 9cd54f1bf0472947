#pragma once
// AudioLowPassFilter (class 169): a resonant low-pass of the given cutoff
// (Hz) and resonance Q. Its level curve is not used by the filter: the audio
// source on the same game object evaluates it by distance and drives the
// cutoff with it. Setters store the value unclamped and push every
// parameter; the clamps apply at the consistency check.

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

class AudioLowPassFilter : public AudioFilter
{
public:
    DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);

    // Clamps, then gives an empty curve the one key (0, 1 - cutoff / 22000).
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value) { StoreAndUpdate(m_CutoffFrequency, value); }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float value) { StoreAndUpdate(m_LowpassResonanceQ, value); }
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }

protected:
    ~AudioLowPassFilter() override;

private:
    float m_CutoffFrequency;
    float m_LowpassResonanceQ;
    AnimationCurve m_LowpassLevelCustomCurve;
};

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
