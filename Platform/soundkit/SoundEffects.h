#pragma once
// The kit's built-in DSP units, each processing a group's stereo block in
// place on the mixing thread (kit lock held). Parameters, by index, with
// their ranges (values beyond are clamped) and defaults:
//
// 3 low-pass, 5 high-pass: resonant biquads (12 dB per octave).
//   0 cutoff Hz 10..22000 (5000); 1 resonance Q 1..10 (1): the gain at the
//   cutoff is Q (0 dB at Q 1).
// 6 echo: a feedback delay line.
//   0 delay ms 10..5000 (500); 1 decay 0..1 (0.5), each return that times
//   the one before; 2 max channels (unused); 3 dry 0..1 (1); 4 wet 0..1 (1).
// 8 distortion: the odd waveshaper y = (1 + k) x / (1 + k |x|) with
//   k = 2 l / (1 - l), l the level 0..1 (0.5, at most 0.999); level 0 passes
//   the input unchanged; the output never leaves -1..1.
// 12 chorus: three taps on one delay line, each swung by a sine LFO (tap
//   phases 0, 90 and 180 degrees) between delay × (1 - depth) and
//   delay × (1 + depth).
//   0 dry 0..1 (0.5); 1-3 wet of taps 1-3 0..1 (0.5); 4 delay ms 0.1..100
//   (40); 5 rate Hz 0..20 (0.8); 6 depth 0..1 (0.03); 7 feedback of tap 1
//   into the line 0..1 (0).
// 17 SFX reverb: a pre-delayed bank of eight feedback combs into two
//   all-passes. Each comb's feedback is 10^(-3 d / T) for its delay d, so the
//   tail falls 60 dB in the decay time T.
//   0 dry level mB -10000..0 (0); 1 room mB -10000..0 (0), the wet gain;
//   2 room HF mB -10000..0 (0), the wet gain above the HF reference; 3 decay
//   time s 0.1..20 (1); 4 decay HF ratio 0.1..2 (0.5), the decay time above
//   the HF reference as a share of T; 5 reflections mB -10000..1000 (-10000),
//   one early tap; 6 reflections delay s 0..0.3 (0.02); 7 reverb mB
//   -10000..2000 (0), added to room for the tail; 8 reverb delay s 0..0.1
//   (0.04), the tail's pre-delay after the reflections; 9 diffusion %
//   0..100 (100), the all-pass gain (0.7 at 100); 10 density % 0..100 (100),
//   the comb lengths (half at 0); 11 HF reference Hz 20..20000 (5000);
//   12 room LF mB -10000..0 (0), the wet gain below the LF reference;
//   13 LF reference Hz 20..1000 (250). Millibels are gains of 10^(mB / 2000).

#include "Platform/soundkit/SoundKit.h"

#include <memory>

namespace SoundKit
{

class SoundEffect
{
public:
    virtual ~SoundEffect() = default;
    // Stereo interleaved frames, in place.
    virtual void Process(float* samples, unsigned int frames, int sampleRate) = 0;
    int GetParameterCount() const { return m_Count; }
    float GetParameter(int index) const { return m_Values[index]; }
    // Clamped to the parameter's range.
    void SetParameter(int index, float value);

protected:
    struct Range
    {
        float low, high, initial;
    };
    SoundEffect(const Range* ranges, int count);
    static const int kMaxParameters = 16;
    const Range* m_Ranges;
    int m_Count;
    float m_Values[kMaxParameters];
};

// Null for a type the kit has no unit for.
std::unique_ptr<SoundEffect> CreateSoundEffect(int type);

} // namespace SoundKit
