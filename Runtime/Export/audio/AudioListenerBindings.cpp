// The sample queries of OrrexEngine.AudioListener: the whole mix, through
// the sound kit's master group. The array's length is the count the kit is
// asked for; without a group, or for a count the kit refuses, the array
// stays as it is.
#include "Platform/soundkit/SoundKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/BindingForwards.h"

namespace
{
SoundKit::ChannelGroup* MasterGroup()
{
    AudioManager* manager = GetAudioManagerPtr();
    SoundKit::System* system = manager != nullptr ? manager->GetSoundSystem() : nullptr;
    SoundKit::ChannelGroup* group = nullptr;
    if (system == nullptr || system->GetMasterChannelGroup(&group) != SoundKit::kSoundOK)
        return nullptr;
    return group;
}
} // namespace

void OrrexEngine_AudioListener_GetOutputDataHelper(MonoArray* samples, int channel)
{
    if (SoundKit::ChannelGroup* group = MasterGroup())
        SoundKit::GroupGetWaveData(group, ArrayElements<float>(samples), ArrayLength(samples), channel);
}

void OrrexEngine_AudioListener_GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
{
    if (SoundKit::ChannelGroup* group = MasterGroup())
        SoundKit::GroupGetSpectrum(group, ArrayElements<float>(samples), ArrayLength(samples), channel, window);
}
