/*
 * Keeps a cutoff, a resonance Q and a level curve, and passes the first two to the low-pass unit
 * of the AudioFilter base. The curve never goes to the unit; CheckConsistency makes sure that it
 * has at least one key.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(AudioLowPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode), m_CutoffFrequency(5000.0f), m_LowpassResonanceQ(1.0f)
{
    SetDSPType(SoundKit::kDSPTypeLowPass);
}

AudioLowPassFilter::~AudioLowPassFilter() {}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = Clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
    {
        // The key is made from the clamped cutoff: 5000 gives 1 - 5000 / 22000, about 0.773.
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f - m_CutoffFrequency / 22000.0f, 0.0f, 0.0f));
        m_LowpassLevelCustomCurve.ResetEvaluationCache();
    }
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // Emptied first, so that CheckConsistency builds the key anew from the default cutoff.
    m_LowpassLevelCustomCurve.SetKeys(nullptr, 0);
    CheckConsistency();
}

void AudioLowPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_LowpassResonanceQ);
}
