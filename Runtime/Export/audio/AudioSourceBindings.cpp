// The bindings of OrrexEngine.AudioSource that do more than forward (the
// forwards are rows of InternalCalls.tsv): the play delay's rate, one-shots
// and the three properties that are no longer supported.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdint>

namespace
{
// The script's delay counts samples at 44100 Hz; the source's counts output
// samples. A product beyond 64 bits saturates rather than overflow the
// conversion.
uint64_t ToOutputSamples(uint64_t delay)
{
    if (delay == 0)
        return 0;
    AudioManager* manager = GetAudioManagerPtr();
    const int rate = manager != nullptr ? manager->GetOutputSampleRate() : 0;
    const double samples = double(delay) * (double(rate) / 44100.0);
    if (!(samples > 0.0))
        return 0;
    if (samples >= 18446744073709551615.0)
        return UINT64_MAX;
    return uint64_t(samples);
}

void ReportUnsupported(const char* property)
{
    ErrorString(std::string(property) + " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");
}
} // namespace

void OrrexEngine_AudioSource_Play(MonoObject* self, uint64_t delay)
{
    const uint64_t outputDelay = ToOutputSamples(delay);
    ResolveInstance<AudioSource>(self).Play(outputDelay);
}

// A null clip returns before the source is looked up, so a destroyed source
// raises only when there is something to play.
void OrrexEngine_AudioSource_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    if (ConvertWrapper<AudioClip>(clip) == nullptr)
        return;
    AudioSource& source = ResolveInstance<AudioSource>(self);
    source.PlayOneShot(ResolveInstance<AudioClip>(clip), volumeScale);
}

float OrrexEngine_AudioSource_get_minVolume(MonoObject*)
{
    ReportUnsupported("minVolume");
    return 0.0f;
}

void OrrexEngine_AudioSource_set_minVolume(MonoObject*, float)
{
    ReportUnsupported("minVolume");
}

float OrrexEngine_AudioSource_get_maxVolume(MonoObject*)
{
    ReportUnsupported("maxVolume");
    return 0.0f;
}

void OrrexEngine_AudioSource_set_maxVolume(MonoObject*, float)
{
    ReportUnsupported("maxVolume");
}

float OrrexEngine_AudioSource_get_rolloffFactor(MonoObject*)
{
    ReportUnsupported("rolloffFactor");
    return 0.0f;
}

void OrrexEngine_AudioSource_set_rolloffFactor(MonoObject*, float)
{
    ReportUnsupported("rolloffFactor");
}
