// Distance attenuation of a source's channels: the gain by rolloff mode and
// the kit's rolloff callback, which runs on the mixing thread with the kit
// lock held and reads only the parameters the main thread published.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"

#include <cmath>
#include <cstdint>

float ComputeRolloffGain(AudioRolloffParameters& parameters, float distance)
{
    const float minDistance = parameters.minDistance;
    const float maxDistance = parameters.maxDistance;
    float gain;
    switch (parameters.rolloffMode)
    {
    case 0:
    {
        float d = distance;
        // Scales only the stretch beyond the minimum, so the gain is still 1 at the minimum
        // itself. With minimum 1, scale 2 and distance 3, d becomes 5 and the gain 0.2 instead of
        // 0.33.
        if (d > minDistance && parameters.rolloffScale != 1.0f)
            d = minDistance + parameters.rolloffScale * (d - minDistance);
        // Keeps the division finite at distance zero; the large quotient is then clamped to 1
        // below.
        if (d < 0.000001f)
            d = 0.000001f;
        gain = minDistance / d;
        break;
    }
    case 1:
        if (maxDistance - minDistance <= 0.0f)
            return 1.0f;
        // With minimum 10 and maximum 110, distance 60 gives 0.5. Nearer than the minimum exceeds
        // 1 and past the maximum goes negative; the final clamp handles both.
        gain = (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case 2:
        if (!(maxDistance > 0.0f))
            return 1.0f;
        gain = parameters.customCurve.Evaluate(distance / maxDistance);
        break;
    default: return 1.0f;
    }
    // Written as a negated test so that NaN also ends as silence.
    if (!(gain > 0.0f))
        return 0.0f;
    return gain > 1.0f ? 1.0f : gain;
}

void AudioSource::PublishRolloffParameters()
{
    AudioManager* manager = GetAudioManagerPtr();
    SoundKit::System* system = manager != nullptr ? manager->GetSoundSystem() : nullptr;
    // Holds off the mixing thread until every field and the curve keys are replaced, so
    // RolloffCallback can't read a half-updated set. Without a system the copy is made unlocked.
    if (system != nullptr)
        system->LockDSP();
    m_Rolloff.minDistance = m_MinDistance;
    m_Rolloff.maxDistance = m_MaxDistance;
    m_Rolloff.rolloffMode = m_RolloffMode;
    m_Rolloff.rolloffScale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
    m_Rolloff.customCurve.SetKeys(m_RolloffCustomCurve.GetKeys().data(), m_RolloffCustomCurve.GetKeyCount());
    m_Rolloff.customCurve.SetPreWrapMode(m_RolloffCustomCurve.GetPreWrapMode());
    m_Rolloff.customCurve.SetPostWrapMode(m_RolloffCustomCurve.GetPostWrapMode());
    if (system != nullptr)
        system->UnlockDSP();
}

AudioSource* AudioSource::FromChannel(SoundKit::Channel channel)
{
    void* userData = nullptr;
    if (channel == 0 || SoundKit::ChannelGetUserData(channel, &userData) != SoundKit::kSoundOK || userData == nullptr)
        return nullptr;
    const uintptr_t value = reinterpret_cast<uintptr_t>(userData);
    // Bit 0 of the user data is a tag: set for a OneShot, clear for an AudioSource. Pointer
    // alignment leaves that bit free, and it must be masked off before the OneShot is read.
    if ((value & 1u) != 0)
        return reinterpret_cast<OneShot*>(value & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(userData);
}

float AudioSource::RolloffCallback(SoundKit::Channel channel, float distance)
{
    AudioSource* source = FromChannel(channel);
    if (source == nullptr)
        return 0.0f;
    return ComputeRolloffGain(source->m_Rolloff, distance);
}
