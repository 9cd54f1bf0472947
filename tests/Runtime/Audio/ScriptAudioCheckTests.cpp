// Script audio end to end: the AudioCheck bundle's script plays the tone,
// changes its volume and pitch, makes a noise clip from code behind a
// low-pass it then disables, and plays a script filter's sine, one second
// each; the player mixes it to a WAV file with a fixed frame time.
#include "Classes/PlayerSubprocess.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
const int kRate = 44100;

PlayerRun PlayToWav(const std::string& wavPath)
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_SCRIPT_AUDIO_BUNDLE_DIR)) +
                                                      "' --frames 250 --frame-time 0.02 --audio-out '" + wavPath + "'");
}

size_t CountLines(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    return count;
}

size_t Frame(double seconds)
{
    return size_t(seconds * kRate);
}

double LeftRMS(const std::vector<float>& mix, double from, double to)
{
    return ChannelRMS(mix, 2, 0, Frame(from), Frame(to) - Frame(from));
}

double LeftFrequency(const std::vector<float>& mix, double from, double to)
{
    return MeasureFrequency(mix, 2, 0, kRate, Frame(from), Frame(to));
}

// RMS of the left channel's sample-to-sample differences over its RMS.
double LeftRoughness(const std::vector<float>& mix, double from, double to)
{
    double level = 0.0, change = 0.0;
    for (size_t i = Frame(from); i < Frame(to); ++i)
    {
        level += double(mix[i * 2]) * mix[i * 2];
        const double d = double(mix[i * 2]) - mix[(i - 1) * 2];
        change += d * d;
    }
    return level > 0.0 ? std::sqrt(change / level) : 0.0;
}
} // namespace

TEST(ScriptAudioCheck, FivePhasesMixAsTheScriptSetsThemAndRepeatByteForByte)
{
    const std::string first = testing::TempDir() + "script-audio-" + std::to_string(getpid()) + "-1.wav";
    const std::string second = testing::TempDir() + "script-audio-" + std::to_string(getpid()) + "-2.wav";
    const PlayerRun run = PlayToWav(first);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(UnexpectedLogEntries(run.output), "");
    for (const char* line : {"AudioCheck: tone volume 0.5 pitch 2", "AudioCheck: tone volume 1 pitch 1",
                             "AudioCheck: noise clip 44100 samples 1 channels 44100 Hz", "AudioCheck: low-pass 1000",
                             "AudioCheck: low-pass off"})
        EXPECT_EQ(CountLines(run.output, line), 1u) << line << "\n" << run.output;

    const std::vector<float> mix = ReadWavFloats(first);
    ASSERT_GE(mix.size() / 2, Frame(4.8));

    // The tone at pitch 2 and half volume, then as recorded at full volume.
    EXPECT_NEAR(LeftFrequency(mix, 0.2, 0.8), 880.0, 880.0 * 0.02);
    EXPECT_NEAR(LeftFrequency(mix, 1.2, 1.8), 440.0, 440.0 * 0.02);
    const double halfVolume = LeftRMS(mix, 0.2, 0.8);
    ASSERT_GT(halfVolume, 0.0);
    const double ratio = LeftRMS(mix, 1.2, 1.8) / halfVolume;
    EXPECT_GE(ratio, 1.9);
    EXPECT_LE(ratio, 2.1);

    // The script-made noise, low-passed, then with the filter disabled.
    EXPECT_GT(LeftRMS(mix, 2.2, 2.8), 0.01);
    EXPECT_LT(LeftRoughness(mix, 2.2, 2.8), 0.5);
    EXPECT_GT(LeftRoughness(mix, 3.2, 3.8), 1.0);

    // The script filter's sine over the silent clip.
    EXPECT_NEAR(LeftFrequency(mix, 4.2, 4.8), 1000.0, 1000.0 * 0.02);
    const double sine = LeftRMS(mix, 4.2, 4.8);
    EXPECT_GE(sine, 0.1);
    EXPECT_LE(sine, 0.25);

    ASSERT_EQ(PlayToWav(second).status, 0);
    EXPECT_TRUE(ReadFileBytes(first) == ReadFileBytes(second)) << "a second run mixed other bytes";
    std::remove(first.c_str());
    std::remove(second.c_str());
}
