#pragma once
// AudioDistortionFilter (class 170): a distortion of the given level (0 clean, 1 hardest).
// Setters store the value unclamped and push every parameter; the clamps
// apply at the consistency check.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

class AudioDistortionFilter : public AudioFilter
{
public:
    DECLARE_OBJECT_CLASS(AudioDistortionFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float value) { StoreAndUpdate(m_DistortionLevel, value); }

protected:
    ~AudioDistortionFilter() override;

private:
    float m_DistortionLevel;
};

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
