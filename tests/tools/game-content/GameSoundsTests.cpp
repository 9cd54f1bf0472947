// game-sounds over a small recipe file: clips as long, as fast and as
// looped as their recipes say, each at its own pitch, noise the same for the
// same name; bad values named in one line.
#include "tools/game-sounds/SoundRecipe.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Order matters: the test matches the first two clips to its expected table by index and takes the
// last two as the noise pair. "hiss" and "hush" differ in nothing but their name, so a difference
// in their samples can come only from it.
const char* const kRecipes = R"({"clips": [
  {"name": "low", "kind": "tone", "rate": 22050, "length": 0.5, "frequency": 440, "loudness": 0.5, "loop": true},
  {"name": "high", "kind": "tone", "wave": "square", "rate": 11025, "length": 0.25, "frequency": 660,
   "envelope": {"attack": 0.01, "release": 0.05}},
  {"name": "hiss", "kind": "noise", "length": 0.1, "loudness": 0.3},
  {"name": "hush", "kind": "noise", "length": 0.1, "loudness": 0.3}
]})";

// Sign changes a second: twice the fundamental of a plain wave.
double ZeroCrossingsPerSecond(const std::vector<int16_t>& samples, int rate)
{
    // Counts neighbours of unlike sign, zero being on the positive side, then scales by the clip's
    // length in seconds. A 440 Hz tone of 11025 samples at 22050 has about 440 changes, and 440 *
    // 22050 / 11025 = 880. The samples must not be empty, or the division is 0 by 0.
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    return crossings * double(rate) / double(samples.size());
}

struct ReadBack
{
    // libsndfile wants the format field zero before it opens a file for reading.
    SF_INFO info = {};
    bool looped = false;
    // -1 stands for no loop read, which a loop starting at frame 0 can't be mistaken for.
    int loopStart = -1;
    int loopEnd = -1;
    std::vector<int16_t> samples;
};

ReadBack ReadWav(const std::string& path)
{
    ReadBack read;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &read.info);
    // A gtest ASSERT can't be used in a function that returns a value, so a failed open is
    // recorded here and the empty result goes back to the caller.
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr)
        return read;
    SF_INSTRUMENT instrument = {};
    // A file without instrument data doesn't answer SF_TRUE, and one with data may still hold no
    // loops; both leave the defaults above in place.
    if (sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof(instrument)) == SF_TRUE && instrument.loop_count > 0)
    {
        read.looped = instrument.loops[0].mode == SF_LOOP_FORWARD;
        read.loopStart = int(instrument.loops[0].start);
        read.loopEnd = int(instrument.loops[0].end);
    }
    // One value a frame, which fits a mono clip: sf_readf_short writes frames times channels
    // values.
    read.samples.resize(size_t(read.info.frames));
    sf_readf_short(file, read.samples.data(), read.info.frames);
    sf_close(file);
    return read;
}
} // namespace

TEST(GameSounds, ClipsAreWrittenAtTheirRateLengthAndLoopEachAtItsPitch)
{
    TemporaryFolder folder;
    std::vector<SoundRecipe> recipes;
    std::string error;
    // Must stop the test on failure, as the code below indexes into the recipes.
    ASSERT_TRUE(ReadSoundRecipes(folder.Write("sounds/test.json", kRecipes), "sounds/test.json", &recipes, &error))
        << error;
    ASSERT_EQ(4u, recipes.size());

    struct Expected
    {
        int rate;
        int frames;
        bool loop;
        double fundamental;
    };
    // 22050 * 0.5 is 11025 frames, and 11025 * 0.25 is 2756.25, which is why the frame count is
    // compared with a tolerance of one.
    const Expected expected[] = {{22050, 11025, true, 440}, {11025, 2756, false, 660}};
    std::vector<double> fundamentals;
    // Covers the two tones; the noise clips have no fundamental to measure.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(recipes[size_t(i)].name);
        const std::string path = folder / (recipes[size_t(i)].name + ".wav");
        ASSERT_TRUE(WriteSoundWav(recipes[size_t(i)], SynthesizeSound(recipes[size_t(i)]), path, &error)) << error;
        const ReadBack read = ReadWav(path);
        EXPECT_EQ(expected[i].rate, read.info.samplerate);
        EXPECT_EQ(1, read.info.channels);
        EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_PCM_16, read.info.format);
        EXPECT_NEAR(expected[i].frames, read.info.frames, 1);
        EXPECT_EQ(expected[i].loop, read.looped);
        // A looped clip repeats as a whole, from frame 0 to an end equal to the frame count.
        if (expected[i].loop)
        {
            EXPECT_EQ(0, read.loopStart);
            EXPECT_EQ(int(read.info.frames), read.loopEnd);
        }
        const double fundamental = ZeroCrossingsPerSecond(read.samples, read.info.samplerate) / 2;
        // Two percent allows 8.8 Hz at 440 and 13.2 Hz at 660, room for a change of sign lost or
        // gained at the clip's ends.
        EXPECT_NEAR(expected[i].fundamental, fundamental, expected[i].fundamental * 0.02);
        fundamentals.push_back(fundamental);
    }
    EXPECT_GT(std::fabs(fundamentals[0] - fundamentals[1]), 100.0);

    // Noise is seeded by the clip's name: the same clip twice is the same,
    // two names differ.
    EXPECT_EQ(SynthesizeSound(recipes[2]), SynthesizeSound(recipes[2]));
    EXPECT_NE(SynthesizeSound(recipes[2]), SynthesizeSound(recipes[3]));
}

TEST(GameSounds, ABadValueIsOneLineNamingTheFileAndTheClip)
{
    struct Case
    {
        const char* clip;
        const char* line;
    };
    // Each clip has a single mistake, so the expected line can't depend on which one is found
    // first. "pitch" is a key no clip knows, while "frequency" is a known key that noise doesn't
    // take, and the two get different messages.
    const Case cases[] = {
        {R"({"name": "a", "kind": "tone", "rate": 12345, "length": 1, "frequency": 440})",
         "sounds/bad.json: clip \"a\": \"rate\" must be 11025, 22050 or 44100"},
        {R"({"name": "a", "kind": "hum", "length": 1})",
         "sounds/bad.json: clip \"a\": \"kind\" must be \"tone\", \"chirp\", \"noise\" or \"click\""},
        {R"({"name": "a", "kind": "tone", "length": 1, "frequency": 440, "pitch": 2})",
         "sounds/bad.json: clip \"a\": unknown key \"pitch\""},
        {R"({"name": "a", "kind": "noise", "length": 1, "frequency": 440})",
         "sounds/bad.json: clip \"a\": noise has no \"frequency\""},
        {R"({"name": "a", "kind": "chirp", "length": 1, "frequency": 440})", "sounds/bad.json: clip \"a\": needs \"to\""},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clip);
        std::vector<SoundRecipe> recipes;
        std::string error;
        // The file lies in a temporary folder, but messages use the second argument of
        // ReadSoundRecipes, so the expected lines can be fixed text.
        const std::string path = folder.Write("sounds/bad.json", std::string("{\"clips\": [") + c.clip + "]}");
        EXPECT_FALSE(ReadSoundRecipes(path, "sounds/bad.json", &recipes, &error));
        EXPECT_EQ(c.line, error);
    }
}
