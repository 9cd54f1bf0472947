/*
 * Holds an echo's settings and hands them to the kit unit that the AudioFilter base wraps. The
 * constructor picks the unit type, the base creates the unit, and Update copies the four fields
 * into its parameters. A setter reaches an existing unit at once, while CheckConsistency changes
 * the fields without pushing them itself.
 */
#include "Runtime/Audio/AudioEchoFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioEchoFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode), m_Delay(500), m_DecayRatio(0.5f), m_WetMix(1.0f), m_DryMix(1.0f)
{
    SetDSPType(SoundKit::kDSPTypeEcho);
}

AudioEchoFilter::~AudioEchoFilter() {}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as a signed integer, so a stored 0xFFFFFFFF is -1 and becomes 10.
    m_Delay = uint32_t(std::min(std::max(int32_t(m_Delay), 10), 5000));
    m_DecayRatio = Clamp(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = Clamp(m_WetMix, 0.0f, 1.0f);
    m_DryMix = Clamp(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::SetDelay(float milliseconds)
{
    // A float beyond the unsigned range is undefined to convert: saturate it.
    uint32_t delay = 0;
    // The literal rounds to 4294967296 as a float. The next float below it, 4294967040, still
    // fits, so the cast stays in range; 12.9 is stored as 12.
    if (milliseconds >= 4294967295.0f)
        delay = 0xFFFFFFFFu;
    else if (milliseconds > 0.0f)
        delay = uint32_t(milliseconds);
    StoreAndUpdate(m_Delay, delay);
}

void AudioEchoFilter::Update()
{
    // Index 2 is skipped, and the dry mix comes before the wet one.
    SetParameter(0, float(m_Delay));
    SetParameter(1, m_DecayRatio);
    SetParameter(3, m_DryMix);
    SetParameter(4, m_WetMix);
}
