// libFuzzer target: an AnimationClip read from arbitrary bytes by its read
// transfer (plain or compressed rotation curves), then every curve sampled
// across its range, the clip cropped and sampled again.

#include "FuzzAnimationClip.h"

#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Serialize/TransferObjectBytes.h"

namespace
{
template<class Entries>
void SampleAll(Entries& entries, float start, float end)
{
    for (auto& entry : entries)
    {
        if (entry.curve.GetKeyCount() < 1)
            continue;
        for (int i = -1; i <= 9; ++i)
            entry.curve.EvaluateClamped(start + (end - start) * float(i) / 8.0f);
    }
}

void SampleClip(AnimationClip& clip)
{
    const std::pair<float, float> range = clip.GetTimeRange();
    SampleAll(clip.GetRotationCurves(), range.first, range.second);
    SampleAll(clip.GetPositionCurves(), range.first, range.second);
    SampleAll(clip.GetScaleCurves(), range.first, range.second);
    SampleAll(clip.GetFloatCurves(), range.first, range.second);
    for (FloatCurve& entry : clip.GetFloatCurves())
        entry.curve.Evaluate(range.second * 2.5f);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeAnimationClipFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data, data + size);
    AnimationClip* clip = NewFuzzAnimationClip();
    bool outOfBounds = false;
    ReadObjectFromBytes(*clip, 0, bytes, &outOfBounds);
    clip->PostLoad(0);
    SampleClip(*clip);
    // Sample rates from a file can be anything; cropping divides by them.
    if (clip->GetSampleRate() > 1.0f && clip->GetSampleRate() < 1000.0f)
    {
        clip->CropToFrameRange(1, 40, true);
        clip->MarkChanged();
        SampleClip(*clip);
    }
    DeleteObject(clip);
    return 0;
}
