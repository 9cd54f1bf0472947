// Sounds read through file callbacks from bytes that arrive over time: a WAV
// stream plays what has arrived and keeps its place while nothing comes; a
// sample is read whole.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"
#include "Platform/soundkit/Support/SteppedKitTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

using namespace SoundKit;

namespace
{
const unsigned int kFrames = 12000;
// One step of a 16-bit sample, so the ramp survives encoding exactly and each sample tells which
// frame it is.
const float kStep = 1.0f / 32768.0f;

// Bytes of which `arrived` have come; one read position for the one open.
struct ArrivingFile
{
    std::vector<unsigned char> bytes;
    // Atomic, so that the test can raise it even if the kit reads on another thread.
    std::atomic<size_t> arrived{0};
    size_t position = 0;
    int opens = 0;
    int closes = 0;

    static int Open(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
    {
        // The name is not a path: Create passes the address of the ArrivingFile in its place, and
        // it is turned back here.
        ArrivingFile* file = reinterpret_cast<ArrivingFile*>(const_cast<char*>(name));
        // With no bytes yet the open fails before it is counted, so opens and closes stay in step.
        if (file->arrived == 0)
            return 54;
        ++file->opens;
        file->position = 0;
        *fileSize = unsigned(file->bytes.size());
        *handle = file;
        *userData = file;
        return 0;
    }
    static int Close(void*, void* userData)
    {
        ++static_cast<ArrivingFile*>(userData)->closes;
        return 0;
    }
    static int Read(void*, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData)
    {
        ArrivingFile& file = *static_cast<ArrivingFile*>(userData);
        // Loaded once, so the check and the count below work from the same value even if more
        // bytes arrive in between.
        const size_t arrived = file.arrived;
        if (arrived < file.position)
            return 54;
        const size_t count = std::min<size_t>(arrived - file.position, size);
        std::memcpy(buffer, file.bytes.data() + file.position, count);
        file.position += count;
        *bytesRead = unsigned(count);
        // A short read still delivers the bytes it has and advances the position; only the return
        // value tells it from a full one. The next read goes on from there.
        return count < size ? 22 : 0;
    }
    // Refuses every seek, so the kit can only read forward and a stream cannot go back for bytes
    // it has dropped.
    static int Seek(void*, unsigned int, void*) { return 20; }

    // The header and this many frames of the 16-bit mono ramp.
    void ArriveFrames(size_t frames)
    {
        const unsigned char tag[] = {'d', 'a', 't', 'a'};
        // Looks the chunk up instead of assuming a header size; the 8 bytes skipped are its tag
        // and its length. For 3000 frames, 6000 bytes after that point have arrived.
        const size_t data = size_t(std::search(bytes.begin(), bytes.end(), tag, tag + 4) - bytes.begin()) + 8;
        arrived = std::min(bytes.size(), data + frames * 2);
    }
};

std::vector<float> Ramp()
{
    std::vector<float> ramp(kFrames);
    for (unsigned int i = 0; i < kFrames; ++i)
        ramp[i] = float(i) * kStep;
    return ramp;
}

class SoundFileStreamTest : public SteppedKitTest
{
protected:
    void SetUp() override
    {
        // The base comes first, as it provides the system that Create uses.
        SteppedKitTest::SetUp();
        m_File.bytes = EncodeTestFile(Ramp(), 44100, 1, kTestWav16);
    }
    int Create(uint32_t mode, Sound** sound)
    {
        CreateSoundInfo info;
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        info.suggestedSoundType = kSoundTypeWAV;
        info.fileOpen = &ArrivingFile::Open;
        info.fileClose = &ArrivingFile::Close;
        info.fileRead = &ArrivingFile::Read;
        info.fileSeek = &ArrivingFile::Seek;
        return m_System->CreateSound(reinterpret_cast<const char*>(&m_File), mode | kMode2D | kModeSoftware, &info,
                                     sound);
    }

    ArrivingFile m_File;
};

// The tolerance of 1e-6 is far below the ramp's step of about 3e-5, so audio that is off by a
// single frame fails.
bool IsRamp(const std::vector<float>& heard, unsigned int first)
{
    for (size_t i = 0; i < heard.size(); ++i)
        if (std::fabs(heard[i] - float(first + i) * kStep) > 1e-6f)
            return false;
    return true;
}
} // namespace

TEST_F(SoundFileStreamTest, AStreamPlaysWhatHasArrivedAndWaitsInPlaceForTheRest)
{
    Sound* sound = nullptr;
    EXPECT_EQ(kSoundErrFileNotFound, Create(kModeCreateStream, &sound));
    m_File.ArriveFrames(3000);
    ASSERT_EQ(kSoundOK, Create(kModeCreateStream, &sound));
    unsigned int length = 0;
    SoundGetLength(sound, &length, kTimeUnitPCM);
    EXPECT_EQ(kFrames, length); // from the header
    Channel channel = 0;
    ASSERT_EQ(kSoundOK, m_System->PlaySound(-1, sound, false, &channel));
    // A position cannot be set on this stream, whose file refuses to seek.
    EXPECT_EQ(kSoundErrBadCommand, ChannelSetPosition(channel, 100, kTimeUnitPCM));

    // Two blocks use 2048 of the 3000 frames that have arrived; the 952 left are too few for a
    // third block of 1024.
    m_System->MixBlocks(2);
    EXPECT_TRUE(IsRamp(Heard(2048), 0));
    // Frames 2048..3071 are not all there: the block waits, then is silent.
    m_System->MixBlocks(1);
    const std::vector<float> starved = Heard(1024);
    EXPECT_TRUE(std::all_of(starved.begin(), starved.end(), [](float s) { return s == 0.0f; }));

    m_File.ArriveFrames(kFrames);
    m_System->MixBlocks(9);
    // The ramp goes on at frame 2048: the silent block consumed nothing, not even the 952 frames
    // that were there.
    EXPECT_TRUE(IsRamp(Heard(9 * 1024), 2048));
    // Nine blocks reached frame 11264, so this one holds the last 736 frames and ends the channel.
    m_System->MixBlocks(1);
    bool playing = true;
    EXPECT_EQ(kSoundErrInvalidHandle, ChannelIsPlaying(channel, &playing)); // all 12000 played
    // The stream keeps its file open after playing to the end; releasing the sound is what closes
    // it.
    EXPECT_EQ(0, m_File.closes);
    SoundRelease(sound);
    EXPECT_EQ(1, m_File.closes);
}

TEST_F(SoundFileStreamTest, ASampleReadsEverythingThatHasArrived)
{
    m_File.ArriveFrames(kFrames);
    Sound* sound = nullptr;
    ASSERT_EQ(kSoundOK, Create(kModeCreateSample, &sound));
    // A sample is done with its file as soon as it is created, so the close has already happened.
    EXPECT_EQ(1, m_File.closes);
    unsigned int length = 0;
    SoundGetLength(sound, &length, kTimeUnitPCM);
    EXPECT_EQ(kFrames, length);
}

TEST_F(SoundFileStreamTest, AStreamOfAnotherTypeOrACutHeaderIsRefused)
{
    Sound* sound = nullptr;
    m_File.arrived = 30; // inside the header
    EXPECT_EQ(kSoundErrFileBad, Create(kModeCreateStream, &sound));
    // No WAV header anywhere, although Create suggests that type; the content decides.
    m_File.bytes.assign(4000, 0x55);
    m_File.arrived = 4000;
    EXPECT_EQ(kSoundErrUnsupportedFormat, Create(kModeCreateStream, &sound));
    // Both refused sounds had opened the file, and each failure has to close it again and leave no
    // sound behind.
    EXPECT_EQ(2, m_File.closes);
    EXPECT_EQ(0u, GetLiveSoundCount());
}
