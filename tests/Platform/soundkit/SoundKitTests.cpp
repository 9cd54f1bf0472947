// The sound kit mixed into WAV files and read back sample by sample. Input
// files are written here with libsndfile.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace SoundKit;

namespace
{
// Each test builds its input in memory with MakeSine, MakeTestModule or plain vectors, plays it
// through a stepped system and looks at the result in one of two ways: through wave and spectrum
// queries while the system is open, or through FinishMix, which closes the system and reads the
// written file. MakeSound needs a system that Start or the test has created, and nothing may be
// mixed after FinishMix.
class SoundKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks are state shared across the whole process, so a limit or a forced failure left
        // by an earlier test would change this one.
        ResetTestHooks();
        // The process id keeps test processes running side by side in one folder from writing over
        // each other's mix.
        m_WavPath = "soundkit-test-" + std::to_string(getpid()) + ".wav";
    }
    void TearDown() override
    {
        // The pointer is still null when a test failed before CreateSystem. Releasing comes before
        // the removal below, so the system is done with the file by the time it is deleted.
        if (m_System != nullptr)
            m_System->Release();
        ResetTestHooks();
        std::remove(m_WavPath.c_str());
    }

    // A stepped system writing its mix to m_WavPath.
    void Start(int sampleRate = 44100, int channels = 100)
    {
        ASSERT_EQ(kSoundOK, CreateSystem(&m_System));
        ASSERT_EQ(kSoundOK, m_System->SetOutput(kOutputNoSound));
        // The settings go in before Init because an initialized system refuses a new software
        // format with kSoundErrInitialized.
        ASSERT_EQ(kSoundOK, m_System->SetSoftwareFormat(sampleRate, kFormatPCMFloat, 2, 6, 1));
        ASSERT_EQ(kSoundOK, m_System->SetOutputFile(m_WavPath.c_str()));
        // With a stepped clock the mix moves on by MixBlocks calls, not by elapsed time, which is
        // what lets the tests name exact sample positions.
        ASSERT_EQ(kSoundOK, m_System->SetSteppedClock(true));
        ASSERT_EQ(kSoundOK, m_System->Init(channels, 0, nullptr));
    }

    // Hands the bytes to CreateSound as an in-memory file of the suggested type. A refused sound
    // comes back as null with the reason in m_LastResult, so a caller can check both; the next
    // call overwrites that reason.
    Sound* MakeSound(const std::vector<unsigned char>& bytes, int type, uint32_t mode = kModeOpenMemory | kMode2D)
    {
        CreateSoundInfo info;
        // Fields not set below must read as zero, meaning not given; the decoder then takes rate,
        // channels and format from the file's own header.
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        // The memory pointer carries no size of its own, so the length in bytes has to travel in
        // the info.
        info.length = unsigned(bytes.size());
        info.suggestedSoundType = type;
        Sound* sound = nullptr;
        m_LastResult = m_System->CreateSound(reinterpret_cast<const char*>(bytes.data()), mode, &info, &sound);
        return sound;
    }

    // Closes the system and reads the mix back as interleaved stereo floats.
    std::vector<float> FinishMix()
    {
        // Closing completes the WAV file, so it has to come before the read. The system object
        // itself lives on until TearDown releases it.
        m_System->Close();
        return ReadWavFloats(m_WavPath);
    }

    System* m_System = nullptr;
    std::string m_WavPath;
    int m_LastResult = 0;
};

} // namespace

// Writes one sine in five WAV encodings and checks the reported format, the default rate, the
// length and then the stored samples against the floats that went in.
TEST_F(SoundKitTest, EachDecoderReadsItsFormat)
{
    Start();
    struct Case
    {
        const char* name;
        TestFileFormat fileFormat;
        int expectedFormat;
        int expectedBits;
        // The largest allowed difference per sample. An 8-bit step is 1/128 and a 16-bit step
        // 1/32768, so the first two cases allow two steps each; the finer formats share 1e-6.
        double tolerance;
    };
    const Case cases[] = {
        {"wav 8-bit", kTestWav8, kFormatPCM8, 8, 1.0 / 64},
        {"wav 16-bit", kTestWav16, kFormatPCM16, 16, 1.0 / 16384},
        {"wav 24-bit", kTestWav24, kFormatPCM24, 24, 1e-6},
        {"wav 32-bit", kTestWav32, kFormatPCM32, 32, 1e-6},
        {"wav float", kTestWavFloat, kFormatPCMFloat, 32, 1e-6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> written = MakeSine(440.0, 22050, 2205, 0.5);
        Sound* sound = MakeSound(EncodeTestFile(written, 22050, 1, c.fileFormat), kSoundTypeWAV);
        ASSERT_NE(nullptr, sound);
        int type, format, channels, bits;
        SoundGetFormat(sound, &type, &format, &channels, &bits);
        EXPECT_EQ(kSoundTypeWAV, type);
        EXPECT_EQ(c.expectedFormat, format);
        EXPECT_EQ(1, channels);
        EXPECT_EQ(c.expectedBits, bits);
        float frequency = 0;
        SoundGetDefaults(sound, &frequency, nullptr, nullptr, nullptr);
        EXPECT_EQ(22050.0f, frequency);
        unsigned int frames = 0;
        SoundGetLength(sound, &frames, kTimeUnitPCM);
        ASSERT_EQ(2205u, frames);
        void *p1, *p2;
        unsigned int l1, l2;
        // Lock lengths are in bytes. The sound is mono, so 2205 frames of 24 bits make 2205 * 24 /
        // 8 = 6615 bytes.
        ASSERT_EQ(kSoundOK, SoundLock(sound, 0, frames * bits / 8, &p1, &p2, &l1, &l2));
        const std::vector<float> read = DecodeLockedSamples(p1, l1, format);
        SoundUnlock(sound, p1, p2, l1, l2);
        ASSERT_EQ(written.size(), read.size());
        // A sine cycle is about 50.1 samples long here, so steps of 97 land on changing phases and
        // give 23 checks instead of 2205.
        for (size_t i = 0; i < read.size(); i += 97)
            EXPECT_NEAR(written[i], read[i], c.tolerance) << "sample " << i;
        SoundRelease(sound);
    }
}

// MP3 is lossy and shifts the signal, so the decoded sound is judged by its length and pitch, not
// sample by sample. Both decoder types have to give float samples.
TEST_F(SoundKitTest, MpegDecodesToTheSameTone)
{
    Start();
    const std::vector<float> written = MakeSine(1000.0, 44100, 44100, 0.5);
    const std::vector<unsigned char> mp3 = EncodeTestFile(written, 44100, 1, kTestMp3);
    ASSERT_FALSE(mp3.empty());
    for (int type : {kSoundTypeMPEG, kSoundTypeAudioQueue})
    {
        Sound* sound = MakeSound(mp3, type);
        ASSERT_NE(nullptr, sound) << SoundResultText(m_LastResult);
        int format, channels;
        SoundGetFormat(sound, nullptr, &format, &channels, nullptr);
        EXPECT_EQ(kFormatPCMFloat, format);
        unsigned int frames = 0;
        SoundGetLength(sound, &frames, kTimeUnitPCM);
        // An MP3 stream holds whole frames of 1152 samples plus encoder delay and padding, so the
        // length may differ from the 44100 written by a few frames.
        EXPECT_NEAR(44100.0, double(frames), 3000.0);
        void *p1, *p2;
        unsigned int l1, l2;
        // Four bytes for each mono float frame.
        ASSERT_EQ(kSoundOK, SoundLock(sound, 0, frames * 4, &p1, &p2, &l1, &l2));
        const std::vector<float> read = DecodeLockedSamples(p1, l1, format);
        SoundUnlock(sound, p1, p2, l1, l2);
        // The measured stretch, samples 10000 to 30000, stays clear of both ends, where the
        // codec's delay and padding would disturb the count.
        EXPECT_NEAR(1000.0, MeasureFrequency(read, 1, 0, 44100, 10000, 30000), 5.0);
        SoundRelease(sound);
    }
}

TEST_F(SoundKitTest, TrackerModulesRenderOnceThroughAsStereo)
{
    Start();
    // Period 428 plays the sample at 7093789.2 / 856 = 8287 Hz; 32 bytes a
    // cycle make a 259 Hz square. 16 rows at 0.12 s: 1.92 s, then the song
    // would loop back, where the rendering ends.
    const std::vector<unsigned char> mod = MakeTestModule(428, 32, 16);
    // The second pass gives no type, so the module must be recognized from its bytes; both passes
    // expect the same answers below.
    for (int type : {int(kSoundTypeMOD), int(kSoundTypeUnknown)})
    {
        SCOPED_TRACE(type);
        Sound* sound = MakeSound(mod, type);
        ASSERT_NE(nullptr, sound) << SoundResultText(m_LastResult);
        int foundType, format, channels, bits;
        SoundGetFormat(sound, &foundType, &format, &channels, &bits);
        EXPECT_EQ(kSoundTypeMOD, foundType);
        EXPECT_EQ(kFormatPCM16, format);
        EXPECT_EQ(2, channels);
        float frequency = 0;
        SoundGetDefaults(sound, &frequency, nullptr, nullptr, nullptr);
        EXPECT_EQ(44100.0f, frequency);
        unsigned int frames = 0;
        SoundGetLength(sound, &frames, kTimeUnitPCM);
        // 1.92 s is 84672 frames, with 2205 frames of leeway. A rendering that went on into a
        // second round would be far outside it.
        EXPECT_NEAR(1.92 * 44100, double(frames), 0.05 * 44100);
        void *p1, *p2;
        unsigned int l1, l2;
        // Two 16-bit channels make four bytes a frame.
        ASSERT_EQ(kSoundOK, SoundLock(sound, 0, frames * 4, &p1, &p2, &l1, &l2));
        const std::vector<float> read = DecodeLockedSamples(p1, l1, format);
        SoundUnlock(sound, p1, p2, l1, l2);
        // Left channel alone, from 0.1 s in to frame 70000, which is well before the expected end
        // near 84672.
        EXPECT_NEAR(259.0, MeasureFrequency(read, 2, 0, 44100, 4410, 70000), 3.0);
        // A pitch says nothing about loudness, so this separately makes sure the module is
        // audible.
        EXPECT_GT(ChannelRMS(read, 2, 0, 4410, 44100), 0.05);
        SoundRelease(sound);
    }
}

// Gives decoders bytes that are not theirs. A suggested type is binding: a valid WAV offered as
// MPEG is refused, not passed on to the decoder that could read it.
TEST_F(SoundKitTest, UnsupportedBytesAnswer25)
{
    Start();
    const std::vector<unsigned char> garbage(4000, 0x5A);
    const std::vector<unsigned char> wav = EncodeTestFile(MakeSine(440, 8000, 800, 0.5), 8000, 1, kTestWav16);
    const std::vector<unsigned char> mp3 = EncodeTestFile(MakeSine(440, 44100, 8000, 0.5), 44100, 1, kTestMp3);
    const std::vector<unsigned char> mod = MakeTestModule(428, 32, 16);
    // The first 600 bytes of a module that loads whole in the test above, so the cut alone is the
    // reason for its refusal.
    const std::vector<unsigned char> cutMod(mod.begin(), mod.begin() + 600);
    struct Case
    {
        const char* name;
        const std::vector<unsigned char>* bytes;
        int type;
    };
    const Case cases[] = {
        {"garbage as WAV", &garbage, kSoundTypeWAV},
        {"garbage as MPEG", &garbage, kSoundTypeMPEG},
        {"MP3 bytes as WAV", &mp3, kSoundTypeWAV},
        {"WAV bytes as MPEG", &wav, kSoundTypeMPEG},
        {"WAV bytes as a module", &wav, kSoundTypeMOD},
        {"garbage as a module", &garbage, kSoundTypeMOD},
        {"a MOD as IT", &mod, kSoundTypeIT},
        {"a MOD as XM", &mod, kSoundTypeXM},
        {"a MOD as S3M", &mod, kSoundTypeS3M},
        {"a cut MOD", &cutMod, kSoundTypeMOD},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // MakeSound must run first, since the next line reads the result it stores.
        EXPECT_EQ(nullptr, MakeSound(*c.bytes, c.type));
        EXPECT_EQ(kSoundErrUnsupportedFormat, m_LastResult);
    }
    // The comparison is exact, including the space that ends the text.
    EXPECT_STREQ("Unsupported file or audio format. ", SoundResultText(kSoundErrUnsupportedFormat));
}

// Two channels given the same start on the DSP clock must begin together, on that sample and not
// at the edge of a block. The sound is a constant 0.5, so the height of the mix tells how many
// channels are sounding.
TEST_F(SoundKitTest, DelayedStartsBeginOnTheirExactSample)
{
    Start();
    Sound* sound = MakeSound(EncodeTestFile(std::vector<float>(44100, 0.5f), 44100, 1, kTestWav16), kSoundTypeWAV);
    ASSERT_NE(nullptr, sound);
    m_System->MixBlocks(3); // the clock is past zero and not on a block edge below
    unsigned int high, low;
    Channel a, b;
    // Both start paused, so that neither is heard before its delay is set.
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, true, &a));
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, true, &b));
    // The clock reading, both delays and both unpauses share one lock, so that they belong to the
    // same moment of the mix even where a mixing thread is running.
    m_System->LockDSP();
    m_System->GetDSPClock(&high, &low);
    // The clock counts output frames and comes in two 32-bit halves. Three blocks of 1024 give
    // 3072, so the start is 3072 + 4410 = 7482, which is 314 frames into the eighth block.
    const uint64_t start = ((uint64_t(high) << 32) | low) + 4410;
    for (Channel c : {a, b})
    {
        // The 64-bit start is split again into its high and low halves; the casts keep the low 32
        // bits of each.
        ChannelSetDelay(c, 1, unsigned(start >> 32), unsigned(start));
        ChannelSetPaused(c, false);
    }
    m_System->UnlockDSP();
    m_System->MixBlocks(8);
    const std::vector<float> mix = FinishMix();
    // The mix is interleaved stereo, so frame n sits at 2n and 2n + 1. This guards the indexing
    // below against a short file.
    ASSERT_GT(mix.size(), (start + 10) * 2);
    // The frame just before the start must be exactly silent; an early start by one frame would
    // show here.
    EXPECT_EQ(0.0f, mix[(start - 1) * 2]);
    // Both channels started on the same sample: 0.5 + 0.5.
    EXPECT_NEAR(1.0f, mix[start * 2], 1.0 / 16384);
    EXPECT_NEAR(1.0f, mix[start * 2 + 1], 1.0 / 16384);
}

// A lock that runs past the last byte continues at the sound's beginning and is given as two
// regions, as streaming into a looping sound needs.
TEST_F(SoundKitTest, LockPastTheEndWrapsIntoASecondRegion)
{
    Start();
    std::vector<unsigned char> raw(200);
    // Each byte holds its own offset, so the first byte of a region tells where the region begins.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(i);
    CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.length = 200;
    info.channelCount = 1;
    info.defaultFrequency = 8000;
    info.format = kFormatPCM16;
    Sound* sound = nullptr;
    ASSERT_EQ(kSoundOK, m_System->CreateSound(reinterpret_cast<const char*>(raw.data()),
                                              kModeOpenMemory | kModeOpenRaw, &info, &sound));
    void *p1, *p2;
    unsigned int l1, l2;
    // 150 + 100 is 250 in a 200-byte sound: 50 bytes remain to the end, and the other 50 come from
    // offset 0.
    ASSERT_EQ(kSoundOK, SoundLock(sound, 150, 100, &p1, &p2, &l1, &l2));
    EXPECT_EQ(50u, l1);
    EXPECT_EQ(50u, l2);
    EXPECT_EQ(150, static_cast<unsigned char*>(p1)[0]);
    EXPECT_EQ(0, static_cast<unsigned char*>(p2)[0]);
    SoundUnlock(sound, p1, p2, l1, l2);
    ASSERT_EQ(kSoundOK, SoundLock(sound, 10, 20, &p1, &p2, &l1, &l2));
    EXPECT_EQ(20u, l1);
    // Without a wrap the second region is cleared to null and zero, so a caller can test it before
    // writing.
    EXPECT_EQ(nullptr, p2);
    EXPECT_EQ(0u, l2);
    SoundUnlock(sound, p1, p2, l1, l2);
    // The offset must lie inside the sound, so one equal to its length is refused.
    EXPECT_EQ(kSoundErrInvalidParam, SoundLock(sound, 200, 4, &p1, &p2, &l1, &l2));
    // Wrapping does not allow more than one full round: 201 bytes would cover a byte twice.
    EXPECT_EQ(kSoundErrInvalidParam, SoundLock(sound, 0, 201, &p1, &p2, &l1, &l2));
}

// Covers both ways a channel can be missing: PlaySound finding no free slot, and a handle whose
// sound has already ended.
TEST_F(SoundKitTest, AFullPoolGivesNoChannelAndEndedHandlesAreStale)
{
    // Set ahead of Start, so that two slots are in force although Init asks for 100 channels.
    GetTestHooks().channelLimit = 2;
    Start();
    Sound* sound = MakeSound(EncodeTestFile(std::vector<float>(100, 0.25f), 44100, 1, kTestWav16), kSoundTypeWAV);
    ASSERT_NE(nullptr, sound);
    Channel a, b, c;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &a));
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &b));
    EXPECT_EQ(kSoundErrChannelAlloc, m_System->PlaySound(-1, sound, false, &c));
    // A failed PlaySound still writes the handle, as zero, so c does not keep an indeterminate
    // value.
    EXPECT_EQ(0u, c);
    m_System->MixBlocks(1); // 100 samples end inside the first block
    // Starts as true to show that the call writes false even when it returns an error for the
    // handle.
    bool playing = true;
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelIsPlaying(a, &playing));
    EXPECT_FALSE(playing);
    // The freed slot is reused under a new handle; the old one stays stale.
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, true, &c));
    // Handles must differ from one use of a slot to the next; otherwise a caller holding a would
    // now be changing the sound of c.
    EXPECT_NE(a, c);
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelSetVolume(a, 1.0f));
    EXPECT_EQ(kSoundOK, ChannelSetVolume(c, 1.0f));
}

// Builds master, outer, inner and a channel in inner, then checks that the channel passes through
// each gain on its way up.
TEST_F(SoundKitTest, GroupsMultiplyTheirGainsUpTheTree)
{
    Start();
    Sound* sound = MakeSound(EncodeTestFile(std::vector<float>(44100, 0.5f), 44100, 1, kTestWav16), kSoundTypeWAV);
    ChannelGroup *master, *outer, *inner;
    ASSERT_EQ(kSoundOK, m_System->GetMasterChannelGroup(&master));
    ASSERT_EQ(kSoundOK, m_System->CreateChannelGroup("outer", &outer));
    ASSERT_EQ(kSoundOK, m_System->CreateChannelGroup("inner", &inner));
    ASSERT_EQ(kSoundOK, GroupAddGroup(outer, inner));
    // inner already sits below outer, so this would close a loop in the tree. It is refused, and
    // the parent read next is unchanged.
    EXPECT_EQ(kSoundErrInvalidParam, GroupAddGroup(inner, outer));
    ChannelGroup* parent = nullptr;
    GroupGetParentGroup(inner, &parent);
    EXPECT_EQ(outer, parent);
    GroupSetVolume(master, 0.5f);
    GroupSetVolume(outer, 0.5f);
    Channel channel;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &channel));
    ChannelSetChannelGroup(channel, inner);
    ChannelSetPan(channel, 1.0f); // right only
    m_System->MixBlocks(2);
    float wave[256];
    ASSERT_EQ(kSoundOK, GroupGetWaveData(master, wave, 256, 1));
    // 0.5 from the sample, times 1 for inner, 0.5 for outer and 0.5 for master, is 0.125; a hard
    // right pan takes nothing off the right side.
    EXPECT_NEAR(0.125f, wave[255], 1e-4);
    ASSERT_EQ(kSoundOK, GroupGetWaveData(master, wave, 256, 0));
    // Exactly zero, not just small: the opposite side of a hard pan gets no signal.
    EXPECT_EQ(0.0f, wave[255]);
}

// A group starts keeping samples when it is first asked for them, while the master already has
// them. The first query on a group is therefore silent but succeeds.
TEST_F(SoundKitTest, GroupsBelowTheMasterGiveTheirSamplesFromTheirFirstQueryOn)
{
    Start();
    Sound* sound = MakeSound(EncodeTestFile(std::vector<float>(44100, 0.5f), 44100, 1, kTestWav16), kSoundTypeWAV);
    ChannelGroup *master, *group;
    ASSERT_EQ(kSoundOK, m_System->GetMasterChannelGroup(&master));
    ASSERT_EQ(kSoundOK, m_System->CreateChannelGroup("dry", &group));
    Channel channel;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &channel));
    ChannelSetChannelGroup(channel, group);
    ChannelSetPan(channel, 1.0f); // right only
    m_System->MixBlocks(2);
    float wave[256];
    // The master kept what it heard; the group nothing before it was asked.
    ASSERT_EQ(kSoundOK, GroupGetWaveData(master, wave, 256, 1));
    EXPECT_NEAR(0.5f, wave[255], 1e-4);
    ASSERT_EQ(kSoundOK, GroupGetWaveData(group, wave, 256, 1));
    // This query returned zeros and also switched the keeping on, so the same call after the next
    // blocks finds signal.
    EXPECT_EQ(0.0f, wave[255]);
    // Two blocks are 2048 samples, just the window that the 1024-bin spectrum below is made from.
    m_System->MixBlocks(2);
    ASSERT_EQ(kSoundOK, GroupGetWaveData(group, wave, 256, 1));
    EXPECT_NEAR(0.5f, wave[0], 1e-4);
    EXPECT_NEAR(0.5f, wave[255], 1e-4);
    float spectrum[1024];
    ASSERT_EQ(kSoundOK, GroupGetSpectrum(group, spectrum, 1024, 1, 0));
    EXPECT_GT(spectrum[0], 0.1f) << "a constant level is all in the first bin";
}

// The same first-query rule for single channels, then a check that a channel's samples are taken
// after its volume and pan, and that its spectrum leaves out the other channel.
TEST_F(SoundKitTest, ChannelsGiveWhatTheyAddToTheirGroupFromTheirFirstQueryOn)
{
    Start();
    // 1378.125 Hz is bin 64 of a 2048-sample window at 44100 Hz.
    Sound* tone = MakeSound(EncodeTestFile(MakeSine(1378.125, 44100, 44100, 0.5), 44100, 1, kTestWavFloat), kSoundTypeWAV);
    Sound* level = MakeSound(EncodeTestFile(std::vector<float>(44100, 0.25f), 44100, 1, kTestWavFloat), kSoundTypeWAV);
    ASSERT_NE(nullptr, tone);
    ASSERT_NE(nullptr, level);
    Channel toneChannel, levelChannel;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, tone, false, &toneChannel));
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, level, false, &levelChannel));
    ChannelSetVolume(levelChannel, 0.5f);
    ChannelSetPan(levelChannel, 1.0f); // right only
    float wave[1024];
    // Nothing kept before the first query.
    ASSERT_EQ(kSoundOK, ChannelGetWaveData(levelChannel, wave, 1024, 1));
    EXPECT_EQ(0.0f, wave[1023]);
    m_System->MixBlocks(3);
    ASSERT_EQ(kSoundOK, ChannelGetWaveData(levelChannel, wave, 1024, 1));
    // 0.25 from the sample times the volume of 0.5. Both ends of the window are checked, so it has
    // to be filled throughout.
    EXPECT_NEAR(0.125f, wave[0], 1e-6);
    EXPECT_NEAR(0.125f, wave[1023], 1e-6);
    ASSERT_EQ(kSoundOK, ChannelGetWaveData(levelChannel, wave, 1024, 0));
    EXPECT_EQ(0.0f, wave[1023]) << "panned right: the left side gets nothing";
    // The group hears both; the level channel's spectrum has no tone.
    ChannelGroup* master = nullptr;
    m_System->GetMasterChannelGroup(&master);
    // The values are not looked at. This query makes the tone channel start keeping samples, and
    // without it the spectrum below would be of silence.
    ASSERT_EQ(kSoundOK, ChannelGetWaveData(toneChannel, wave, 4, 0));
    // 3072 samples, more than the 2048 that a 1024-bin spectrum takes.
    m_System->MixBlocks(3);
    float spectrum[1024];
    ASSERT_EQ(kSoundOK, ChannelGetSpectrum(toneChannel, spectrum, 1024, 0, 0));
    // The bins are scaled to amplitude, so a 0.5 sine in the centre of bin 64 reads 0.5. As it
    // fits the window in whole cycles, bin 80 stays nearly empty.
    EXPECT_NEAR(0.5f, spectrum[64], 0.01f);
    EXPECT_LT(spectrum[80], 0.01f);
    float levelSpectrum[1024];
    // Taken from the right side, where the level channel sounds; its left side is silent and would
    // pass without proving anything.
    ASSERT_EQ(kSoundOK, ChannelGetSpectrum(levelChannel, levelSpectrum, 1024, 1, 3));
    EXPECT_LT(levelSpectrum[64], 0.01f);
    float groupSpectrum[1024];
    // On the left the group receives the tone alone, because the level channel is panned right.
    // That is why its bin must match the channel's own.
    ASSERT_EQ(kSoundOK, GroupGetSpectrum(master, groupSpectrum, 1024, 0, 0));
    EXPECT_NEAR(spectrum[64], groupSpectrum[64], 1e-4) << "the same transform over the group's samples";
    // Refused counts and windows, and a channel that has ended.
    EXPECT_EQ(kSoundErrInvalidParam, ChannelGetSpectrum(toneChannel, spectrum, 1000, 0, 0));
    // Window number 3 was accepted above; 4 is past the end.
    EXPECT_EQ(kSoundErrInvalidParam, ChannelGetSpectrum(toneChannel, spectrum, 1024, 0, 4));
    // A query for zero samples is an error, not an empty success.
    EXPECT_EQ(kSoundErrInvalidParam, ChannelGetWaveData(toneChannel, wave, 0, 0));
    // Sides are 0 and 1 in a stereo mix, so 2 does not exist.
    EXPECT_EQ(kSoundErrInvalidParam, ChannelGetWaveData(toneChannel, wave, 16, 2));
    ChannelStop(toneChannel);
    // Stopping makes the handle stale at once, with no block mixed in between. The arguments are
    // valid, so the handle is what gets refused.
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelGetWaveData(toneChannel, wave, 16, 0));
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelGetSpectrum(toneChannel, spectrum, 64, 0, 0));
}

// Plays a 44100 Hz sound into a 48000 Hz mix. A resampler with a wrong step would move the pitch,
// and a crude one would add distortion.
TEST_F(SoundKitTest, ResamplingKeepsTheFrequencyWithLowDistortion)
{
    Start(48000);
    const std::vector<float> sine = MakeSine(1000.0, 44100, 44100, 0.5);
    Sound* sound = MakeSound(EncodeTestFile(sine, 44100, 1, kTestWavFloat), kSoundTypeWAV);
    ASSERT_NE(nullptr, sound);
    Channel channel;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &channel));
    // 40 blocks are 40960 frames, beyond the last measured frame 38400 and before the sound's end
    // at 48000.
    m_System->MixBlocks(40);
    const std::vector<float> mix = FinishMix();
    EXPECT_NEAR(1000.0, MeasureFrequency(mix, 2, 0, 48000, 4800, 38400), 0.5);
    // -40 dB is a hundredth of the tone's amplitude. The first 4800 frames are left out so that
    // the start of the sound does not count.
    EXPECT_LT(DistortionDecibels(mix, 2, 0, 48000, 1000.0, 4800, 38400), -40.0);
}

// A forced Init failure must leave the system closed and usable: the same object then takes a
// buffer size and initializes.
TEST_F(SoundKitTest, InjectedFailuresAndClosedStateRules)
{
    GetTestHooks().failOperation = "init";
    GetTestHooks().failCode = kSoundErrOutputInit;
    ASSERT_EQ(kSoundOK, CreateSystem(&m_System));
    EXPECT_EQ(kSoundErrOutputInit, m_System->Init(100, 0, nullptr));
    // Without this the second Init would meet the same forced failure.
    ResetTestHooks();
    ASSERT_EQ(kSoundOK, m_System->SetDSPBufferSize(512, 4));
    ASSERT_EQ(kSoundOK, m_System->Init(100, 0, nullptr));
    // DSP buffer and software format only while closed.
    EXPECT_EQ(kSoundErrInitialized, m_System->SetDSPBufferSize(256, 4));
    EXPECT_EQ(kSoundErrInitialized, m_System->SetSoftwareFormat(22050, kFormatPCMFloat, 2, 6, 1));
    unsigned int length;
    m_System->GetDSPBufferSize(&length, nullptr);
    // The refused 256 must not have been stored; the 512 set before Init still holds.
    EXPECT_EQ(512u, length);
    m_System->Close();
    EXPECT_EQ(kSoundOK, m_System->SetSoftwareFormat(22050, kFormatPCMFloat, 2, 6, 1));
    ChannelGroup* master;
    EXPECT_NE(kSoundOK, m_System->GetMasterChannelGroup(&master));
    // The pointer was never initialized here, so this shows that a failing call clears it.
    EXPECT_EQ(nullptr, master);
}

// NaN spreads through any sum it enters, so one bad sample could spoil a whole mix. Bad values
// arrive here by both routes, with the sound's creation and through a lock.
TEST_F(SoundKitTest, NonFiniteFloatSamplesMixAsSilence)
{
    Start();
    std::vector<float> samples(4096, 0.5f);
    samples[10] = NAN;
    samples[11] = INFINITY;
    CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.length = unsigned(samples.size() * 4);
    info.channelCount = 1;
    info.defaultFrequency = 44100;
    info.format = kFormatPCMFloat;
    Sound* sound = nullptr;
    ASSERT_EQ(kSoundOK, m_System->CreateSound(reinterpret_cast<const char*>(samples.data()),
                                              kModeOpenMemory | kModeOpenRaw | kMode2D, &info, &sound));
    // A user's write through a lock is cleaned up at the unlock.
    void *first, *second;
    unsigned int firstLength, secondLength;
    // Offsets are in bytes: 400 / 4 is sample 100, and 8 bytes cover samples 100 and 101.
    ASSERT_EQ(kSoundOK, SoundLock(sound, 400, 8, &first, &second, &firstLength, &secondLength));
    static_cast<float*>(first)[0] = -INFINITY;
    static_cast<float*>(first)[1] = NAN;
    SoundUnlock(sound, first, second, firstLength, secondLength);
    Channel channel;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &channel));
    // Hard left gives the left side the full 0.5, so the samples can be compared without a pan
    // factor.
    ChannelSetPan(channel, -1.0f);
    m_System->MixBlocks(1);
    ChannelGroup* master = nullptr;
    m_System->GetMasterChannelGroup(&master);
    // As large as the one block mixed, so wave[i] is sample i of the sound.
    float wave[1024];
    ASSERT_EQ(kSoundOK, GroupGetWaveData(master, wave, 1024, 0));
    for (int i : {10, 11, 100, 101})
        EXPECT_EQ(0.0f, wave[i]) << i;
    // The samples right after the bad ones keep their exact value: the cleaning replaces single
    // samples and does not touch their neighbours.
    EXPECT_EQ(0.5f, wave[12]);
    EXPECT_EQ(0.5f, wave[102]);
}

namespace
{
// Reads four bytes, lowest first, as WAV headers store numbers. Each goes through uint8_t because
// a plain char may be negative and would fill the upper bits with ones. The bytes 10 02 00 00 in
// hex give 0x210 = 528. The caller makes sure that at + 3 is inside the string.
uint32_t HeaderWord(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Runs body in a child process with its standard output and error sent to
// *output; the exit status, or -signal when it was killed.
template<class Body>
int RunChild(Body body, std::string* output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1000;
    // The child gets a copy of the stdio buffer; text still in it would be printed a second time,
    // into the captured output.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        body();
        // std::exit runs static destructors and atexit handlers, and the exit test relies on that.
        // It also keeps the child from returning into the test runner.
        std::exit(0);
    }
    // The parent has to give up its own write end, or the read below would never see the end of
    // the pipe.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t read;
    // Reading comes before waiting: a child that filled the pipe would block in its write, and
    // waitpid would then never return.
    while ((read = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        output->append(buffer, size_t(read));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Signals become negative, so SIGKILL gives -9 and cannot be mistaken for an exit status,
    // which is 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A real-time kit writing its mix: its own mixing thread runs.
System* StartMixingInto(const std::string& path)
{
    // No stepped clock is set, unlike in the fixture. The caller owns the system and may leave it
    // open on purpose.
    System* system = nullptr;
    CreateSystem(&system);
    system->SetOutput(kOutputNoSound);
    system->SetOutputFile(path.c_str());
    system->Init(100, 0, nullptr);
    return system;
}
} // namespace

// A process that never closes the kit (a benchmark's) still joins the kit's
// threads at its exit, and its mix file is complete.
TEST(SoundKitExit, AProcessThatNeverClosesTheKitEndsWithItsThreadsJoinedAndItsMixComplete)
{
    const std::string path = "soundkit-exit-" + std::to_string(getpid()) + ".wav";
    std::string output;
    const int status = RunChild(
        [&] {
            // The returned system is dropped unclosed; the process's normal exit is what has to
            // stop the mixing and complete the file.
            StartMixingInto(path);
            usleep(100000);
        },
        &output);
    EXPECT_EQ(0, status) << output;
    EXPECT_EQ(std::string::npos, output.find("Thread was not cleaned up")) << output;
    const std::string wav = ReadFileBytes(path);
    // More than a bare 44-byte header, so the size comparison below is about real samples.
    ASSERT_GT(wav.size(), 44u + 1024u);
    // In this header the data size stands at offset 40. It can match the file only if it was
    // written after the last samples.
    EXPECT_EQ(wav.size() - 44, HeaderWord(wav, 40)) << "the header's data size";
    std::remove(path.c_str());
}

TEST(SoundKitExit, AMixThatCannotBeWrittenIsReportedWithItsReason)
{
    struct Case
    {
        const char* path;
        const char* reason;
    };
    // The two paths fail differently: /dev/full refuses writes for lack of space, while the second
    // path lies in a folder that is not there.
    const Case cases[] = {
        {"/dev/full", "No space left on device"},
        {"/nonexistent-folder/mix.wav", "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        System* system = nullptr;
        ASSERT_EQ(kSoundOK, CreateSystem(&system));
        system->SetOutput(kOutputNoSound);
        system->SetSteppedClock(true);
        system->SetOutputFile(c.path);
        // An unwritable file does not make Init fail. The mix runs as usual, and the error is
        // asked for after Close.
        ASSERT_EQ(kSoundOK, system->Init(100, 0, nullptr));
        system->MixBlocks(4);
        system->Close();
        std::string reason;
        EXPECT_EQ(kSoundErrOutputFile, system->GetOutputFileResult(&reason));
        EXPECT_EQ(c.reason, reason);
        // A run without a file has nothing to report.
        system->SetOutputFile("");
        // The same system is initialized again, so the earlier file error must be gone and not
        // carried over.
        ASSERT_EQ(kSoundOK, system->Init(100, 0, nullptr));
        EXPECT_EQ(kSoundOK, system->GetOutputFileResult(&reason));
        system->Release();
    }
}

// Killed while it mixes, a run leaves the previous mix file as it was.
TEST(SoundKitExit, ARunKilledWhileItMixesKeepsThePreviousFile)
{
    const std::string path = "soundkit-killed-" + std::to_string(getpid()) + ".wav";
    FILE* previous = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, previous);
    std::fputs("the previous mix", previous);
    std::fclose(previous);
    std::string output;
    const int status = RunChild(
        [&] {
            StartMixingInto(path);
            usleep(200000);
            // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up.
            raise(SIGKILL);
        },
        &output);
    EXPECT_EQ(-SIGKILL, status) << output;
    // The running mix goes to a temporary beside the file and takes its name at the end, so the
    // old content is still whole.
    EXPECT_EQ("the previous mix", ReadFileBytes(path));
    // The killed run's temporary goes with the next mix of that name.
    System* system = StartMixingInto(path);
    system->Release();
    EXPECT_EQ("RIFF", ReadFileBytes(path).substr(0, 4));
    // find gives 0 when a name begins with the temporary's prefix; a name without it gives npos
    // and passes.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(0u, entry.path().filename().string().find(path + ".tmp.")) << entry.path();
    std::remove(path.c_str());
}
