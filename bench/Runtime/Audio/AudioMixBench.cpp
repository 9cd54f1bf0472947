// The kit's mixer: a 1024-frame stereo block of 8, 32 and 128 3-D voices
// (Doppler pitch, rolloff callback) against a plain float add of the same
// samples; and one second of 44100 Hz resampled to 48000 Hz by the kit
// against libsamplerate's linear and fastest sinc converters; and a block
// through each built-in unit (the mix alone shows what the unit adds)
// against a plain copy of it.

#include "Platform/soundkit/SoundKit.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Frames in one block. The plain loops and the item counts use it, so it must match what one block
// of MixBlocks produces.
const unsigned kBlock = 1024;

// A constant that ignores the channel and the distance, so the figures include the cost of calling
// back but no curve arithmetic.
float HalfGain(SoundKit::Channel, float)
{
    return 0.5f;
}

// Owns one sound system per benchmark run and releases it at scope end. Don't copy a Kit: both
// copies would release the same system.
struct Kit
{
    explicit Kit(int sampleRate)
    {
        SoundKit::CreateSystem(&system);
        system->SetSoftwareFormat(sampleRate, SoundKit::kFormatPCMFloat, 2, 6, 1);
        system->SetSteppedClock(true);
        system->Init(200, 0, nullptr);
        system->Set3DRolloffCallback(&HalfGain);
    }
    ~Kit() { system->Release(); }

    // Makes a mono 1000 Hz sine at half amplitude. With 44100 frames at 44100 Hz it holds exactly
    // 1000 cycles, so a loop joins without a click.
    SoundKit::Sound* Sine(int rate, unsigned frames, uint32_t extraMode)
    {
        // This buffer dies on return, so the sound must not need the pointer after CreateSound.
        std::vector<float> samples(frames);
        for (unsigned i = 0; i < frames; ++i)
            samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * float(i) / float(rate));
        SoundKit::CreateSoundInfo info;
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        // Length is in bytes, at 4 per mono float frame: 44100 frames give 176400. Raw data has no
        // header, so the rate, format and channel count must come from here too.
        info.length = frames * 4;
        info.channelCount = 1;
        info.defaultFrequency = rate;
        info.format = SoundKit::kFormatPCMFloat;
        SoundKit::Sound* sound = nullptr;
        system->CreateSound(reinterpret_cast<const char*>(samples.data()),
                            SoundKit::kModeOpenMemory | SoundKit::kModeOpenRaw | extraMode, &info, &sound);
        return sound;
    }

    SoundKit::System* system = nullptr;
};

void BM_Voices3D(benchmark::State& state)
{
    Kit kit(44100);
    SoundKit::Sound* sound = kit.Sine(44100, 44100, SoundKit::kModeCustomRolloff | SoundKit::kModeLoopNormal);
    for (int i = 0; i < state.range(0); ++i)
    {
        SoundKit::Channel channel;
        kit.system->PlaySound(-1, sound, false, &channel);
        SoundKit::ChannelSetMode(channel, SoundKit::kMode3D | SoundKit::kModeLoopNormal);
        // Spreads the voices out: voice 9 gets x = 2 - 3 = -1 and z = 14. The constant velocity
        // keeps the Doppler shift in play although the positions are never updated.
        const SoundKit::Vector position{float(i % 7) - 3.0f, 0.0f, 5.0f + float(i)};
        const SoundKit::Vector velocity{0.0f, 0.0f, -10.0f};
        SoundKit::ChannelSet3DAttributes(channel, &position, &velocity);
    }
    for (auto _ : state)
        kit.system->MixBlocks(1);
    // Items are output frames, not frames times voices, so the rate falls as voices are added.
    // BM_PlainAdd counts the same way.
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Each voice has its own stretch of mono source, added to both sides of the interleaved mix. With
// 8 voices of 0.25 every sample ends at 2.0.
void BM_PlainAdd(benchmark::State& state)
{
    const size_t voices = size_t(state.range(0));
    std::vector<float> source(voices * kBlock, 0.25f);
    std::vector<float> mix(kBlock * 2);
    for (auto _ : state)
    {
        // Cleared in each iteration, or the sums would keep growing from one block to the next.
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (size_t v = 0; v < voices; ++v)
            for (unsigned i = 0; i < kBlock; ++i)
            {
                mix[i * 2] += source[v * kBlock + i];
                mix[i * 2 + 1] += source[v * kBlock + i];
            }
        benchmark::DoNotOptimize(mix.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_KitResample(benchmark::State& state)
{
    // The output runs at 48000 Hz and the sound at 44100 Hz, so each output frame advances the
    // source by 0.91875 frames.
    Kit kit(48000);
    SoundKit::Sound* sound = kit.Sine(44100, 44100, SoundKit::kModeLoopNormal);
    SoundKit::Channel channel;
    kit.system->PlaySound(-1, sound, false, &channel);
    SoundKit::ChannelSetMode(channel, SoundKit::kMode2D | SoundKit::kModeLoopNormal);
    // The 47 blocks use about 44218 source frames, slightly more than the 44100 in the sound, so
    // looping is needed to keep the voice playing.
    for (auto _ : state)
        kit.system->MixBlocks(47); // 48128 frames: one second at 48000 Hz
}

void Libsamplerate(benchmark::State& state, int converter)
{
    std::vector<float> in(44100);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * float(i) / 44100.0f);
    // Room for more than the 48000 frames that the ratio yields from 44100, so the output isn't
    // cut short.
    std::vector<float> out(48128);
    for (auto _ : state)
    {
        // Refilled for each call because src_simple writes its frame counts back into it. That
        // function also sets up and frees a converter each time, which is part of the measured
        // cost.
        SRC_DATA data;
        std::memset(&data, 0, sizeof(data));
        data.data_in = in.data();
        data.data_out = out.data();
        data.input_frames = long(in.size());
        data.output_frames = long(out.size());
        data.src_ratio = 48000.0 / 44100.0;
        src_simple(&data, converter, 1);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_SrcLinear(benchmark::State& state)
{
    Libsamplerate(state, SRC_LINEAR);
}

void BM_SrcSincFastest(benchmark::State& state)
{
    Libsamplerate(state, SRC_SINC_FASTEST);
}
// One 1024-frame stereo block through a built-in unit on the master group,
// against copying the same block.
void BM_Effect(benchmark::State& state)
{
    Kit kit(44100);
    SoundKit::Sound* sound = kit.Sine(44100, 44100, SoundKit::kModeLoopNormal);
    SoundKit::Channel channel;
    kit.system->PlaySound(-1, sound, false, &channel);
    SoundKit::ChannelGroup* master = nullptr;
    kit.system->GetMasterChannelGroup(&master);
    SoundKit::DSP* dsp = nullptr;
    kit.system->CreateDSPByType(int(state.range(0)), &dsp);
    // On the master group the unit processes the finished mix rather than a single voice. Its
    // parameters stay as created.
    SoundKit::GroupAddDSP(master, dsp);
    for (auto _ : state)
        kit.system->MixBlocks(1);
}

// Keep this setup equal to BM_Effect without the unit, since the difference between the two is
// read as the unit's own cost.
void BM_MixOnly(benchmark::State& state)
{
    Kit kit(44100);
    SoundKit::Sound* sound = kit.Sine(44100, 44100, SoundKit::kModeLoopNormal);
    SoundKit::Channel channel;
    kit.system->PlaySound(-1, sound, false, &channel);
    for (auto _ : state)
        kit.system->MixBlocks(1);
}

void BM_PlainCopy(benchmark::State& state)
{
    // Two interleaved channels of 1024 frames: 2048 floats, or 8192 bytes a copy.
    std::vector<float> source(kBlock * 2, 0.25f), block(kBlock * 2);
    for (auto _ : state)
    {
        std::memcpy(block.data(), source.data(), block.size() * sizeof(float));
        benchmark::DoNotOptimize(block.data());
    }
}
} // namespace

// The part before the slash groups a baseline with its rivals. Arg arrives as state.range(0),
// which is a unit type for BM_Effect and a voice count for the Voices entries.
BENCHMARK(BM_PlainCopy)->Name("Effect/baseline");
BENCHMARK(BM_MixOnly)->Name("Effect/mixOnly");
BENCHMARK(BM_Effect)->Name("Effect/lowPass")->Arg(SoundKit::kDSPTypeLowPass);
BENCHMARK(BM_Effect)->Name("Effect/highPass")->Arg(SoundKit::kDSPTypeHighPass);
BENCHMARK(BM_Effect)->Name("Effect/echo")->Arg(SoundKit::kDSPTypeEcho);
BENCHMARK(BM_Effect)->Name("Effect/distortion")->Arg(SoundKit::kDSPTypeDistortion);
BENCHMARK(BM_Effect)->Name("Effect/chorus")->Arg(SoundKit::kDSPTypeChorus);
BENCHMARK(BM_Effect)->Name("Effect/sfxReverb")->Arg(SoundKit::kDSPTypeSFXReverb);
BENCHMARK(BM_PlainAdd)->Name("Voices8/baseline")->Arg(8);
BENCHMARK(BM_Voices3D)->Name("Voices8/kit3D")->Arg(8);
BENCHMARK(BM_PlainAdd)->Name("Voices32/baseline")->Arg(32);
BENCHMARK(BM_Voices3D)->Name("Voices32/kit3D")->Arg(32);
BENCHMARK(BM_PlainAdd)->Name("Voices128/baseline")->Arg(128);
BENCHMARK(BM_Voices3D)->Name("Voices128/kit3D")->Arg(128);
// Here the linear converter is the baseline. An iteration covers about a second of audio rather
// than one block, hence microseconds.
BENCHMARK(BM_SrcLinear)->Name("Resample1s/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitResample)->Name("Resample1s/kit")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SrcSincFastest)->Name("Resample1s/srcSincFastest")->Unit(benchmark::kMicrosecond);
