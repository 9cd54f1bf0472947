// Recording drivers: devices added through the test hooks and a microphone
// WAV file, each filling a user sound as the kit mixes, looping.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace SoundKit;

namespace
{
// A kit with the hooks' devices and maybe a microphone file, and user
// sounds recorded into.
class SoundRecordingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_System != nullptr)
            m_System->Release();
        // Devices left in the shared hooks would appear in the next test's driver list.
        ResetTestHooks();
        if (!m_File.empty())
            std::remove(m_File.c_str());
    }

    // The record file is named before Init, so it is among the drivers from the start. The stepped
    // clock makes the recorded amount depend on MixBlocks alone.
    void Start(const char* recordFile = nullptr)
    {
        ASSERT_EQ(kSoundOK, CreateSystem(&m_System));
        m_System->SetOutput(kOutputNoSound);
        m_System->SetSteppedClock(true);
        if (recordFile != nullptr)
            m_System->SetRecordFile(recordFile);
        ASSERT_EQ(kSoundOK, m_System->Init(8, 0, nullptr));
    }

    // Makes an empty mono sound for the recorder to fill. There is no source data, so the size in
    // bytes, the rate and the format all have to be given.
    Sound* UserSound(unsigned int bytes, int frequency, int format)
    {
        CreateSoundInfo info;
        std::memset(&info, 0, sizeof(info));
        info.size = sizeof(info);
        info.length = bytes;
        info.channelCount = 1;
        info.defaultFrequency = frequency;
        info.format = format;
        Sound* sound = nullptr;
        EXPECT_EQ(kSoundOK, m_System->CreateSound(nullptr, kModeOpenUser | kMode2D | kModeSoftware, &info, &sound));
        return sound;
    }

    std::vector<float> Recorded(Sound* sound)
    {
        unsigned int length = 0;
        SoundGetLength(sound, &length, kTimeUnitRawBytes);
        void *first, *second;
        unsigned int firstLength, secondLength;
        // The lock covers exactly the whole sound from offset 0, so it does not wrap and the first
        // region holds everything.
        SoundLock(sound, 0, length, &first, &second, &firstLength, &secondLength);
        int format = 0;
        SoundGetFormat(sound, nullptr, &format, nullptr, nullptr);
        std::vector<float> samples = DecodeLockedSamples(first, firstLength, format);
        SoundUnlock(sound, first, second, firstLength, secondLength);
        return samples;
    }

    System* m_System = nullptr;
    std::string m_File;
};
} // namespace

// Two hook devices share a name, so they are told apart by index. The microphone file is listed
// after them as driver 2, with its path as its name.
TEST_F(SoundRecordingTest, DevicesListTheirNamesCapsAndRanges)
{
    const TestRecordDevice devices[] = {
        {"Mic", 0x10, 8000, 48000, nullptr, 0, 44100},
        {"Mic", 0x80, 44100, 44100, nullptr, 0, 44100},
    };
    GetTestHooks().recordDevices = devices;
    GetTestHooks().recordDeviceCount = 2;
    m_File = "soundkit-mic-" + std::to_string(getpid()) + ".wav";
    const std::vector<unsigned char> wav = EncodeTestFile(MakeSine(440, 22050, 2205, 0.5), 22050, 1, kTestWav16);
    std::FILE* file = std::fopen(m_File.c_str(), "wb");
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    Start(m_File.c_str());

    int count = 0;
    ASSERT_EQ(kSoundOK, m_System->GetRecordNumDrivers(&count));
    ASSERT_EQ(3, count);
    char name[255];
    m_System->GetRecordDriverInfo(1, name, sizeof(name));
    EXPECT_STREQ("Mic", name);
    m_System->GetRecordDriverInfo(2, name, sizeof(name));
    EXPECT_EQ(m_File, name);
    int caps = 0, low = 0, high = 0;
    m_System->GetRecordDriverCaps(0, &caps, &low, &high);
    EXPECT_EQ(0x10, caps);
    EXPECT_EQ(8000, low);
    EXPECT_EQ(48000, high);
    m_System->GetRecordDriverCaps(2, &caps, &low, &high);
    EXPECT_EQ(0x10, caps);
    // A file has one rate, so both ends of its range are 22050.
    EXPECT_EQ(22050, low);
    EXPECT_EQ(22050, high);
    EXPECT_EQ(kSoundErrInvalidParam, m_System->GetRecordDriverCaps(3, &caps, &low, &high));

    // The file's samples, looping, at its own rate.
    Sound* sound = UserSound(8820, 22050, kFormatPCM16);
    ASSERT_EQ(kSoundOK, m_System->RecordStart(2, sound, true));
    m_System->MixBlocks(10);
    unsigned int position = 0;
    m_System->GetRecordPosition(2, &position);
    // A block of 1024 frames at 44100 Hz is 512 at 22050 Hz. Ten blocks give 5120, which is 710
    // after wrapping at 4410.
    EXPECT_EQ(10u * 512u - 4410u, position);
    const std::vector<float> sine = MakeSine(440, 22050, 2205, 0.5);
    const std::vector<float> samples = Recorded(sound);
    ASSERT_EQ(4410u, samples.size());
    // The 710 frames written over the beginning carry the same values as before, because the sound
    // holds a whole number of file rounds. One formula therefore fits the full sound.
    for (size_t i = 0; i < samples.size(); i += 97)
        ASSERT_NEAR(sine[i % 2205], samples[i], 1e-3) << i;
    bool recording = true;
    EXPECT_EQ(kSoundErrInvalidParam, m_System->IsRecording(-1, &recording));
    // The output is set to false even though the driver index was refused.
    EXPECT_FALSE(recording);
}

TEST_F(SoundRecordingTest, ADeviceFillsTheSoundInRealTimeAndLoops)
{
    // Neighbouring samples differ by 0.0005, well above the tolerance of 1/16384, so a shift by
    // one sample would be noticed.
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 2000.0f;
    const TestRecordDevice device{"Ramp", 0x10, 44100, 44100, ramp.data(), ramp.size(), 44100};
    GetTestHooks().recordDevices = &device;
    GetTestHooks().recordDeviceCount = 1;
    Start();
    // 3000 frames of 16-bit: a bit less than three blocks.
    Sound* sound = UserSound(6000, 44100, kFormatPCM16);
    ASSERT_NE(nullptr, sound);
    ASSERT_EQ(kSoundOK, m_System->RecordStart(0, sound, false));
    m_System->MixBlocks(1);
    unsigned int position = 0;
    m_System->GetRecordPosition(0, &position);
    EXPECT_EQ(1024u, position);
    // Three blocks offer 3072 frames to a sound of 3000, so without looping the recording ends by
    // itself inside the third.
    m_System->MixBlocks(2);
    bool recording = true;
    m_System->IsRecording(0, &recording);
    EXPECT_FALSE(recording);
    std::vector<float> samples = Recorded(sound);
    ASSERT_EQ(3000u, samples.size());
    // Samples 999 and 1000 sit on either side of the point where the device's 1000-sample ramp
    // begins again.
    for (size_t i : {size_t(0), size_t(999), size_t(1000), size_t(2500)})
        EXPECT_NEAR(ramp[i % 1000], samples[i], 1.0 / 16384) << i;

    // Looping goes on from the sound's start.
    ASSERT_EQ(kSoundOK, m_System->RecordStart(0, sound, true));
    m_System->MixBlocks(3);
    m_System->IsRecording(0, &recording);
    EXPECT_TRUE(recording);
    m_System->GetRecordPosition(0, &position);
    // The new recording began at 0, ran through the 3000 frames and is 72 into its second round.
    EXPECT_EQ(3072u - 3000u, position);
    // Releasing a sound that is being recorded into also ends the recording.
    SoundRelease(sound);
    m_System->IsRecording(0, &recording);
    EXPECT_FALSE(recording);
    // A null sound is refused with an error before any recording starts.
    Sound* plain = nullptr;
    EXPECT_EQ(kSoundErrInvalidParam, m_System->RecordStart(0, plain, false));
}
