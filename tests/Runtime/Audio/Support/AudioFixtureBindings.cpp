#include "AudioFixtureBindings.h"

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"

#include <cmath>

namespace
{
// The delay, in output samples, of the source's last scheduled play.
uint64_t ScheduledDelay(MonoObject* source)
{
    return ResolveInstance<AudioSource>(source).GetScheduledDelay();
}

// Parameter `index` of a filter's kit unit; NaN without a unit.
float FilterParameter(MonoObject* filter, int index)
{
    SoundKit::DSP* unit = ResolveInstance<AudioFilter>(filter).GetDSP();
    float value = NAN;
    if (unit == nullptr || SoundKit::DSPGetParameter(unit, index, &value) != SoundKit::kSoundOK)
        return NAN;
    return value;
}
} // namespace

void RegisterAudioFixtureBindings()
{
    RegisterInternalCall("OrrexEngineAudioTests.AudioFixtures::ScheduledDelay", BindingEntry<&ScheduledDelay>());
    RegisterInternalCall("OrrexEngineAudioTests.AudioFixtures::FilterParameter", BindingEntry<&FilterParameter>());
}
