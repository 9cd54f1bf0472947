// The kit through SDL2 devices: SDL's "disk" driver stands in for a sound
// card, writing what the playback thread pulled to a raw file and capturing
// from another.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SoundTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace SoundKit;

namespace
{
// Set before the kit first starts SDL's audio, which reads them once.
const std::string g_RawPath = testing::TempDir() + "soundkit-device-" + std::to_string(getpid()) + ".raw";
const std::string g_CapturePath = testing::TempDir() + "soundkit-capture-" + std::to_string(getpid()) + ".raw";
// Namespace-scope objects of one file are initialised in the order they are written, so both paths
// exist when their c_str() is taken here, before any test runs. The tests assert the flag first,
// because without the driver they would reach for real hardware.
const bool g_DiskDriver = setenv("SDL_AUDIODRIVER", "disk", 1) == 0 &&
                          setenv("SDL_DISKAUDIOFILE", g_RawPath.c_str(), 1) == 0 &&
                          setenv("SDL_DISKAUDIOFILEIN", g_CapturePath.c_str(), 1) == 0;

std::vector<float> ReadRawFloats(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The division rounds down, so a partly written last float is dropped instead of being copied
    // past the end of the vector.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}
} // namespace

TEST(SoundDevice, ADeviceIsReportedAndPlaysTheMixUnlessTheMixGoesToAFile)
{
    ASSERT_TRUE(g_DiskDriver);
    System* system = nullptr;
    ASSERT_EQ(kSoundOK, CreateSystem(&system));
    int drivers = 0;
    ASSERT_EQ(kSoundOK, system->GetNumDrivers(&drivers));
    EXPECT_EQ(1, drivers);
    const std::string wav = testing::TempDir() + "soundkit-device-" + std::to_string(getpid()) + ".wav";
    system->SetOutputFile(wav.c_str());
    ASSERT_EQ(kSoundOK, system->GetNumDrivers(&drivers));
    // While the mix goes to a file no playback driver is reported, which is why the count is asked
    // for twice.
    EXPECT_EQ(0, drivers);
    system->SetOutputFile("");

    ASSERT_EQ(kSoundOK, system->Init(32, 0, nullptr));
    const std::vector<unsigned char> bytes = EncodeTestFile(MakeSine(1000.0, 44100, 44100, 0.5), 44100, 1, kTestWav16);
    CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.length = unsigned(bytes.size());
    info.suggestedSoundType = kSoundTypeWAV;
    Sound* sound = nullptr;
    ASSERT_EQ(kSoundOK, system->CreateSound(reinterpret_cast<const char*>(bytes.data()),
                                            kModeOpenMemory | kMode2D | kModeLoopNormal, &info, &sound));
    Channel channel = 0;
    ASSERT_EQ(kSoundOK, system->PlaySound(-1, sound, false, &channel));
    // The disk driver runs in real time: wait for a few tenths of mix.
    for (int i = 0; i < 100; ++i)
    {
        unsigned int high = 0, low = 0;
        system->GetDSPClock(&high, &low);
        // Half a second of mix is 22050 frames. The loop gives up after 100 waits of 20 ms, about
        // two seconds, and leaves it to the size check below to fail the test.
        if (low >= 44100u / 2)
            break;
        usleep(20000);
    }
    system->Release();

    // Read only after the system is released, when the playback thread no longer adds to the file.
    const std::vector<float> mix = ReadRawFloats(g_RawPath);
    std::remove(g_RawPath.c_str());
    ASSERT_GT(mix.size(), size_t(2 * 8192));
    const size_t frames = mix.size() / 2;
    // The device pulls silence until the sound starts, longer on a loaded machine.
    size_t start = 0;
    // The samples are interleaved stereo, and index 1 of each pair is the right channel. The
    // search yields a frame number, which both measurements below take as their start.
    while (start < frames && std::fabs(mix[start * 2 + 1]) < 1e-4f)
        ++start;
    // Leaves at least 4096 audible frames, so that neither measurement rests on a mix that was
    // nearly all silence.
    ASSERT_LT(start + 4096, frames);
    EXPECT_NEAR(1000.0, MeasureFrequency(mix, 2, 0, 44100, start, frames), 10.0);
    // The RMS of a sine is its amplitude over the square root of two: 0.5 / 1.414 = 0.354.
    EXPECT_NEAR(0.354, ChannelRMS(mix, 2, 1, start, frames - start), 0.02);
}

TEST(SoundDevice, ACaptureDeviceIsARecordingDriverThatRecordsWhatItHears)
{
    ASSERT_TRUE(g_DiskDriver);
    // The disk device "hears" raw mono floats at the rate it is opened with.
    std::vector<float> heard(20000);
    // A ramp from 0 to 0.99995 gives each sample its own value, so a lost, repeated or shifted
    // frame shows in the comparison. Its 20000 samples are more than the 16384 recorded, so the
    // input does not run out.
    for (size_t i = 0; i < heard.size(); ++i)
        heard[i] = float(i) * 5e-5f;
    {
        // The inner scope closes the stream and so flushes it before the capture device opens the
        // file.
        std::ofstream file(g_CapturePath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(heard.data()), std::streamsize(heard.size() * sizeof(float)));
    }
    System* system = nullptr;
    ASSERT_EQ(kSoundOK, CreateSystem(&system));
    system->SetOutput(kOutputNoSound);
    // The stepped clock governs the mix; the capture below still runs in real time and has to be
    // waited for.
    system->SetSteppedClock(true);
    ASSERT_EQ(kSoundOK, system->Init(8, 0, nullptr));
    int count = 0;
    ASSERT_EQ(kSoundOK, system->GetRecordNumDrivers(&count));
    ASSERT_EQ(1, count);
    char name[256] = {};
    ASSERT_EQ(kSoundOK, system->GetRecordDriverInfo(0, name, sizeof(name)));
    EXPECT_NE('\0', name[0]);
    int caps = 0, minFrequency = 0, maxFrequency = 0;
    ASSERT_EQ(kSoundOK, system->GetRecordDriverCaps(0, &caps, &minFrequency, &maxFrequency));
    EXPECT_EQ(0x10, caps);
    EXPECT_EQ(8000, minFrequency);
    EXPECT_EQ(48000, maxFrequency);

    const unsigned int frames = 16384;
    CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    // The length is in bytes: 16384 mono frames of 4-byte floats are 65536.
    info.length = frames * 4;
    info.channelCount = 1;
    info.defaultFrequency = 44100;
    info.format = kFormatPCMFloat;
    Sound* sound = nullptr;
    ASSERT_EQ(kSoundOK, system->CreateSound(nullptr, kModeOpenUser | kMode2D | kModeSoftware, &info, &sound));
    ASSERT_EQ(kSoundOK, system->RecordStart(0, sound, false));
    // Real time: the sound fills in about 0.4 s, then the recording ends.
    bool recording = true;
    // Up to 250 waits of 20 ms allow five seconds for 16384 / 44100 = 0.37 s of sound, which
    // leaves room for a slow machine.
    for (int i = 0; i < 250 && recording; ++i)
    {
        usleep(20000);
        system->IsRecording(0, &recording);
    }
    EXPECT_FALSE(recording);
    // Stopping a recording that has already ended by itself still succeeds.
    ASSERT_EQ(kSoundOK, system->RecordStop(0));
    void *first = nullptr, *second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    // The lock starts at offset 0 and covers the whole sound, so all the data is expected in the
    // first part; the size check below would catch a split.
    ASSERT_EQ(kSoundOK, SoundLock(sound, 0, frames * 4, &first, &second, &firstLength, &secondLength));
    const std::vector<float> recorded = DecodeLockedSamples(first, firstLength, kFormatPCMFloat);
    SoundUnlock(sound, first, second, firstLength, secondLength);
    ASSERT_EQ(size_t(frames), recorded.size());
    for (unsigned int i = 0; i < frames; ++i)
        ASSERT_FLOAT_EQ(heard[i], recorded[i]) << i;
    system->Release();
    std::remove(g_CapturePath.c_str());
}
