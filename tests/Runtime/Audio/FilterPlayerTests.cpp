// Filters end to end: the sample's description plus one more game object, a
// 2-D source with a filter, built by orrex-data into a bundle that the player
// mixes to a WAV file with a fixed frame time. A low-pass smooths looping
// white noise (unless disabled); an echo returns a click.

#include "Classes/PlayerSubprocess.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
const int kRate = 44100;

// The game object "Filtered" with a looping (or not) source of `samples`
// and one filter component of `filterClass` with `filterFields`.
nlohmann::json WithFilteredSource(const std::vector<float>& samples, bool loop, int filterClassID,
                                  const char* filterClass, nlohmann::json filterFields)
{
    std::ifstream in(TestPath(ORREX_SAMPLE_DESCRIPTION));
    // The parsed description is changed in place and returned. Files other than the two named
    // below stay as they are; if neither name occurred, the result would be the plain sample.
    nlohmann::json description = nlohmann::json::parse(in);
    const std::vector<unsigned char> wav = EncodeTestFile(samples, kRate, 1, kTestWav16);
    for (nlohmann::json& file : description["files"])
    {
        nlohmann::json& objects = file["objects"];
        // The clip goes into the shared assets and the objects into the scene file. Both use local
        // ID 900, which is unique only within a file, so the source names the file as well when it
        // refers to the clip.
        if (file["name"] == "sharedassets0.assets")
            objects.push_back({{"class", "AudioClip"},
                               {"localID", 900},
                               {"fields",
                                {{"m_Name", "Filtered"},
                                 {"m_Type", 20},
                                 {"m_3D", false},
                                 {"m_Stream", 0},
                                 {"m_AudioData", wav}}}});
        if (file["name"] != "mainData")
            continue;
        // filterFields was passed by value, so adding the owner here does not touch the caller's
        // object.
        filterFields["m_GameObject"] = {{"localID", 900}};
        // Each component entry pairs a class ID with a local ID, and 901 to 903 have to match the
        // three objects added below. The link runs both ways: every component also names game
        // object 900 as its owner.
        objects.push_back({{"class", "GameObject"},
                           {"localID", 900},
                           {"fields",
                            {{"m_Component",
                              {{{"first", 4}, {"second", {{"localID", 901}}}},
                               {{"first", 82}, {"second", {{"localID", 902}}}},
                               {{"first", filterClassID}, {"second", {{"localID", 903}}}}}},
                             {"m_Name", "Filtered"},
                             {"m_IsActive", 1}}}});
        objects.push_back(
            {{"class", "Transform"}, {"localID", 901}, {"fields", {{"m_GameObject", {{"localID", 900}}}}}});
        // No script starts this source, so it has to play on awake.
        objects.push_back({{"class", "AudioSource"},
                           {"localID", 902},
                           {"fields",
                            {{"m_GameObject", {{"localID", 900}}},
                             {"m_Enabled", 1},
                             {"m_audioClip", {{"file", "sharedassets0.assets"}, {"localID", 900}}},
                             {"m_PlayOnAwake", true},
                             {"Loop", loop}}}});
        objects.push_back({{"class", filterClass}, {"localID", 903}, {"fields", filterFields}});
    }
    return description;
}

// Each test gets a directory with everything the build needs. Play writes the description there,
// runs the build tool and then the player, and reads the mix; a second call overwrites the files
// of the first.
class FilterPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Dir = fs::path(testing::TempDir()) / ("filter-player-" + std::to_string(getpid()));
        // Process ids are reused, so an aborted run may have left a directory of the same name,
        // and creating links over old ones would throw.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "bundle" / "Data");
        // The description's inputs, beside it.
        const fs::path content = fs::path(TestPath(ORREX_SAMPLE_DESCRIPTION)).parent_path();
        for (const fs::directory_entry& entry : fs::directory_iterator(content))
            fs::create_symlink(entry.path(), m_Dir / entry.path().filename());
        // The bundle's own assemblies, the sample's with their compiled
        // images: the record the build writes covers every assembly of the
        // folder.
        fs::create_directories(m_Dir / "bundle" / "Data" / "Managed");
        const fs::path sampleManaged = fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data" / "Managed";
        for (const fs::directory_entry& entry : fs::directory_iterator(sampleManaged))
        {
            // canonical resolves the path first, so the new link holds an absolute path and works
            // from the temporary directory.
            if (entry.path().extension() != ".mdb")
                fs::create_symlink(fs::canonical(entry.path()), m_Dir / "bundle" / "Data" / "Managed" / entry.path().filename());
        }
        fs::create_symlink(fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data" / "orrex default resources",
                           m_Dir / "bundle" / "Data" / "orrex default resources");
    }
    // remove_all deletes the links themselves and does not follow them, so the sample's files
    // stay.
    void TearDown() override { fs::remove_all(m_Dir); }

    // The mix of 100 frames of 0.02 s of the bundle built from `description`.
    std::vector<float> Play(const nlohmann::json& description)
    {
        const fs::path json = m_Dir / "Filtered.json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the build tool opens it.
        std::ofstream(json) << description.dump();
        const fs::path data = m_Dir / "bundle" / "Data";
        const PlayerRun build = RunPlayerSubprocess(TestPath(ORREX_DATA_TOOL_PATH), "build '" + json.string() + "' '" +
                                                                              data.string() + "' --managed '" +
                                                                              TestPath(ORREX_MANAGED_DIR) + "'");
        EXPECT_EQ(0, build.status) << build.output;
        const fs::path wav = m_Dir / "mix.wav";
        // 100 frames of 0.02 s are 2 s of mix, enough for windows that reach to 1.9 s.
        const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + (m_Dir / "bundle").string() +
                                                                         "' --frames 100 --frame-time 0.02 "
                                                                         "--audio-out '" +
                                                                         wav.string() + "'");
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ("", UnexpectedLogEntries(run.output));
        return ReadWavFloats(wav.string());
    }

    fs::path m_Dir;
};

std::vector<float> WhiteNoise(size_t frames)
{
    std::vector<float> noise(frames);
    // A fixed seed gives the same noise on each run, so the measured roughness does not vary.
    uint32_t state = 12345;
    for (float& sample : noise)
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and give a value from 0 up to but not including 1;
        // shifted and scaled, the samples lie from -0.4 up to 0.4.
        sample = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.8f;
    }
    return noise;
}

// RMS of the first differences of the left channel over its RMS, from 1.2 s
// to 1.9 s (after the sample's one-second tone).
double RoughnessAfterTheTone(const std::vector<float>& mix)
{
    const size_t first = size_t(kRate * 1.2), last = size_t(kRate * 1.9);
    // A mix that is too short gives -1, which fails the checks for a value above 0 or 1. The upper
    // limit of 0.5 alone would let it pass.
    if (last * 2 > mix.size())
        return -1.0;
    double level = 0.0, change = 0.0;
    for (size_t i = first; i < last; ++i)
    {
        level += double(mix[i * 2]) * mix[i * 2];
        const double d = double(mix[i * 2]) - mix[(i - 1) * 2];
        change += d * d;
    }
    // Dividing by the level makes the result independent of volume. Neighbouring samples of white
    // noise are unrelated, so their difference has twice the variance and the ratio is about 1.41;
    // a smoothed signal changes little from sample to sample and comes out far lower. Silence
    // gives 0 / 0, a NaN that fails every comparison.
    return std::sqrt(change / level);
}
} // namespace

TEST_F(FilterPlayerTest, ALowPassSmoothsWhiteNoiseUnlessDisabled)
{
    // The one-second noise loops, so it still sounds in the window from 1.2 s to 1.9 s.
    const double filtered = RoughnessAfterTheTone(Play(WithFilteredSource(
        WhiteNoise(kRate), true, 169, "AudioLowPassFilter",
        {{"m_Enabled", 1}, {"m_CutoffFrequency", 1000}, {"m_LowpassResonanceQ", 1}})));
    EXPECT_GT(filtered, 0.0);
    EXPECT_LT(filtered, 0.5);
    // Only m_Enabled differs from the first run, so the higher roughness comes from the filter
    // being off.
    const double bypassed = RoughnessAfterTheTone(Play(WithFilteredSource(
        WhiteNoise(kRate), true, 169, "AudioLowPassFilter",
        {{"m_Enabled", 0}, {"m_CutoffFrequency", 1000}, {"m_LowpassResonanceQ", 1}})));
    EXPECT_GT(bypassed, 1.0);
}

TEST_F(FilterPlayerTest, AnEchoReturnsAClickAfterItsDelayHalvingEachTime)
{
    // Silence while the sample's tone plays, then one click.
    std::vector<float> click(size_t(kRate * 1.8), 0.0f);
    const size_t at = size_t(kRate * 1.2);
    click[at] = 0.8f;
    // A delay of 100 ms is 4410 samples at 44100 Hz, the spacing used below.
    const nlohmann::json echo = {{"m_Enabled", 1}, {"m_Delay", 100}, {"m_DecayRatio", 0.5}};
    const std::vector<float> mix = Play(WithFilteredSource(click, false, 168, "AudioEchoFilter", echo));
    // The click is searched for, starting after the tone, because the source need not begin on the
    // very first sample of the mix.
    size_t found = size_t(kRate);
    while (found * 2 < mix.size() && std::fabs(mix[found * 2]) < 0.2f)
        ++found;
    // Guards the reads below, and also ends the test if no click was found and the search ran to
    // the end.
    ASSERT_LT((found + 2 * 4410) * 2, mix.size());
    const double dry = mix[found * 2], first = mix[(found + 4410) * 2], second = mix[(found + 2 * 4410) * 2];
    EXPECT_NEAR(0.8, dry, 0.02);
    // The first echo comes back as loud as the click; the ratio of 0.5 shows only from one echo to
    // the next, about 0.8, 0.8, 0.4.
    EXPECT_NEAR(dry, first, 0.02);
    EXPECT_NEAR(0.5, second / first, 0.05);
    // The samples on either side of the echo are almost silent, so the delay is exact to the
    // sample and the click is not smeared.
    EXPECT_LT(std::fabs(mix[(found + 4409) * 2]), 0.01);
    EXPECT_LT(std::fabs(mix[(found + 4411) * 2]), 0.01);
}
