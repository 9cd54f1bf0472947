// The kit's built-in DSP units on the master group, measured in the mix:
// filter gains by frequency, echo returns, distortion harmonics, chorus taps,
// reverb decay and levels, bypass and parameters.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace SoundKit;

namespace
{
const int kRate = 44100;
const double kPi = 3.14159265358979323846;

double Decibels(double ratio)
{
    // The floor keeps a silent signal away from log10(0) and reads it as -240 dB, which still
    // satisfies an upper bound.
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

// Amplitude of one frequency in a channel, by a single-bin transform.
double ToneAmplitude(const std::vector<float>& mix, int channel, double frequency, size_t first, size_t count)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        // Correlating with both cosine and sine makes the result independent of the tone's phase.
        // The usual window of 17640 frames is 0.4 s, which holds a whole number of cycles of each
        // frequency the tests measure (400 at 1000 Hz), so other harmonics do not leak in.
        const double a = 2.0 * kPi * frequency * double(i) / kRate;
        re += mix[(first + i) * 2 + channel] * std::cos(a);
        im += mix[(first + i) * 2 + channel] * std::sin(a);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(count);
}

// Seconds for the energy decay curve (backward integration) of the left
// channel from frame `first` to fall from -5 to -35 dB, times two: the time
// a 60 dB fall takes.
double DecayTime(const std::vector<float>& mix, size_t first)
{
    // One entry more than there are frames: the last stays 0 and starts the backward sum, in which
    // entry i holds the energy from frame i to the end.
    std::vector<double> remaining(mix.size() / 2 - first + 1, 0.0);
    for (size_t i = remaining.size() - 1; i-- > 0;)
        remaining[i] = remaining[i + 1] + double(mix[(first + i) * 2]) * mix[(first + i) * 2];
    size_t at5 = 0, at35 = 0;
    for (size_t i = 0; i < remaining.size(); ++i)
    {
        // Energy is already a squared quantity, hence 10 and not 20 times the logarithm. The floor
        // covers the last entry, which is 0.
        const double level = 10.0 * std::log10(std::max(remaining[i] / remaining[0], 1e-30));
        if (at5 == 0 && level <= -5.0)
            at5 = i;
        if (level <= -35.0)
        {
            at35 = i;
            break;
        }
    }
    // Only 30 dB of the fall is measured, which avoids both the onset and the faint end of the
    // tail; doubling it gives the time for 60 dB.
    return 2.0 * double(at35 - at5) / kRate;
}

// Each test renders into a WAV file of its own system and measures that file. Settings come before
// Init, units and sounds after it, and Mix last, because it closes the system. A test that needs a
// second rendering calls TearDown and SetUp itself.
class SoundEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTestHooks();
        // The process id keeps test processes running side by side from writing to the same file.
        m_WavPath = "soundkit-effects-" + std::to_string(getpid()) + ".wav";
        ASSERT_EQ(kSoundOK, CreateSystem(&m_System));
        m_System->SetOutput(kOutputNoSound);
        // Float stereo is what the measurements assume when they index frame * 2 + channel.
        m_System->SetSoftwareFormat(kRate, kFormatPCMFloat, 2, 6, 1);
        m_System->SetOutputFile(m_WavPath.c_str());
        // Time moves only through MixBlocks, so delays can be checked to the exact frame.
        m_System->SetSteppedClock(true);
        ASSERT_EQ(kSoundOK, m_System->Init(32, 0, nullptr));
        m_System->GetMasterChannelGroup(&m_Master);
    }
    void TearDown() override
    {
        m_System->Release();
        std::remove(m_WavPath.c_str());
    }

    DSP* AddUnit(int type, std::initializer_list<std::pair<int, float>> parameters = {})
    {
        DSP* dsp = nullptr;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_EQ(kSoundOK, m_System->CreateDSPByType(type, &dsp));
        for (const auto& parameter : parameters)
            EXPECT_EQ(kSoundOK, DSPSetParameter(dsp, parameter.first, parameter.second));
        // Added after its parameters are set, so the unit does not process a block with its
        // defaults.
        GroupAddDSP(m_Master, dsp);
        return dsp;
    }

    void Play(const std::vector<float>& samples)
    {
        Sound* sound = nullptr;
        const std::vector<unsigned char> bytes = EncodeTestFile(samples, kRate, 1, kTestWavFloat);
        CreateSoundInfo info;
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        info.length = unsigned(bytes.size());
        ASSERT_EQ(kSoundOK, m_System->CreateSound(reinterpret_cast<const char*>(bytes.data()),
                                                  kModeOpenMemory | kMode2D, &info, &sound));
        Channel channel;
        ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &channel));
    }

    std::vector<float> Mix(double seconds)
    {
        // Blocks are 1024 frames, and the added one covers the fraction cut off: 0.5 s is 22050
        // frames, or 21.5 blocks, so 22 are mixed. Blocks mixed before this call are in the file
        // as well.
        m_System->MixBlocks(unsigned(seconds * kRate / 1024.0) + 1);
        // The file is complete only once the system is closed, so no more can be mixed after this
        // until the next SetUp.
        m_System->Close();
        return ReadWavFloats(m_WavPath);
    }

    static std::vector<float> Impulse(double seconds, float height = 1.0f)
    {
        // A single nonzero sample at frame 0: whatever is heard later comes from the unit under
        // test.
        std::vector<float> samples(size_t(seconds * kRate), 0.0f);
        samples[0] = height;
        return samples;
    }

    System* m_System = nullptr;
    ChannelGroup* m_Master = nullptr;
    std::string m_WavPath;
};
} // namespace

TEST_F(SoundEffectsTest, UnitsKnowTheirParametersDefaultsAndRanges)
{
    DSP* dsp = nullptr;
    // An unsupported type leaves the output pointer null.
    EXPECT_EQ(kSoundErrUnsupportedFormat, m_System->CreateDSPByType(4, &dsp));
    EXPECT_EQ(nullptr, dsp);
    struct Case
    {
        int type, index;
        float initial, set, stored;
    };
    // Each row gives the value a new unit starts with, a value to set and the value read back.
    // Values out of range are clamped, not refused: a low-pass cutoff of 30000 is stored as 22000,
    // a high-pass cutoff of 5 as 10.
    const Case cases[] = {
        {kDSPTypeLowPass, 0, 5000, 30000, 22000}, {kDSPTypeLowPass, 1, 1, 0.5f, 1},
        {kDSPTypeHighPass, 0, 5000, 5, 10},       {kDSPTypeEcho, 0, 500, 7000, 5000},
        {kDSPTypeEcho, 4, 1, 0.25f, 0.25f},       {kDSPTypeDistortion, 0, 0.5f, 2, 1},
        {kDSPTypeChorus, 4, 40, 0, 0.1f},         {kDSPTypeChorus, 6, 0.03f, 0.5f, 0.5f},
        {kDSPTypeSFXReverb, 3, 1, 25, 20},        {kDSPTypeSFXReverb, 5, -10000, 5000, 1000},
        {kDSPTypeSFXReverb, 11, 5000, 10, 20},    {kDSPTypeSFXReverb, 13, 250, 250, 250},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(kSoundOK, m_System->CreateDSPByType(c.type, &dsp));
        float value = -1;
        ASSERT_EQ(kSoundOK, DSPGetParameter(dsp, c.index, &value));
        EXPECT_FLOAT_EQ(c.initial, value) << c.type << "/" << c.index;
        ASSERT_EQ(kSoundOK, DSPSetParameter(dsp, c.index, c.set));
        DSPGetParameter(dsp, c.index, &value);
        EXPECT_FLOAT_EQ(c.stored, value) << c.type << "/" << c.index;
        // A wrong index is an error, unlike a wrong value. Index 13 is used in the table, so 14
        // probes just past it.
        EXPECT_EQ(kSoundErrInvalidParam, DSPSetParameter(dsp, 14, 0));
        EXPECT_EQ(kSoundErrInvalidParam, DSPGetParameter(dsp, -1, &value));
        DSPRelease(dsp);
    }
}

TEST_F(SoundEffectsTest, LowAndHighPassGainsByFrequency)
{
    struct Case
    {
        int type;
        float cutoff;
        double frequency, lowDB, highDB;
    };
    // The last two columns bound the gain in decibels. Near the cutoff the bounds are loose, -4 to
    // 2 dB; two of the stop-band rows ask for at least 30 dB of loss a decade away, and -200 there
    // is no real lower limit.
    const Case cases[] = {
        {kDSPTypeLowPass, 1000, 100, -1, 1},    {kDSPTypeLowPass, 1000, 1000, -4, 2},
        {kDSPTypeLowPass, 1000, 10000, -200, -30}, {kDSPTypeLowPass, 10, 1000, -200, -60},
        {kDSPTypeHighPass, 1000, 10000, -1, 1}, {kDSPTypeHighPass, 1000, 1000, -4, 2},
        {kDSPTypeHighPass, 1000, 100, -200, -30},
    };
    for (const Case& c : cases)
    {
        // The fixture has already set up a system and each Mix closes one, so every case starts by
        // replacing it.
        TearDown();
        SetUp();
        AddUnit(c.type, {{0, c.cutoff}, {1, 1.0f}});
        Play(MakeSine(c.frequency, kRate, kRate / 2, 0.5));
        const std::vector<float> mix = Mix(0.5);
        // Measuring from frame 4410 skips the filter's first 0.1 s, and 4410 + 17640 = 22050 ends
        // just where the sine does. Dividing by the input amplitude 0.5 turns the level into a
        // gain.
        const double gain = ToneAmplitude(mix, 0, c.frequency, 4410, 17640) / 0.5;
        EXPECT_GE(Decibels(gain), c.lowDB) << c.type << " at " << c.frequency;
        EXPECT_LE(Decibels(gain), c.highDB) << c.type << " at " << c.frequency;
    }
}

TEST_F(SoundEffectsTest, EchoReturnsAfterItsDelayHalvingEachTime)
{
    // A delay of 100 ms is 4410 frames at 44100 Hz; parameter 1 is the share fed back into the
    // next return.
    AddUnit(kDSPTypeEcho, {{0, 100.0f}, {1, 0.5f}});
    Play(Impulse(1.0, 0.8f));
    const std::vector<float> mix = Mix(0.5);
    EXPECT_NEAR(0.8, mix[0], 1e-3);
    EXPECT_NEAR(0.0, mix[4409 * 2], 1e-3);
    // The first return at the full wet level, then each half the one before.
    double previous = mix[4410 * 2];
    EXPECT_NEAR(0.8, previous, 1e-3);
    for (int n = 2; n <= 4; ++n)
    {
        // From 0.8 at frame 4410 the returns go to 0.4 at 8820, 0.2 at 13230 and 0.1 at 17640, all
        // within the 22528 frames mixed.
        const double echo = mix[size_t(4410 * n) * 2];
        EXPECT_NEAR(0.5, echo / previous, 0.025) << "return " << n;
        // Silence on both sides shows that a return stays one sample wide and lands on the exact
        // frame.
        EXPECT_NEAR(0.0, mix[size_t(4410 * n - 1) * 2], 1e-3);
        EXPECT_NEAR(0.0, mix[size_t(4410 * n + 1) * 2], 1e-3);
        previous = echo;
    }
}

TEST_F(SoundEffectsTest, DistortionAddsOddHarmonicsWithinFullScale)
{
    AddUnit(kDSPTypeDistortion, {{0, 0.0f}});
    Play(MakeSine(1000, kRate, kRate / 2, 0.5));
    std::vector<float> mix = Mix(0.5);
    // With the parameter at 0 the unit has to leave the sine practically unchanged, which also
    // shows that the harmonics found below come from the setting.
    EXPECT_LT(DistortionDecibels(mix, 2, 0, kRate, 1000.0, 4410, 17640), -60.0);

    TearDown();
    SetUp();
    AddUnit(kDSPTypeDistortion, {{0, 0.9f}});
    // Two loud voices sum beyond full scale before the unit.
    Play(MakeSine(1000, kRate, kRate / 2, 0.9));
    // In step with the first, so the sum peaks at 1.8 and the limit checked below is put to the
    // test.
    Play(MakeSine(1000, kRate, kRate / 2, 0.9));
    // Four blocks are 4096 frames, exactly the wave data read next. It has to be read here, since
    // Mix closes the system.
    m_System->MixBlocks(4);
    float wave[4096];
    ASSERT_EQ(kSoundOK, GroupGetWaveData(m_Master, wave, 4096, 0));
    float peak = 0.0f;
    for (float sample : wave)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f);
    mix = Mix(0.5);
    const double fundamental = ToneAmplitude(mix, 0, 1000, 4410, 17640);
    // Shaping both half waves alike creates only odd multiples of the tone: 3000 and 5000 Hz must
    // be strong, while 2000 Hz must stay 60 dB down.
    EXPECT_GT(Decibels(ToneAmplitude(mix, 0, 3000, 4410, 17640) / fundamental), -20.0);
    EXPECT_GT(Decibels(ToneAmplitude(mix, 0, 5000, 4410, 17640) / fundamental), -20.0);
    EXPECT_LT(Decibels(ToneAmplitude(mix, 0, 2000, 4410, 17640) / fundamental), -60.0);
}

TEST_F(SoundEffectsTest, ChorusTapReturnsAfterItsDelaySwungByDepth)
{
    // Only the first tap is left on: parameter 0 silences the dry signal, 2 and 3 the other taps,
    // and 6 removes the swing. The delay keeps its default of 40 ms, which is 1764 frames.
    AddUnit(kDSPTypeChorus, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 0.0f}, {6, 0.0f}});
    Play(Impulse(0.2, 0.8f));
    std::vector<float> mix = Mix(0.1);
    EXPECT_NEAR(0.8, mix[1764 * 2], 1e-3);
    EXPECT_NEAR(0.0, mix[1763 * 2], 1e-3);
    EXPECT_NEAR(0.0, mix[1765 * 2], 1e-3);

    // Impulses every 100 ms with depth 0.5 at 3 Hz: each returns between
    // 20 and 60 ms later, and not always after the same time.
    TearDown();
    SetUp();
    AddUnit(kDSPTypeChorus, {{0, 0.0f}, {1, 1.0f}, {2, 0.0f}, {3, 0.0f}, {5, 3.0f}, {6, 0.5f}});
    std::vector<float> train(kRate, 0.0f);
    // The spacing of 4410 frames exceeds the longest return of 60 ms, 2646 frames, so each return
    // is found before the next impulse is due.
    for (size_t at = 0; at < train.size(); at += 4410)
        train[at] = 0.8f;
    Play(train);
    mix = Mix(1.0);
    std::vector<size_t> lags;
    for (size_t at = 0; at + 4410 < train.size(); at += 4410)
    {
        size_t best = 0;
        float bestValue = 0.0f;
        // The loudest frame in the gap is taken as the return, since a moving delay can spread one
        // impulse over neighbouring frames.
        for (size_t lag = 1; lag < 4410; ++lag)
            if (std::fabs(mix[(at + lag) * 2]) > bestValue)
            {
                bestValue = std::fabs(mix[(at + lag) * 2]);
                best = lag;
            }
        // 20 ms is 882 frames and 60 ms is 2646; one frame is allowed on either side for rounding.
        EXPECT_GE(best, 881u);
        EXPECT_LE(best, 2647u);
        lags.push_back(best);
    }
    // Ten impulses a second meet a 3 Hz swing at different phases, so the lags must differ, here
    // by more than 100 frames or about 2.3 ms.
    EXPECT_GT(*std::max_element(lags.begin(), lags.end()) - *std::min_element(lags.begin(), lags.end()), 100u);
}

TEST_F(SoundEffectsTest, ReverbTailFallsSixtyDecibelsInItsDecayTime)
{
    for (float decay : {1.0f, 3.0f})
    {
        TearDown();
        SetUp();
        // Levels are in hundredths of a decibel, so -10000 puts the dry sound at -100 dB. The
        // decay is measured from frame 0, where an audible impulse would distort the curve.
        AddUnit(kDSPTypeSFXReverb, {{0, -10000.0f}, {3, decay}, {4, 1.0f}});
        Play(Impulse(0.1));
        // Mixing 1.5 s beyond the decay time leaves the curve room to pass -35 dB well before the
        // file ends.
        const std::vector<float> mix = Mix(decay + 1.5);
        EXPECT_NEAR(decay, DecayTime(mix, 0), decay * 0.25) << "decay " << decay;
    }
}

TEST_F(SoundEffectsTest, ReverbLevelsScaleTheTail)
{
    // Renders one impulse on a fresh system with only the two levels changed, so any two results
    // can be compared directly.
    auto tailRMS = [this](float room, float reverb) {
        TearDown();
        SetUp();
        AddUnit(kDSPTypeSFXReverb, {{0, -10000.0f}, {1, room}, {7, reverb}});
        Play(Impulse(0.1));
        // The window runs from 0.1 to 0.6 s and so covers the tail without its onset.
        return ChannelRMS(Mix(1.0), 2, 0, 4410, 22050);
    };
    const double full = tailRMS(0, 0);
    EXPECT_GT(full, 1e-3);
    // Compared with full scale and not with the full tail: the room level is expected to leave
    // nothing worth a ratio.
    EXPECT_LT(Decibels(tailRMS(-10000, 0) / 1.0), -60.0);
    // -600 hundredths is -6 dB, about half the amplitude.
    EXPECT_NEAR(-6.0, Decibels(tailRMS(0, -600) / full), 1.5);
}

TEST_F(SoundEffectsTest, ABypassedUnitPassesItsInputAndResumesWithItsParameters)
{
    // 10 ms is 441 frames. Without feedback or dry signal the unit's output is its input, 441
    // frames late, and nothing else.
    DSP* echo = AddUnit(kDSPTypeEcho, {{0, 10.0f}, {1, 0.0f}, {3, 0.0f}});
    DSPSetBypass(echo, true);
    const std::vector<float> sine = MakeSine(440, kRate, kRate / 4, 0.5);
    Play(sine);
    m_System->MixBlocks(2);
    float wave[2048];
    GroupGetWaveData(m_Master, wave, 2048, 0);
    // Two blocks are 2048 frames. The sine passing through at full level shows that the dry level
    // of 0 has no effect during bypass.
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR(sine[i], wave[i], 1e-6) << i;
    // Back on: dry 0 leaves only the echo of what came since, 441 samples late.
    DSPSetBypass(echo, false);
    m_System->MixBlocks(2);
    GroupGetWaveData(m_Master, wave, 2048, 0);
    // Frame 100 would need input from 341 frames before the unit was switched back on; exact
    // silence shows that nothing heard during bypass was kept.
    EXPECT_EQ(0.0f, wave[100]);
    EXPECT_NEAR(sine[2048 + 1000 - 441], wave[1000], 1e-6);
}

TEST_F(SoundEffectsTest, AChannelsOwnChainProcessesOnlyItsSamples)
{
    Play(Impulse(0.5, 0.8f));
    Play(Impulse(0.5, 0.4f));
    // Play does not hand back its channel, so the handles are built here: 4097 and 4098, which the
    // first and second sound of a fresh system receive. Another sound played before these would
    // shift them.
    Channel chained = (1 << 12) | 1, plain = (1 << 12) | 2;
    // Panned hard left and right, each voice can be read from the mix on its own.
    ChannelSetPan(chained, -1.0f);
    ChannelSetPan(plain, 1.0f);
    DSP* echo = nullptr;
    ASSERT_EQ(kSoundOK, m_System->CreateDSPByType(kDSPTypeEcho, &echo));
    DSPSetParameter(echo, 0, 100.0f);
    ASSERT_EQ(kSoundOK, ChannelAddDSP(chained, echo));
    // A unit sits in one chain at a time; neither another channel nor a group can take it while it
    // is in use.
    EXPECT_EQ(kSoundErrBadCommand, ChannelAddDSP(plain, echo));
    EXPECT_EQ(kSoundErrBadCommand, GroupAddDSP(m_Master, echo));
    const std::vector<float> mix = Mix(0.2);
    EXPECT_NEAR(0.8, mix[0], 1e-3);
    EXPECT_NEAR(0.8, mix[4410 * 2], 1e-3);
    EXPECT_NEAR(0.4, mix[1], 1e-3);
    // The left voice returns after 4410 frames while the right stays silent there, so the echo did
    // not reach the other channel.
    EXPECT_NEAR(0.0, mix[4410 * 2 + 1], 1e-3);
}

namespace
{
void Constant(DSP*, float* samples, unsigned int frames, int channels)
{
    // The buffer is interleaved, so it holds frames times channels samples.
    for (unsigned int i = 0; i < frames * unsigned(channels); ++i)
        samples[i] = 0.25f;
}
} // namespace

TEST_F(SoundEffectsTest, AChannelPlaysAUnitUntilItIsReleased)
{
    DSPDescription description{&Constant, nullptr};
    DSP* source = nullptr;
    ASSERT_EQ(kSoundOK, m_System->CreateDSP(&description, &source));
    Channel channel = 0;
    ASSERT_EQ(kSoundOK, m_System->PlayDSP(-1, source, false, &channel));
    EXPECT_EQ(kSoundErrInvalidParam, m_System->PlayDSP(-1, nullptr, false, &channel));
    ChannelSetVolume(channel, 0.5f);
    ChannelSetPan(channel, 1.0f);
    m_System->MixBlocks(1);
    float wave[256];
    GroupGetWaveData(m_Master, wave, 256, 1);
    // 0.25 from the unit times the volume 0.5 is 0.125, all of it on the right.
    EXPECT_FLOAT_EQ(0.125f, wave[255]);
    GroupGetWaveData(m_Master, wave, 256, 0);
    EXPECT_FLOAT_EQ(0.0f, wave[255]);
    unsigned int position = 0;
    // A generated signal has no place in a sound, so asking for one in PCM frames is refused.
    EXPECT_EQ(kSoundErrInvalidParam, ChannelGetPosition(channel, &position, kTimeUnitPCM));

    ASSERT_EQ(kSoundOK, DSPRelease(source));
    bool playing = true;
    // Releasing the unit ends the channel that plays it: the handle is invalid at once, before
    // another block is mixed.
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelIsPlaying(channel, &playing));
    m_System->MixBlocks(1);
    GroupGetWaveData(m_Master, wave, 256, 1);
    EXPECT_FLOAT_EQ(0.0f, wave[255]);
}

TEST_F(SoundEffectsTest, AReverbZoneIsHeardByTheListenersDistance)
{
    ReverbProperties hall;
    // Clears padding and the fields not set below, since the records are compared byte for byte
    // further on.
    std::memset(&hall, 0, sizeof(hall));
    hall.room = -1000;
    hall.decayTime = 1.49f;
    hall.decayHFRatio = 1.0f;
    hall.reflections = -10000;
    hall.reverb = 200;
    hall.reverbDelay = 0.011f;
    hall.hfReference = 5000;
    hall.lfReference = 250;
    hall.diffusion = 100;
    hall.density = 100;
    ReverbProperties read;
    Reverb3D* record = nullptr;
    ASSERT_EQ(kSoundOK, m_System->CreateReverb(&record));
    EXPECT_EQ(kSoundErrInvalidParam, Reverb3DSet3DAttributes(record, nullptr, 5.0f, 2.0f));
    Reverb3DSetProperties(record, &hall);
    Reverb3DGetProperties(record, &read);
    EXPECT_EQ(0, std::memcmp(&hall, &read, sizeof(hall)));
    EXPECT_EQ(kSoundOK, Reverb3DRelease(record));
    EXPECT_EQ(kSoundErrInvalidParam, Reverb3DRelease(record));

    // The tail after the dry impulse, with the listener at `distance` from a
    // zone reaching from 10 to 20 units.
    auto tail = [&](float distance) {
        TearDown();
        SetUp();
        Reverb3D* zone = nullptr;
        EXPECT_EQ(kSoundOK, m_System->CreateReverb(&zone));
        const Vector at{0, 0, 0};
        EXPECT_EQ(kSoundOK, Reverb3DSet3DAttributes(zone, &at, 10.0f, 20.0f));
        EXPECT_EQ(kSoundOK, Reverb3DSetProperties(zone, &hall));
        EXPECT_EQ(kSoundOK, Reverb3DSetActive(zone, true));
        const Vector listener{distance, 0, 0}, still{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
        m_System->Set3DListenerAttributes(0, &listener, &still, &forward, &up);
        Play(Impulse(0.1));
        // Starts 50 ms in, past the dry impulse at frame 0, so that only the reverb is measured.
        return ChannelRMS(Mix(1.0), 2, 0, 2205, 22050);
    };
    const double inside = tail(5.0f);
    EXPECT_GT(inside, 1e-3);
    // At distance 15 the zone is halfway between full effect at 10 and none at 20: (20 - 15) / (20
    // - 10) = 0.5, which is -6 dB. Distance 5 hears it in full and 25 not at all.
    EXPECT_NEAR(-6.0, Decibels(tail(15.0f) / inside), 0.5);
    EXPECT_LT(tail(25.0f), 1e-6);
}
