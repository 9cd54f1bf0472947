// The bindings of OrrexEngine.AudioClip that do more than forward (the
// forwards are rows of InternalCalls.tsv): making a clip for a script, and
// its samples in and out as float arrays of whole frames.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/BindingForwards.h"

namespace
{
// The frames whole in an array of `count` floats, from the sample offset on.
// A clip without channels (one whose creation the kit refused) moves none,
// and nor does a negative offset or an array shorter than a frame.
bool FramesOf(const AudioClip& clip, MonoArray* data, int offsetSamples, unsigned int* frames)
{
    const int channels = clip.GetChannelCount();
    if (channels <= 0 || offsetSamples < 0)
        return false;
    *frames = unsigned(ArrayLength(data)) / unsigned(channels);
    return *frames != 0;
}
} // namespace

MonoObject* OrrexEngine_AudioClip_Construct_Internal()
{
    Object* clip = Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault);
    return ObjectResult(clip);
}

void OrrexEngine_AudioClip_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ResolveInstance<AudioClip>(self);
    unsigned int frames = 0;
    if (FramesOf(clip, data, offsetSamples, &frames))
        clip.SetData(ArrayElements<float>(data), frames, unsigned(offsetSamples));
}

void OrrexEngine_AudioClip_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ResolveInstance<AudioClip>(self);
    unsigned int frames = 0;
    if (FramesOf(clip, data, offsetSamples, &frames))
        clip.GetData(ArrayElements<float>(data), frames, unsigned(offsetSamples));
}
