#pragma once
// AudioChorusFilter (class 166): a chorus: the dry signal and three wet taps around the delay, moved by a
// low-frequency oscillator of the given rate and depth, with feedback.
// Setters store the value unclamped and push every parameter; the clamps
// apply at the consistency check.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

class AudioChorusFilter : public AudioFilter
{
public:
    DECLARE_OBJECT_CLASS(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()

    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void Update() override;

    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value) { StoreAndUpdate(m_DryMix, value); }
    float GetWetMix1() const { return m_WetMix1; }
    void SetWetMix1(float value) { StoreAndUpdate(m_WetMix1, value); }
    float GetWetMix2() const { return m_WetMix2; }
    void SetWetMix2(float value) { StoreAndUpdate(m_WetMix2, value); }
    float GetWetMix3() const { return m_WetMix3; }
    void SetWetMix3(float value) { StoreAndUpdate(m_WetMix3, value); }
    float GetDelay() const { return m_Delay; }
    void SetDelay(float value) { StoreAndUpdate(m_Delay, value); }
    float GetRate() const { return m_Rate; }
    void SetRate(float value) { StoreAndUpdate(m_Rate, value); }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value) { StoreAndUpdate(m_Depth, value); }
    float GetFeedback() const { return m_FeedBack; }
    void SetFeedback(float value) { StoreAndUpdate(m_FeedBack, value); }

protected:
    ~AudioChorusFilter() override;

private:
    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    float m_Delay;
    float m_Rate;
    float m_Depth;
    float m_FeedBack;
};

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_FeedBack, "m_FeedBack");
}
