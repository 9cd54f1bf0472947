// Clips over the real kit: creation modes, memory sizes, the stream pool,
// sample access with its messages and wrap, and the format conversions.

#include "AudioTestContext.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include "Runtime/Audio/Utilities/Conversion.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// Runs clips through the real sound kit and checks their creation modes, sample data, memory
// figures and audible output. The fixture can also build a clip whose audio stays in a companion
// file, by writing a clip object and reading it back with a byte range in place of its data. Tests
// start the manager before they make clips and sources, then advance the mixer with Frame and
// inspect the mix, the sound pool or the log. Clips added to m_Clips are left to the base fixture,
// and the companion file is removed after the base teardown.
class AudioClipTest : public AudioTest
{
protected:
    void TearDown() override
    {
        // The base goes first because a streamed clip may still be using the companion file. The
        // path stays empty in tests that made no such clip.
        AudioTest::TearDown();
        if (!m_Companion.empty())
            std::remove(m_Companion.c_str());
    }

    // A clip read as a file with a streaming resource image gives it: its
    // WAV bytes lie in a companion file between unrelated bytes, the object
    // holds "ri_size" and "ri_offset" where its bytes would be.
    AudioClip& NewStreamedClip(const std::vector<float>& samples)
    {
        const std::vector<unsigned char> wav = EncodeTestFile(samples, 44100, 1, kTestWav16);
        const uint32_t offset = 1000;
        // Layout: 1000 bytes of 0xAB, the WAV file, then 300 bytes of 0xCD. A wrong offset or size
        // would run into bytes that are not part of the WAV.
        std::vector<unsigned char> companion(offset + wav.size() + 300, 0xCD);
        std::fill(companion.begin(), companion.begin() + offset, 0xAB);
        std::copy(wav.begin(), wav.end(), companion.begin() + offset);
        // The process id keeps test programs running side by side apart. Within one process the
        // name is constant, so a second streamed clip in the same test would overwrite the first
        // one's file.
        m_Companion = "audio-test-" + std::to_string(getpid()) + ".resS";
        FILE* file = std::fopen(m_Companion.c_str(), "wb");
        std::fwrite(companion.data(), 1, companion.size(), file);
        std::fclose(file);

        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        m_Clips.push_back(clip);
        // Setting no bytes makes the written object end in an empty array, whose count the next
        // steps replace.
        clip->SetAudioData(nullptr, 0, SoundKit::kSoundTypeWAV, 0, 2, false);
        std::vector<uint8_t> bytes = WriteObjectBytes(*clip);
        // The empty byte array's count is the last word.
        bytes.resize(bytes.size() - 4);
        // Size comes before offset, the order in which the object is read back. These two words
        // take the place of the single count word removed above.
        const uint32_t range[2] = {uint32_t(wav.size()), offset};
        const uint8_t* words = reinterpret_cast<const uint8_t*>(range);
        bytes.insert(bytes.end(), words, words + sizeof(range));

        ResourceImage streamed{nullptr, 0, m_Companion};
        // The streaming image sits in the third slot and has a path but no data pointer, so the
        // bytes have to come from the file.
        ResourceImage* images[kResourceImageGroupCount] = {nullptr, nullptr, &streamed};
        EXPECT_TRUE(ReadObjectBytes(*clip, bytes, 0, images));
        EXPECT_EQ(clip->GetStreamResourcePath(), m_Companion);
        EXPECT_EQ(clip->GetStreamResourceOffset(), offset);
        EXPECT_EQ(clip->GetStreamResourceSize(), uint32_t(wav.size()));
        clip->PostLoad(1);
        return *clip;
    }

    std::string m_Companion;
};
} // namespace

TEST(AudioConversion, FromFloatSaturatesAndToFloatInverts)
{
    struct Case
    {
        int format;
        float in;
        int64_t stored;
    };
    // Full scale is 2 to the power of bits - 1, then clamped: in format 2, -0.5 * 32768 = -16384,
    // while 1.0 would give 32768 and becomes 32767. NaN is stored as 0. Format 4 stores the value
    // with its sign reversed, and reading it back must undo that.
    const Case cases[] = {
        {1, 1.0f, 127},      {1, -1.0f, -128},     {1, 0.5f, 64},         {1, 3.0f, 127},
        {2, 1.0f, 32767},    {2, -1.0f, -32768},   {2, -0.5f, -16384},    {2, NAN, 0},
        {3, 1.0f, 8388607},  {3, -1.0f, -8388608}, {3, 0.25f, 2097152},   {4, 0.5f, -1073741824},
        {4, -1.0f, 2147483647}, {4, 1.0f, -2147483647 - 1LL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " value " << c.in);
        unsigned char bytes[4] = {0, 0, 0, 0};
        ConvertFromFloat(c.format, &c.in, &c.in + 1, bytes);
        const int width = BytesPerSampleOfFormat(c.format);
        int64_t stored = 0;
        for (int i = 0; i < width; ++i)
            stored |= int64_t(bytes[i]) << (8 * i);
        // Extends the sign from the sample's width to 64 bits. For one byte, 0x80 becomes (128 ^
        // 128) - 128 = -128, and 0x7F becomes (127 ^ 128) - 128 = 127.
        const int64_t sign = int64_t(1) << (8 * width - 1);
        stored = (stored ^ sign) - sign;
        EXPECT_EQ(c.stored, stored);
        float back = 0.0f;
        ConvertToFloat(c.format, bytes, bytes + width, &back);
        // Saturated input such as 3.0 and NaN cannot come back unchanged, so they are left out.
        // The tolerance is about one step of the 8-bit format, the coarsest one here.
        if (!std::isnan(c.in) && std::fabs(c.in) <= 1.0f)
        {
            EXPECT_NEAR(c.in, back, 1.0 / 127);
        }
    }
    const float f = 1.0f;
    float out = 0.0f;
    unsigned char floatBytes[4];
    ConvertFromFloat(5, &f, &f + 1, floatBytes);
    ConvertToFloat(5, floatBytes, floatBytes + 4, &out);
    EXPECT_EQ(1.0f, out);
    LogCapture log;
    ConvertToFloat(9, floatBytes, floatBytes + 4, &out);
    EXPECT_TRUE(log.Contains("Conversion from this format NOT supported"));
}

TEST_F(AudioClipTest, CreationModeFollowsTheLoadType)
{
    StartManager();
    struct Case
    {
        int stream;
        int type;
        bool is3D;
        uint32_t mode;
    };
    // Rows one and two differ just in is3D, which swaps bit 0x08 for 0x10. Load type 2 with its
    // bytes in memory gives the same mode as type 0; the companion-file test below expects a
    // different one.
    const Case cases[] = {
        {0, 20, false, 0x400884A}, {0, 20, true, 0x4008852}, {1, 13, true, 0x4008A52},
        {1, 14, true, 0x40088D2},  {1, 20, false, 0x4008A4A}, {2, 20, false, 0x400884A},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stream " << c.stream << " type " << c.type);
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        // One byte is enough, since the mode is asked for without loading the clip or creating a
        // sound.
        const unsigned char byte = 0;
        clip->SetAudioData(&byte, 1, c.type, 0, c.stream, c.is3D);
        EXPECT_EQ(c.mode, clip->GetCreationMode());
        // These clips are not added to m_Clips, so the loop destroys them itself.
        Object::DestroyLocked(clip);
    }
}

TEST_F(AudioClipTest, AStreamedClipPlaysItsRangeOfTheCompanionFile)
{
    StartManager();
    NewListener();
    AudioClip& clip = NewStreamedClip(MakeSine(440, 44100, 22050, 0.5));
    EXPECT_TRUE(clip.GetAudioData().empty());
    EXPECT_EQ(0x40080CAu, clip.GetCreationMode());
    EXPECT_TRUE(clip.IsStream());
    EXPECT_TRUE(clip.ReadyToPlay());
    ASSERT_NE(clip.GetSound(), nullptr);
    EXPECT_EQ(22050u, clip.GetSampleCount());
    unsigned int streamBuffer = 0;
    m_Manager->GetSoundSystem()->GetStreamBufferSize(&streamBuffer, nullptr);
    // A streamed clip counts the kit's stream buffer as its memory, not the length of its audio.
    EXPECT_EQ(int(streamBuffer), clip.GetRuntimeMemorySize());

    AudioSource& source = NewSource("S", &clip);
    source.Play();
    Frame(40);
    const std::vector<float> mix = FinishMix();
    ASSERT_GT(mix.size(), size_t(2 * 30000));
    // Only the sine: neither the bytes before the range nor after it are heard.
    EXPECT_NEAR(440.0, MeasureFrequency(mix, 2, 0, 44100, 2000, 20000), 4.4);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The window ends at frame
    // 20000, before the clip's 22050 frames run out; the next check starts at 24000 and must find
    // silence.
    EXPECT_NEAR(0.354, ChannelRMS(mix, 2, 0, 2000, 18000), 0.02);
    EXPECT_LT(ChannelRMS(mix, 2, 0, 24000, 5000), 0.001);
}

TEST_F(AudioClipTest, StreamPlaysSharePooledSoundsAndReuseOnesWhoseChannelEnded)
{
    StartManager();
    NewListener();
    AudioClip& clip = NewStreamedClip(MakeSine(440, 44100, 4410, 0.5));
    // Loading has already opened one sound, so the first play needs no new one.
    EXPECT_EQ(1u, clip.GetStreamPoolSize());
    AudioSource& first = NewSource("A", &clip);
    AudioSource& second = NewSource("B", &clip);
    first.Play();
    // GetSound follows the latest play, so the pointer has to be kept before the second source
    // starts.
    const SoundKit::Sound* firstSound = clip.GetSound();
    second.Play();
    Frame();
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_EQ(2u, clip.GetStreamPoolSize());
    EXPECT_NE(firstSound, clip.GetSound());

    // Both 0.1 s plays end; a third play takes a finished pair again.
    Frame(15);
    EXPECT_FALSE(first.IsPlaying());
    AudioSource& third = NewSource("C", &clip);
    third.Play();
    Frame();
    EXPECT_TRUE(third.IsPlaying());
    EXPECT_EQ(2u, clip.GetStreamPoolSize());
    EXPECT_EQ(firstSound, clip.GetSound());

    // While two play, a third concurrent play opens a third sound.
    first.Play();
    // C still holds the first sound and A has just taken the other, so B finds none free and the
    // pool grows from 2 to 3.
    second.Play();
    Frame();
    EXPECT_EQ(3u, clip.GetStreamPoolSize());
}

TEST_F(AudioClipTest, LoadingFreesTheBytesOfNonStreamClipsAndReportsMemory)
{
    StartManager();
    AudioClip& sample = NewClip(MakeSine(440, 44100, 4410, 0.5));
    EXPECT_TRUE(sample.GetAudioData().empty());
    EXPECT_EQ(4410u, sample.GetSampleCount());
    EXPECT_EQ(44100, sample.GetFrequency());
    EXPECT_EQ(1, sample.GetChannelCount());
    EXPECT_EQ(16, sample.GetBitsPerSample());
    EXPECT_NEAR(0.1f, sample.GetLengthSeconds(), 0.001f);
    unsigned int kit = 0;
    // The expected figure comes from the kit itself, so the check does not depend on how much
    // overhead it adds to a sound.
    SoundKit::SoundGetMemoryUsed(sample.GetSound(), &kit);
    EXPECT_EQ(int(kit), sample.GetRuntimeMemorySize());

    // A compressed sample in memory: no stream, so its bytes are freed too.
    AudioClip& compressed = NewClip(MakeSine(440, 44100, 4410, 0.5), 44100, false, 1);
    EXPECT_FALSE(compressed.IsStream());
    EXPECT_TRUE(compressed.GetAudioData().empty());
    EXPECT_EQ(4410u, compressed.GetSampleCount());
}

// The loading thread creates sounds while the kit's own thread mixes what
// the main thread plays (run under ThreadSanitizer, see tests/README.md).
TEST_F(AudioClipTest, TheLoadingThreadCreatesSoundsWhileTheKitMixes)
{
    GetAudioOutputOptions() = AudioOutputOptions();
    StartManager();
    NewListener();
    AudioClip& playing = NewClip(MakeSine(440, 44100, 44100, 0.5));
    AudioSource& source = NewSource("S", &playing);
    // The clip lasts one second; looping keeps it playing however long the loading takes, which
    // the last check relies on.
    source.SetLoop(true);
    source.Play();

    std::vector<AudioClip*> loaded;
    // Keeps the encoded bytes alive until the test ends. Growing the outer vector moves the inner
    // ones without moving their buffers, so pointers handed out earlier stay valid.
    std::vector<std::vector<unsigned char>> files;
    for (int i = 0; i < 8; ++i)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        files.push_back(EncodeTestFile(MakeSine(220 * (i + 1), 44100, 4410, 0.5), 44100, 1, kTestWav16));
        // i % 3 goes through load types 0, 1 and 2, so the loader meets each of them at least
        // twice.
        clip->SetAudioData(files.back().data(), files.back().size(), SoundKit::kSoundTypeWAV, 0, i % 3, false);
        m_Clips.push_back(clip);
        loaded.push_back(clip);
    }
    std::thread loader([&loaded] {
        for (AudioClip* clip : loaded)
            clip->PostLoadThreaded();
    });
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    // Until this join the loader alone works on these clips. PostLoad and the new sources must
    // come after it, on the main thread.
    loader.join();
    for (AudioClip* clip : loaded)
    {
        clip->PostLoad(2);
        ASSERT_NE(clip->GetSound(), nullptr);
        EXPECT_EQ(4410u, clip->GetSampleCount());
        NewSource("L", clip).Play();
    }
    Frame(5);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioClipTest, SetAndGetDataWrapAndWarn)
{
    StartManager();
    AudioClip& clip = NewClip(std::vector<float>(100, 0.0f));
    clip.SetName("hundred");
    std::vector<float> ramp(100);
    // Multiples of 1/128 are exact in 16 bits, and the largest, 99/128, stays below full scale, so
    // nothing saturates.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 128.0f;
    // Starting at frame 80, 40 frames: 20 at the end, 20 wrapped to the start.
    clip.SetData(ramp.data(), 40, 80);
    std::vector<float> read(40, -1.0f);
    clip.GetData(read.data(), 40, 80);
    for (size_t i = 0; i < 40; ++i)
        EXPECT_NEAR(ramp[i], read[i], 1.0 / 32768) << i;
    // Reading back with the same offset would also succeed if both calls wrapped wrongly in the
    // same way. Reading from frame 0 shows that ramp[20] really landed at the start.
    std::vector<float> start(20);
    clip.GetData(start.data(), 20, 0);
    EXPECT_NEAR(ramp[20], start[0], 1.0 / 32768);

    const float one = 1.0f;
    clip.SetData(&one, 1, 5);
    void *p1, *p2;
    unsigned int l1, l2;
    // The lock counts in bytes: frame 5 of a 16-bit mono clip starts at byte 10 and is 2 bytes
    // long. Looking at the raw sample shows 1.0 stored as 32767 and not wrapped to -32768.
    ASSERT_EQ(SoundKit::kSoundOK, SoundKit::SoundLock(clip.GetSound(), 10, 2, &p1, &p2, &l1, &l2));
    int16_t stored;
    std::memcpy(&stored, p1, 2);
    SoundKit::SoundUnlock(clip.GetSound(), p1, p2, l1, l2);
    EXPECT_EQ(32767, stored);

    LogCapture log;
    // 150 samples against a clip of 100: SetData reports the 50 it drops, GetData the 100 it
    // copies.
    std::vector<float> big(150, 0.1f);
    clip.SetData(big.data(), 150, 0);
    clip.GetData(big.data(), 150, 0);
    EXPECT_TRUE(log.Contains("Data too long to fit the audioclip: hundred. 50 sample(s) discarded"));
    EXPECT_TRUE(log.Contains("Data longer than the AudioClip: hundred. 100 sample(s) copied"));
}
