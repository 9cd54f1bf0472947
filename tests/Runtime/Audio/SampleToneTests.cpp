// The sample game's sound end to end: the player with a fixed frame time
// mixes into a WAV file, which holds the 440 Hz tone the World's source
// plays on awake, then silence, and the same bytes on every run.
#include "Classes/PlayerSubprocess.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace
{
const int kRate = 44100;

PlayerRun PlayToWav(const std::string& wavPath)
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) +
                                                      "' --frames 100 --frame-time 0.02 --audio-out '" + wavPath + "'");
}

bool HasLineStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}
} // namespace

TEST(SampleTone, TwoSecondsOfStereoWithTheToneThenSilenceAndTheSameBytesEachRun)
{
    const std::string first = testing::TempDir() + "sample-tone-" + std::to_string(getpid()) + "-1.wav";
    const std::string second = testing::TempDir() + "sample-tone-" + std::to_string(getpid()) + "-2.wav";
    const PlayerRun run = PlayToWav(first);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(HasLineStarting(run.output, "FMOD failed to")) << run.output;
    EXPECT_EQ(UnexpectedLogEntries(run.output), "");

    const std::vector<float> mix = ReadWavFloats(first);
    const size_t frames = mix.size() / 2;
    // 100 frames of 0.02 s, in whole mixing blocks.
    EXPECT_NEAR(double(frames) / kRate, 2.0, 0.05);
    ASSERT_GT(frames, size_t(kRate * 1.4));
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE(channel);
        const double toneRMS = ChannelRMS(mix, 2, channel, 0, kRate);
        EXPECT_GT(toneRMS, 0.15);
        EXPECT_LT(toneRMS, 0.40);
        EXPECT_NEAR(MeasureFrequency(mix, 2, channel, kRate, 1000, kRate - 1000), 440.0, 440.0 * 0.01);
        const size_t tail = size_t(kRate * 0.6);
        EXPECT_LT(ChannelRMS(mix, 2, channel, frames - tail, tail), 0.001);
    }

    ASSERT_EQ(PlayToWav(second).status, 0);
    EXPECT_TRUE(ReadFileBytes(first) == ReadFileBytes(second)) << "a second run mixed other bytes";
    std::remove(first.c_str());
    std::remove(second.c_str());
}
