// The mixer: one DSP block at a time, each channel resampled into its group's
// stereo bus, groups summed up the tree through their DSP chains and gains.

#include "Platform/soundkit/SoundKitState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SoundKit
{

namespace
{
const float kSpeedOfSound = 340.0f;

float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Sub(const Vector& a, const Vector& b)
{
    return Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector Cross(const Vector& a, const Vector& b)
{
    return Vector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void PanGains(float pan, float* left, float* right)
{
    *left = pan > 0.0f ? 1.0f - pan : 1.0f;
    *right = pan < 0.0f ? 1.0f + pan : 1.0f;
}

struct ChannelMix
{
    float left, right;
    double step; // source frames per output frame
};

ChannelMix ComputeChannelMix(const KitState& kit, const ChannelSlot& slot, Channel handle)
{
    ChannelMix mix;
    double frequency = slot.frequency;
    float pan = slot.pan;
    float gain = slot.mute ? 0.0f : slot.volume;
    if ((slot.mode & kMode3D) != 0)
    {
        const Vector toSource = Sub(slot.position3D, kit.listenerPosition);
        const float distance = std::sqrt(Dot(toSource, toSource));
        float attenuation;
        if (slot.sound != nullptr && (slot.sound->mode & kModeCustomRolloff) != 0)
            attenuation = kit.rolloffCallback != nullptr ? kit.rolloffCallback(handle, distance) : 1.0f;
        else
            attenuation = slot.minDistance / (distance > slot.minDistance ? distance : slot.minDistance);
        if (!std::isfinite(attenuation))
            attenuation = 0.0f;
        attenuation = attenuation < 0.0f ? 0.0f : (attenuation > 1.0f ? 1.0f : attenuation);

        float pan3D = 0.0f;
        if (distance > 1e-6f)
        {
            const Vector right = Cross(kit.listenerUp, kit.listenerForward);
            const float rightLength = std::sqrt(Dot(right, right));
            if (rightLength > 1e-6f)
                pan3D = Dot(toSource, right) / (distance * rightLength);
            pan3D *= 1.0f - slot.spread / 360.0f;

            // Speeds toward each other along the line between them.
            const float k = kit.dopplerScale * slot.dopplerLevel;
            const Vector unitToListener{-toSource.x / distance, -toSource.y / distance, -toSource.z / distance};
            const float sourceSpeed = Dot(slot.velocity3D, unitToListener) * k;
            const float listenerSpeed = -Dot(kit.listenerVelocity, unitToListener) * k;
            float denominator = kSpeedOfSound - sourceSpeed;
            if (denominator < kSpeedOfSound * 0.1f)
                denominator = kSpeedOfSound * 0.1f;
            double factor = (kSpeedOfSound + listenerSpeed) / denominator;
            factor = factor < 0.1 ? 0.1 : (factor > 10.0 ? 10.0 : factor);
            frequency *= 1.0 + (factor - 1.0) * slot.panLevel;
        }
        const float level = slot.panLevel;
        pan = pan * (1.0f - level) + pan3D * level;
        gain *= (1.0f - level) + attenuation * level;
    }
    PanGains(pan, &mix.left, &mix.right);
    mix.left *= gain;
    mix.right *= gain;
    mix.step = frequency > 0.0 ? frequency / kit.sampleRate : 0.0;
    return mix;
}

// One sample of a decoded sound, inlined so the mixing loop has no switch.
template<int Format>
inline float SampleAt(const unsigned char* samples, size_t index)
{
    if constexpr (Format == kFormatPCM8)
        return int8_t(samples[index]) * (1.0f / 128.0f);
    else if constexpr (Format == kFormatPCM16)
    {
        const unsigned char* p = samples + index * 2;
        return int16_t(uint16_t(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
    }
    else
    {
        float v;
        std::memcpy(&v, samples + index * 4, 4);
        return v;
    }
}

// Reads through ReadSample: any format and channel count.
struct AnySample
{
    const Sound& sound;
    float operator()(unsigned int frame, int c) const { return ReadSample(sound, frame, c); }
};

// A user stream's frames: sound frame `base` sits at the ring's read
// counter, later frames (wrapping past the sound's end) after it.
struct StreamSample
{
    const Sound& sound;
    unsigned int base;
    uint64_t readCounter;
    unsigned int ringFrames;
    float operator()(unsigned int frame, int c) const
    {
        const unsigned int offset = frame >= base ? frame - base : frame + sound.frames - base;
        return ReadSample(sound, unsigned((readCounter + offset) % ringFrames), c);
    }
};

template<int Format, int Channels>
struct FixedSample
{
    const unsigned char* samples;
    float operator()(unsigned int frame, int c) const { return SampleAt<Format>(samples, size_t(frame) * Channels + c); }
};

const double kFixedOne = 4294967296.0; // positions in 32.32 fixed point inside a run
const uint64_t kMaxRun = 256;

#if defined(__SSE2__)
// Frames at0..at3 of a mono sound in `a`, the frames after them in `b`.
template<class Read>
inline void ReadMonoFour(const Read& read, const unsigned int (&at)[4], __m128* a, __m128* b)
{
    *a = _mm_setr_ps(read(at[0], 0), read(at[1], 0), read(at[2], 0), read(at[3], 0));
    *b = _mm_setr_ps(read(at[0] + 1, 0), read(at[1] + 1, 0), read(at[2] + 1, 0), read(at[3] + 1, 0));
}

// Float samples: each frame and the next in one load.
inline void ReadMonoFour(const FixedSample<kFormatPCMFloat, 1>& read, const unsigned int (&at)[4], __m128* a,
                         __m128* b)
{
    __m128 pair[4];
    for (int k = 0; k < 4; ++k)
        pair[k] = _mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(read.samples + size_t(at[k]) * 4)));
    const __m128 low = _mm_unpacklo_ps(pair[0], pair[1]);  // a0 a1 b0 b1
    const __m128 high = _mm_unpacklo_ps(pair[2], pair[3]); // a2 a3 b2 b3
    *a = _mm_movelh_ps(low, high);
    *b = _mm_movehl_ps(high, low);
}
#endif

// `count` interpolated frames of a mono sound from `fixed` added to both
// sides of the bus; returns the position after them. Four frames go at a
// time where SSE2 is there: the reads stay scalar, the fraction, the
// interpolation and both sides go four wide, in the same operations as one
// frame alone, so every sample comes out the same to the bit.
template<class Read>
uint64_t MixMonoRun(const Read& read, uint64_t fixed, uint64_t increment, uint64_t count, float left, float right,
                    float* out)
{
    const float scale = float(1.0 / kFixedOne);
    uint64_t k = 0;
#if defined(__SSE2__)
    if (count >= 4)
    {
        const __m128 scale4 = _mm_set1_ps(scale);
        const __m128 high4 = _mm_set1_ps(65536.0f);
        const __m128i low16 = _mm_set1_epi32(0xFFFF);
        const __m128 left4 = _mm_set1_ps(left);
        const __m128 right4 = _mm_set1_ps(right);
        const uint64_t increment2 = increment * 2, increment3 = increment * 3, increment4 = increment * 4;
        // The four 32-bit fractions step on their own; they wrap as the
        // low words of the positions do.
        __m128i fraction = _mm_setr_epi32(int(uint32_t(fixed)), int(uint32_t(fixed + increment)),
                                          int(uint32_t(fixed + increment2)), int(uint32_t(fixed + increment3)));
        const __m128i fractionStep = _mm_set1_epi32(int(uint32_t(increment4)));
        for (; k + 4 <= count; k += 4, out += 8, fixed += increment4)
        {
            const unsigned int at[4] = {unsigned(fixed >> 32), unsigned((fixed + increment) >> 32),
                                        unsigned((fixed + increment2) >> 32), unsigned((fixed + increment3) >> 32)};
            __m128 a, b;
            ReadMonoFour(read, at, &a, &b);
            // The fraction as a float: its two 16-bit halves convert
            // exactly and their sum rounds once, as a direct conversion does.
            const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fraction, 16)), high4);
            const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(fraction, low16));
            const __m128 t = _mm_mul_ps(_mm_add_ps(high, low), scale4);
            fraction = _mm_add_epi32(fraction, fractionStep);
            const __m128 value = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t));
            const __m128 l = _mm_mul_ps(value, left4);
            const __m128 r = _mm_mul_ps(value, right4);
            _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_unpacklo_ps(l, r)));
            _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_unpackhi_ps(l, r)));
        }
    }
#endif
    for (; k < count; ++k, out += 2, fixed += increment)
    {
        const unsigned int at = unsigned(fixed >> 32);
        const float t = float(uint32_t(fixed)) * scale;
        const float a = read(at, 0);
        const float value = a + (read(at + 1, 0) - a) * t;
        out[0] += value * left;
        out[1] += value * right;
    }
    return fixed;
}

// Frames [first, frames) of the channel into the bus; false when a sound that
// does not loop ran out (the caller ends the channel). Runs of frames whose
// two reads both lie inside the sound step in fixed point without checks;
// the frames around the end go one at a time.
template<int Channels, class Read>
bool MixFrames(const Read& read, unsigned int soundFrames, bool loop, const ChannelMix& mix, float* bus,
               unsigned int first, unsigned int frames, double* positionInOut)
{
    double position = *positionInOut;
    unsigned int i = first;
    const uint64_t increment = uint64_t(mix.step * kFixedOne);
    const uint64_t lastInside = uint64_t(soundFrames - 1) << 32;
    while (i < frames)
    {
        if (position >= soundFrames)
        {
            if (!loop)
                return false;
            position = std::fmod(position, double(soundFrames));
        }
        uint64_t fixed = uint64_t(position * kFixedOne);
        if (fixed < lastInside)
        {
            uint64_t run = increment != 0 ? (lastInside - fixed + increment - 1) / increment : frames - i;
            if (run > frames - i)
                run = frames - i;
            float* out = bus + size_t(i) * 2;
            if constexpr (Channels == 1)
            {
                if (run > kMaxRun)
                    run = kMaxRun;
                fixed = MixMonoRun(read, fixed, increment, run, mix.left, mix.right, out);
            }
            else
            {
                for (uint64_t k = 0; k < run; ++k, out += 2, fixed += increment)
                {
                    const unsigned int at = unsigned(fixed >> 32);
                    const float t = float(uint32_t(fixed)) * float(1.0 / kFixedOne);
                    const float a = read(at, 0);
                    const float b = read(at, 1);
                    out[0] += (a + (read(at + 1, 0) - a) * t) * mix.left;
                    out[1] += (b + (read(at + 1, 1) - b) * t) * mix.right;
                }
            }
            i += unsigned(run);
            position = double(fixed) / kFixedOne;
            continue;
        }
        const unsigned int at = unsigned(position);
        const float t = float(position - at);
        unsigned int next = at + 1;
        if (next >= soundFrames)
            next = loop ? 0 : at;
        const float a = read(at, 0);
        const float left = a + (read(next, 0) - a) * t;
        float right = left;
        if constexpr (Channels == 2)
        {
            const float b = read(at, 1);
            right = b + (read(next, 1) - b) * t;
        }
        bus[i * 2] += left * mix.left;
        bus[i * 2 + 1] += right * mix.right;
        position += mix.step;
        ++i;
    }
    *positionInOut = position;
    return true;
}

// One unit over a stereo block in place, unless bypassed.
void RunDSP(const KitState& kit, DSP& dsp, float* block, unsigned int frames)
{
    if (dsp.bypass)
        return;
    if (dsp.effect != nullptr)
        dsp.effect->Process(block, frames, kit.sampleRate);
    else if (dsp.description.read != nullptr)
        dsp.description.read(&dsp, block, frames, 2);
}

// A user stream's next frames from its ring, which gives up the frames
// played. Without all of them read ahead yet, the block is silent and the
// channel keeps its place.
bool MixStream(Sound& sound, bool loop, const ChannelMix& mix, float* target, unsigned int first, unsigned int frames,
               double* position)
{
    UserStream& stream = *sound.stream;
    stream.loops = loop;
    const unsigned int base = unsigned(*position);
    unsigned int need = unsigned(*position + mix.step * (frames - first)) - base + 2;
    if (!loop)
        need = std::min(need, sound.frames - std::min(sound.frames, base)); // the end ends the channel
    if (stream.seekPending || stream.Ahead() < need)
        return true;
    const StreamSample read{sound, base, stream.readCounter, stream.ringFrames};
    const bool more = sound.channels == 1
                          ? MixFrames<1>(read, sound.frames, loop, mix, target, first, frames, position)
                          : MixFrames<2>(read, sound.frames, loop, mix, target, first, frames, position);
    const unsigned int now = unsigned(*position);
    stream.readCounter += now >= base ? now - base : now + sound.frames - base;
    return more;
}

// The sound's next frames into `target` from frame `first`; false when a
// sound that does not loop ran out.
bool MixSound(const ChannelSlot& slot, const ChannelMix& mix, float* target, unsigned int first, unsigned int frames,
              double* position)
{
    const Sound& sound = *slot.sound;
    const bool loop = (slot.mode & kModeLoopNormal) != 0 && (slot.mode & kModeLoopOff) == 0;
    if (sound.stream != nullptr)
        return MixStream(*slot.sound, loop, mix, target, first, frames, position);
    const unsigned char* samples = sound.samples.data();
    // The common layouts get loops of their own; the rest read through ReadSample.
    if (sound.format == kFormatPCM16 && sound.channels == 1)
        return MixFrames<1>(FixedSample<kFormatPCM16, 1>{samples}, sound.frames, loop, mix, target, first, frames, position);
    if (sound.format == kFormatPCM16 && sound.channels == 2)
        return MixFrames<2>(FixedSample<kFormatPCM16, 2>{samples}, sound.frames, loop, mix, target, first, frames, position);
    if (sound.format == kFormatPCMFloat && sound.channels == 1)
        return MixFrames<1>(FixedSample<kFormatPCMFloat, 1>{samples}, sound.frames, loop, mix, target, first, frames, position);
    if (sound.format == kFormatPCMFloat && sound.channels == 2)
        return MixFrames<2>(FixedSample<kFormatPCMFloat, 2>{samples}, sound.frames, loop, mix, target, first, frames, position);
    if (sound.format == kFormatPCM8 && sound.channels == 1)
        return MixFrames<1>(FixedSample<kFormatPCM8, 1>{samples}, sound.frames, loop, mix, target, first, frames, position);
    if (sound.channels == 1)
        return MixFrames<1>(AnySample{sound}, sound.frames, loop, mix, target, first, frames, position);
    return MixFrames<2>(AnySample{sound}, sound.frames, loop, mix, target, first, frames, position);
}

// Adds the channel's next frames to its group bus from frame `first` of the
// block; ends the channel at the end of a sound that does not loop. A
// channel with a chain, or one playing a unit, fills a block of its own
// first, which its units then process.
void MixChannel(KitState& kit, ChannelSlot& slot, Channel handle, unsigned int first, unsigned int frames)
{
    if (slot.sound != nullptr && slot.sound->frames == 0)
    {
        FreeChannel(slot);
        return;
    }
    const ChannelMix mix = ComputeChannelMix(kit, slot, handle);
    float* bus = slot.group != nullptr ? slot.group->mix.data() : kit.master->mix.data();
    float* target = bus;
    if (!slot.dsps.empty() || slot.sourceDSP != nullptr || slot.history.Keeping())
    {
        kit.channelBlock.assign(size_t(frames) * 2, 0.0f);
        target = kit.channelBlock.data();
    }
    double position = slot.position;
    bool more = true;
    if (slot.sourceDSP != nullptr)
    {
        RunDSP(kit, *slot.sourceDSP, target, frames);
        for (unsigned int i = 0; i < frames; ++i)
        {
            target[i * 2] = i < first ? 0.0f : target[i * 2] * mix.left;
            target[i * 2 + 1] = i < first ? 0.0f : target[i * 2 + 1] * mix.right;
        }
    }
    else
    {
        more = MixSound(slot, mix, target, first, frames, &position);
    }
    for (DSP* dsp : slot.dsps)
        RunDSP(kit, *dsp, target, frames);
    if (slot.history.Keeping())
        slot.history.Record(target, frames);
    if (target != bus)
        for (unsigned int i = 0; i < frames * 2; ++i)
            bus[i] += target[i];
    if (!more)
    {
        FreeChannel(slot);
        return;
    }
    slot.position = position;
}

// Sums the children into the group's bus, runs its DSP chain, applies its gain.
void FinishGroup(KitState& kit, ChannelGroup& group, unsigned int frames)
{
    for (ChannelGroup* child : group.children)
    {
        FinishGroup(kit, *child, frames);
        for (unsigned int i = 0; i < frames * 2; ++i)
            group.mix[i] += child->mix[i];
    }
    for (DSP* dsp : group.dsps)
        RunDSP(kit, *dsp, group.mix.data(), frames);
    if (&group == kit.master)
        MixReverbs(kit, group.mix.data(), frames);
    for (unsigned int i = 0; i < frames * 2; ++i)
        group.mix[i] *= group.volume;
    // Keep the newest samples for wave data and spectra: always those of
    // the master, which the listener reads; another group's, like a
    // channel's, from its first query on. Every audio source makes two
    // groups, and a ring each zeroed at once cost a level that brings in
    // many sources 5 ms of its arrival frame.
    if (&group == kit.master)
        group.history.Keep();
    if (group.history.Keeping())
        group.history.Record(group.mix.data(), frames);
}
} // namespace

void MixBlock()
{
    KitState& kit = Kit();
    if (kit.master == nullptr)
    {
        kit.dspClock += kit.dspBufferLength;
        return;
    }
    const unsigned int frames = kit.dspBufferLength;
    for (ChannelGroup* group : kit.groups)
        group->mix.assign(size_t(frames) * 2, 0.0f);
    const uint64_t blockStart = kit.dspClock;
    for (size_t i = 0; i < kit.channels.size(); ++i)
    {
        ChannelSlot& slot = kit.channels[i];
        if (!slot.inUse || slot.paused)
            continue;
        if (slot.startClock >= blockStart + frames)
            continue;
        // A delayed start begins on its exact sample inside the block.
        const unsigned int first = slot.startClock > blockStart ? unsigned(slot.startClock - blockStart) : 0;
        const Channel handle = ((slot.generation & 0xFFFFF) << 12) | uint32_t(i + 1);
        MixChannel(kit, slot, handle, first, frames);
    }
    // Groups whose parent was released hang under nothing and are not heard.
    FinishGroup(kit, *kit.master, frames);
    kit.wavFile.Write(kit.master->mix.data(), size_t(frames) * 2);
    DeliverRecordings(kit, frames);
    kit.dspClock += frames;
}

} // namespace SoundKit
