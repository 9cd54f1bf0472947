#pragma once
// AudioHighPassFilter (class 165): a resonant high-pass of the given cutoff (Hz) and resonance Q.
// Setters store the value unclamped and push every parameter; the clamps
// apply at the consistency check.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

class AudioHighPassFilter : public AudioFilter
{
public:
    DECLARE_OBJECT_CLASS(AudioHighPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value) { StoreAndUpdate(m_CutoffFrequency, value); }
    float GetHighpassResonanceQ() const { return m_HighpassResonanceQ; }
    void SetHighpassResonanceQ(float value) { StoreAndUpdate(m_HighpassResonanceQ, value); }

protected:
    ~AudioHighPassFilter() override;

private:
    float m_CutoffFrequency;
    float m_HighpassResonanceQ;
};

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
