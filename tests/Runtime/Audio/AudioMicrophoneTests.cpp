// The manager's microphone services over the kit's recording drivers (test
// devices): unique names, the sound a recording makes, its refusals, and a
// device's samples read back from the "Microphone" clip.

#include "AudioTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Player/LevelSwitching.h"

#include <cmath>

namespace
{
class AudioMicrophoneTest : public AudioTest
{
protected:
    void TearDown() override
    {
        // The recorded clips are destroyed while the manager and the kit are still up; the base
        // TearDown runs only afterwards.
        for (AudioClip* clip : m_Recordings)
            Object::DestroyLocked(clip);
        AudioTest::TearDown();
    }

    // Devices a test lists; they must outlive the manager's start.
    void UseDevices(std::vector<SoundKit::TestRecordDevice> devices)
    {
        // The hook gets a raw pointer into this vector, so m_Devices must not change while the kit
        // uses it. Call this before StartManager.
        m_Devices = std::move(devices);
        SoundKit::GetTestHooks().recordDevices = m_Devices.data();
        SoundKit::GetTestHooks().recordDeviceCount = int(m_Devices.size());
    }

    AudioClip* Record(int device, bool loop, int seconds, int frequency)
    {
        AudioClip* clip = m_Manager->StartRecord(device, loop, seconds, frequency);
        // Refused recordings return null and are not tracked, so TearDown destroys real clips
        // only.
        if (clip != nullptr)
            m_Recordings.push_back(clip);
        return clip;
    }

    static SoundKit::TestRecordDevice Device(const char* name, int caps = 0x10)
    {
        // The default device takes 8000 to 48000 Hz and has no samples of its own, which is enough
        // for the tests that never look at recorded data.
        return SoundKit::TestRecordDevice{name, caps, 8000, 48000, nullptr, 0, 44100};
    }

    std::vector<SoundKit::TestRecordDevice> m_Devices;
    std::vector<AudioClip*> m_Recordings;
};
} // namespace

TEST_F(AudioMicrophoneTest, RepeatedNamesGetACounterAndUnknownNamesDeviceZero)
{
    UseDevices({Device("Mic"), Device("Mic"), Device("Mic"), Device("Mic 1")});
    AudioManager& manager = StartManager();
    // The second and third "Mic" become "Mic 1" and "Mic 2". The last device is really called "Mic
    // 1", but that name is now taken, so it gets a counter of its own: "Mic 1 1".
    const std::vector<std::string> expected = {"Mic", "Mic 1", "Mic 2", "Mic 1 1"};
    EXPECT_EQ(expected, manager.GetRecordDevices());
    EXPECT_EQ(2, manager.FindRecordingDeviceByName("Mic 2"));
    EXPECT_EQ(3, manager.FindRecordingDeviceByName("Mic 1 1"));
    // An unknown name gives 0, the same as the first device, so the result alone does not tell
    // whether the name was found.
    EXPECT_EQ(0, manager.FindRecordingDeviceByName("Headset"));
    EXPECT_EQ(0, manager.FindRecordingDeviceByName(""));

}

TEST_F(AudioMicrophoneTest, WithoutDevicesNothingRecords)
{
    AudioManager& manager = StartManager();
    EXPECT_TRUE(manager.GetRecordDevices().empty());
    EXPECT_EQ(0, manager.FindRecordingDeviceByName("Mic"));
    EXPECT_FALSE(manager.IsRecording(0));
    EXPECT_EQ(0u, manager.GetRecordPosition(0));
    // Ending a recording that never began counts as success.
    EXPECT_TRUE(manager.EndRecord(0));
    LogCapture log;
    // -1 is no valid rate, so finding it again shows that a failed query leaves the outputs
    // untouched.
    int low = -1, high = -1;
    manager.GetRecordDeviceCaps(0, &low, &high);
    EXPECT_EQ(-1, low);
    EXPECT_EQ(-1, high);
    EXPECT_EQ(1u, log.CountContaining("Failed to get record driver caps. result=37 ("));
}

TEST_F(AudioMicrophoneTest, LengthIsCheckedBeforeFrequency)
{
    UseDevices({Device("Mic")});
    StartManager();
    LogCapture log;
    // Length and frequency are both bad here, and the whole log is compared, so a second line
    // about the frequency would fail the test.
    EXPECT_EQ(nullptr, Record(0, false, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"Length of the recording must be greater than zero (0)"}, log.Messages());
    log.Clear();
    EXPECT_EQ(nullptr, Record(0, false, 1, -5));
    EXPECT_EQ(std::vector<std::string>{"Frequency must be greater than zero (0)"}, log.Messages());
}

TEST_F(AudioMicrophoneTest, TheDevicesCapsChooseTheSampleFormat)
{
    struct Case
    {
        int caps;
        int format;
        unsigned int bytesPerSample;
    };
    // The rows with one bit map each capability to its format. The others fix the choice when
    // several are offered: 16-bit wins over 8-bit (0x18), 8-bit over the wider formats (0xE8), and
    // 32-bit integer over float (0xC0). No capability at all falls back to 16-bit.
    const Case cases[] = {{0x10, SoundKit::kFormatPCM16, 2}, {0x08, SoundKit::kFormatPCM8, 1},
                          {0x20, SoundKit::kFormatPCM24, 3}, {0x40, SoundKit::kFormatPCM32, 4},
                          {0x80, SoundKit::kFormatPCMFloat, 4}, {0x00, SoundKit::kFormatPCM16, 2},
                          {0x18, SoundKit::kFormatPCM16, 2}, {0xE8, SoundKit::kFormatPCM8, 1},
                          {0xC0, SoundKit::kFormatPCM32, 4}};
    std::vector<SoundKit::TestRecordDevice> devices;
    for (const Case& c : cases)
        devices.push_back(Device("Mic", c.caps));
    UseDevices(devices);
    AudioManager& manager = StartManager();
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(cases[i].caps);
        // Devices are addressed by index, so their shared name does not matter.
        SoundKit::Sound* sound = manager.CreateRecordSound(int(i), 2, 8000);
        ASSERT_NE(nullptr, sound);
        int type = 0, format = 0, channels = 0, bits = 0;
        SoundKit::SoundGetFormat(sound, &type, &format, &channels, &bits);
        EXPECT_EQ(cases[i].format, format);
        EXPECT_EQ(1, channels);
        unsigned int bytes = 0;
        SoundKit::SoundGetLength(sound, &bytes, SoundKit::kTimeUnitRawBytes);
        // Two seconds of mono at 8000 Hz: 16-bit gives 2 * 2 * 8000 = 32000 bytes, 24-bit gives
        // 48000.
        EXPECT_EQ(cases[i].bytesPerSample * 2u * 8000u, bytes);
        // CreateRecordSound makes no clip, so the sound belongs to the caller and has to be
        // released here.
        SoundKit::SoundRelease(sound);
    }
    int low = 0, high = 0;
    manager.GetRecordDeviceCaps(1, &low, &high);
    EXPECT_EQ(8000, low);
    EXPECT_EQ(48000, high);
}

TEST_F(AudioMicrophoneTest, TenSecondsMakeAKeptClipOverAUserSound)
{
    UseDevices({Device("Mic")});
    AudioManager& manager = StartManager();
    AudioClip* clip = Record(0, false, 10, 44100);
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("Microphone", clip->GetName());
    EXPECT_NE(0, clip->GetInstanceID());
    // The clip is kept by its instance ID, so it needs a real one before it can be on the list.
    EXPECT_EQ(1u, GetKeptAcrossLevelLoads().count(clip->GetInstanceID()));
    SoundKit::Sound* sound = clip->GetSound();
    ASSERT_NE(nullptr, sound);
    unsigned int bytes = 0;
    SoundKit::SoundGetLength(sound, &bytes, SoundKit::kTimeUnitRawBytes);
    // 10 s * 44100 Hz * 2 bytes, mono.
    EXPECT_EQ(882000u, bytes);
    uint32_t mode = 0;
    SoundKit::SoundGetMode(sound, &mode);
    // All bits of 0x448 must be set; the mask ignores any others.
    EXPECT_EQ(0x448u, mode & 0x448u);
    EXPECT_EQ(44100, clip->GetFrequency());
    EXPECT_EQ(1, clip->GetChannelCount());
    EXPECT_TRUE(manager.IsRecording(0));
    EXPECT_TRUE(manager.EndRecord(0));
    EXPECT_FALSE(manager.IsRecording(0));
}

TEST_F(AudioMicrophoneTest, RefusalsLogTheKitResultAndLeaveNoSound)
{
    // The 32-bit format matters for the length case: 3600 * 384000 * 4 is about 5.53 billion
    // bytes, past the 32-bit limit of about 4.29 billion, while 16-bit samples would give 2.76
    // billion and fit.
    UseDevices({Device("Mic", 0x40)});
    StartManager();
    const size_t soundsBefore = SoundKit::GetLiveSoundCount();
    LogCapture log;
    // An hour at 384 kHz of 32-bit samples is beyond the kit's 32-bit length.
    EXPECT_EQ(nullptr, Record(0, false, 3600, 384000));
    EXPECT_EQ(1u, log.Count());
    EXPECT_EQ(1u, log.CountContaining("too long"));

    log.Clear();
    // This step fails after the sound exists, so the sound count below shows whether the refusal
    // released it.
    SoundKit::GetTestHooks().failOperation = "record start";
    SoundKit::GetTestHooks().failCode = SoundKit::kSoundErrInvalidParam;
    EXPECT_EQ(nullptr, Record(0, true, 1, 44100));
    EXPECT_EQ(std::string("Starting Microphone failed. result=37 (") + SoundKit::SoundResultText(37) + ")",
              log.Messages().at(0));
    EXPECT_EQ(soundsBefore, SoundKit::GetLiveSoundCount());

    log.Clear();
    // failCode still holds the value set above, hence result 37 again.
    SoundKit::GetTestHooks().failOperation = "create sound";
    EXPECT_EQ(nullptr, Record(0, true, 1, 44100));
    EXPECT_EQ(1u, log.CountContaining("Failed to create sound clip for recording. result=37 ("));
    log.Clear();
    // Only device 0 exists. The "create sound" failure is still armed, yet the caps line is the
    // one logged, so the caps are asked for before any sound is made.
    EXPECT_EQ(nullptr, Record(5, true, 1, 44100));
    EXPECT_EQ(1u, log.CountContaining("Failed to get record driver caps. result=37 ("));
    EXPECT_EQ(soundsBefore, SoundKit::GetLiveSoundCount());
}

TEST_F(AudioMicrophoneTest, ALoopingRecordingHoldsTheDevicesSamples)
{
    // Each sample differs from its neighbour by 1/2000, well above the tolerance of 1/16384 used
    // below, so being off by a single sample fails.
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 2000.0f;
    UseDevices({SoundKit::TestRecordDevice{"Ramp", 0x10, 44100, 44100, ramp.data(), ramp.size(), 44100}});
    AudioManager& manager = StartManager();
    AudioClip* clip = Record(manager.FindRecordingDeviceByName("Ramp"), true, 1, 44100);
    ASSERT_NE(nullptr, clip);
    // 1.2 s of mixing: the recording wrapped once.
    Frame(60);
    EXPECT_TRUE(manager.IsRecording(0));
    const unsigned int position = manager.GetRecordPosition(0);
    // Above 1000 means that indices 0 and 777 were already overwritten by the second pass; below
    // 44100 means that the position stays inside the one-second buffer.
    ASSERT_GT(position, 1000u);
    ASSERT_LT(position, 44100u);
    std::vector<float> samples(44100);
    clip->GetData(samples.data(), 44100, 0);
    // Before the position: the second pass; from it on: the first.
    for (unsigned int at : {0u, 777u, position - 1, position, 44099u})
    {
        SCOPED_TRACE(at);
        // Counts in samples since the recording began. Index 777 was written again as sample
        // 44877, so it holds ramp[877] = 0.4385 and no longer ramp[777] = 0.3885. Index 44099 is
        // still from the first pass and holds ramp[99] = 0.0495.
        const size_t recorded = at < position ? 44100 + at : at;
        EXPECT_NEAR(ramp[recorded % 1000], samples[at], 1.0 / 16384);
    }
}
