/*
 * Ties the life of one kit DSP unit to a component. Init creates the unit, a derived class's
 * Update fills it through SetParameter, the manager hooks switch its bypass, and Cleanup releases
 * it. While m_DSP is null, parameter and bypass changes are skipped, and the fields keep the
 * settings until a unit exists.
 */
#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

IMPLEMENT_CLASS(AudioFilter)

AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_DSPType(0), m_DSP(nullptr)
{
}

AudioFilter::~AudioFilter()
{
    Cleanup();
}

void AudioFilter::PostLoad(int mode)
{
    Super::PostLoad(mode);
    Update();
}

SoundKit::DSP* AudioFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
    {
        // A unit made again after the sound system reopened plays the
        // filter's settings, not the kit's defaults.
        Init();
        Update();
    }
    return m_DSP;
}

void AudioFilter::Init()
{
    if (m_DSP != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    SoundKit::System* system = manager != nullptr ? manager->GetSoundSystem() : nullptr;
    if (system == nullptr || system->CreateDSPByType(m_DSPType, &m_DSP) != SoundKit::kSoundOK)
    {
        // Null again, so the next GetOrCreateDSP or AddToManager tries once more.
        m_DSP = nullptr;
        return;
    }
    SoundKit::DSPSetBypass(m_DSP, !GetEnabled());
}

void AudioFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    SoundKit::DSPRelease(m_DSP);
    m_DSP = nullptr;
}

void AudioFilter::AddToManager()
{
    Init();
    // Pushed before the bypass is lifted, so the unit does not start on old or default parameters.
    Update();
    if (m_DSP != nullptr)
        SoundKit::DSPSetBypass(m_DSP, false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        SoundKit::DSPSetBypass(m_DSP, true);
}

void AudioFilter::SetParameter(int index, float value)
{
    if (m_DSP != nullptr)
        SoundKit::DSPSetParameter(m_DSP, index, value);
}
