// User sounds fed by a read callback: read whole when created, or streamed
// by the kit's stream thread through a ring, restarted by play and by a set
// position, heard sample for sample in the master group's wave data.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SteppedKitTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

using namespace SoundKit;

namespace
{
// Writes a ramp: the n-th frame since the last set position p is
// (p + n) × kStep on every channel.
struct RampReader
{
    // One frame's step is five times the tolerance FirstBreakInRamp allows, so a single lost or
    // repeated frame shows up as a break.
    static constexpr float kStep = 1e-4f;
    int channels = 1;
    // The frame the next read starts from. Read moves it on and SetPosition replaces it.
    unsigned int next = 0;
    std::atomic<int> reads{0};
    std::atomic<int> positions{0};
    // Starts at a value no test seeks to, so a callback with position 0 can be told from no
    // callback.
    std::atomic<unsigned int> lastPosition{0xFFFFFFFFu};
    // Starts true and is only ever cleared, so one read on the main thread is enough to leave it
    // false.
    std::atomic<bool> offMainThread{true};
    // Taken when the reader is built, so a reader has to be made on the test's own thread.
    pthread_t mainThread = pthread_self();
    // Guards `sizes`, which the stream thread appends to while a test may be going through it.
    std::mutex sizesLock;
    std::vector<unsigned int> sizes;

    // The kit passes callbacks only the sound, so the reader is found through the user data that
    // Create put in the sound's info.
    static RampReader& Of(Sound* sound)
    {
        void* userData = nullptr;
        SoundGetUserData(sound, &userData);
        return *static_cast<RampReader*>(userData);
    }
    static int Read(Sound* sound, void* data, unsigned int bytes)
    {
        RampReader& reader = Of(sound);
        float* out = static_cast<float*>(data);
        // A frame is 4 bytes a channel: 16384 bytes are 4096 mono frames or 2048 stereo ones.
        const unsigned int frames = bytes / (4u * unsigned(reader.channels));
        for (unsigned int f = 0; f < frames; ++f, ++reader.next)
            for (int c = 0; c < reader.channels; ++c)
                out[f * reader.channels + c] = float(reader.next) * kStep;
        if (pthread_equal(pthread_self(), reader.mainThread))
            reader.offMainThread = false;
        std::lock_guard<std::mutex> lock(reader.sizesLock);
        reader.sizes.push_back(bytes);
        ++reader.reads;
        return kSoundOK;
    }
    // Moving `next` here is what makes the ramp show where reading resumed: after position 30000
    // the next frame written is 3.0.
    static int SetPosition(Sound* sound, int, unsigned int position, int unit)
    {
        RampReader& reader = Of(sound);
        EXPECT_EQ(kTimeUnitPCM, unit);
        reader.next = position;
        reader.lastPosition = position;
        ++reader.positions;
        return kSoundOK;
    }
};

class SoundUserStreamTest : public SteppedKitTest
{
protected:
    // The stream thread may read a sound until the kit is released in
    // TearDown, so its reader must outlive the test body.
    RampReader& NewReader() { return m_Readers.emplace_back(); }

    // The reader's channel count must be set before this call, since the length and format come
    // from it. A sound that is not a stream calls Read before CreateSound returns.
    Sound* Create(RampReader& reader, unsigned int frames, bool stream)
    {
        CreateSoundInfo info;
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        // The length is in bytes, not frames: 5000 stereo frames are 5000 × 4 × 2 = 40000.
        info.length = frames * 4u * unsigned(reader.channels);
        info.channelCount = reader.channels;
        info.defaultFrequency = 44100;
        info.format = kFormatPCMFloat;
        info.pcmReadCallback = &RampReader::Read;
        info.pcmSetPositionCallback = &RampReader::SetPosition;
        info.userData = &reader;
        const uint32_t mode = kModeOpenUser | kMode2D | kModeSoftware | (stream ? uint32_t(kModeCreateStream) : 0u);
        Sound* sound = nullptr;
        EXPECT_EQ(kSoundOK, m_System->CreateSound(nullptr, mode, &info, &sound));
        return sound;
    }

    // The channel starts paused so that its loop mode is set before a single frame of it is mixed.
    Channel Play(Sound* sound, bool loop)
    {
        Channel channel = 0;
        EXPECT_EQ(kSoundOK, m_System->PlaySound(-1, sound, true, &channel));
        ChannelSetMode(channel, loop ? kModeLoopNormal : kModeLoopOff);
        ChannelSetPaused(channel, false);
        return channel;
    }

    // A list, because the kit holds pointers to its elements: adding another reader leaves the
    // earlier ones where they are.
    std::list<RampReader> m_Readers;
};

// Index of the first frame that is not start + i steps, or -1.
int FirstBreakInRamp(const std::vector<float>& heard, float start)
{
    for (size_t i = 0; i < heard.size(); ++i)
        if (std::fabs(heard[i] - (start + float(i) * RampReader::kStep)) > 2e-5f)
            return int(i);
    return -1;
}
} // namespace

// With no stream flag the reads happen inside CreateSound on the calling thread, so `sizes` can be
// compared here without the lock.
TEST_F(SoundUserStreamTest, ASoundThatIsNotAStreamIsReadWholeInChunksWhenCreated)
{
    RampReader& reader = NewReader();
    reader.channels = 2;
    Sound* sound = Create(reader, 5000, false);
    ASSERT_NE(nullptr, sound);
    // 16384-byte reads of whole stereo float frames: 2048, 2048, then 904 frames.
    EXPECT_EQ((std::vector<unsigned int>{16384, 16384, 7232}), reader.sizes);
    EXPECT_FALSE(reader.offMainThread);
    EXPECT_EQ(0, reader.positions);
    void *first = nullptr, *second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    ASSERT_EQ(kSoundOK, SoundLock(sound, 0, 40000, &first, &second, &firstLength, &secondLength));
    const float* samples = static_cast<const float*>(first);
    EXPECT_FLOAT_EQ(0.0f, samples[0]);
    // 5000 stereo frames are 10000 samples, so index 9999 is the right channel of frame 4999,
    // worth 0.4999.
    EXPECT_FLOAT_EQ(4999 * RampReader::kStep, samples[9999]);
    SoundUnlock(sound, first, second, firstLength, secondLength);
}

TEST_F(SoundUserStreamTest, AStreamIsReadOnTheStreamThreadAndHeardWithoutAGap)
{
    RampReader& reader = NewReader();
    Sound* sound = Create(reader, 100000, true);
    ASSERT_NE(nullptr, sound);
    unsigned int length = 0;
    SoundGetLength(sound, &length, kTimeUnitPCM);
    EXPECT_EQ(100000u, length);
    void *first = nullptr, *second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    // A stream refuses a lock even for a small range at its start.
    EXPECT_EQ(kSoundErrBadCommand, SoundLock(sound, 0, 16, &first, &second, &firstLength, &secondLength));

    Play(sound, false);
    ASSERT_EQ(kSoundOK, m_System->MixBlocks(12));
    EXPECT_EQ(1, reader.positions);
    EXPECT_EQ(0u, reader.lastPosition);
    // 12 blocks of 1024 are 12288 mono frames, or three reads of 4096, so the ramp has to join up
    // across read boundaries.
    EXPECT_EQ(-1, FirstBreakInRamp(Heard(12 * 1024), 0.0f));
    EXPECT_TRUE(reader.offMainThread);
    {
        // The stream thread may still be reading ahead, so the sizes are gone through under the
        // lock.
        std::lock_guard<std::mutex> lock(reader.sizesLock);
        for (unsigned int size : reader.sizes)
            EXPECT_EQ(16384u, size);
    }
}

TEST_F(SoundUserStreamTest, SettingTheChannelsPositionRestartsTheStreamThere)
{
    RampReader& reader = NewReader();
    reader.channels = 2;
    Sound* sound = Create(reader, 100000, true);
    const Channel channel = Play(sound, false);
    ASSERT_EQ(kSoundOK, m_System->MixBlocks(3));
    ASSERT_EQ(kSoundOK, ChannelSetPosition(channel, 30000, kTimeUnitPCM));
    ASSERT_EQ(kSoundOK, m_System->MixBlocks(4));
    // One call came from starting the sound and one from the seek.
    EXPECT_EQ(2, reader.positions);
    EXPECT_EQ(30000u, reader.lastPosition);
    // Only the four blocks mixed after the seek are looked at. They must begin at 30000 × 1e-4 =
    // 3.0, so frames buffered before the seek must not be heard.
    EXPECT_EQ(-1, FirstBreakInRamp(Heard(4 * 1024), 3.0f));
}

TEST_F(SoundUserStreamTest, ALoopingStreamReadsOnAcrossItsEndAndOneThatDoesNotLoopEnds)
{
    RampReader& looping = NewReader();
    Sound* loopSound = Create(looping, 3000, true);
    Play(loopSound, true);
    ASSERT_EQ(kSoundOK, m_System->MixBlocks(6));
    // 6144 frames pass the 3000-frame end twice. The ramp climbs on instead of dropping to 0,
    // because looping calls Read again without a set position.
    EXPECT_EQ(-1, FirstBreakInRamp(Heard(6 * 1024), 0.0f));
    EXPECT_EQ(1, looping.positions);
    // Released before the second half, so that its samples are not mixed into what the other
    // stream is checked against.
    SoundRelease(loopSound);

    RampReader& once = NewReader();
    Sound* onceSound = Create(once, 3000, true);
    const Channel channel = Play(onceSound, false);
    ASSERT_EQ(kSoundOK, m_System->MixBlocks(4));
    const std::vector<float> heard = Heard(4 * 1024);
    // Of the 4096 frames mixed the first 3000 are the sound, and the remaining 1096 must be exact
    // silence.
    const std::vector<float> played(heard.begin(), heard.begin() + 3000);
    EXPECT_EQ(-1, FirstBreakInRamp(played, 0.0f));
    for (size_t i = 3000; i < heard.size(); ++i)
        ASSERT_EQ(0.0f, heard[i]) << i;
    bool playing = true;
    // The channel ends with its sound, so its handle no longer names anything.
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelIsPlaying(channel, &playing));
}

TEST_F(SoundUserStreamTest, AReleasedStreamIsReadNoMore)
{
    RampReader& reader = NewReader();
    Sound* sound = Create(reader, 100000, true);
    Play(sound, true);
    ASSERT_EQ(kSoundOK, m_System->MixBlocks(2));
    ASSERT_EQ(kSoundOK, SoundRelease(sound));
    // Counted only after the release has returned. The 20 ms wait then gives the stream thread
    // time to show a stray read.
    const int reads = reader.reads;
    usleep(20000);
    EXPECT_EQ(reads, reader.reads);
    EXPECT_EQ(0u, GetLiveSoundCount());
}
