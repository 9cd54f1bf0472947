/*
 * Keeps a cutoff and a resonance Q and passes them to the high-pass unit of the AudioFilter base.
 * Update copies both fields to the unit, whether a setter or the base calls it.
 */
#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(AudioHighPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode)
    , m_CutoffFrequency(5000.0f)
    , m_HighpassResonanceQ(1.0f)
{
    SetDSPType(SoundKit::kDSPTypeHighPass);
}

AudioHighPassFilter::~AudioHighPassFilter() {}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A cutoff of 5 becomes 10 and one of 30000 becomes 22000.
    m_CutoffFrequency = Clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = Clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    // The same defaults as in the constructor; keep the two in step.
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::Update()
{
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}
