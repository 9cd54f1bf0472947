// The kit through an SDL2 playback device: SDL's "disk" driver stands in for
// a sound card and writes what the device thread pulled to a raw file.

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
const bool g_DiskDriver = setenv("SDL_AUDIODRIVER", "disk", 1) == 0 &&
                          setenv("SDL_DISKAUDIOFILE", g_RawPath.c_str(), 1) == 0;

std::vector<float> ReadRawFloats(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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
        if (low >= 44100u / 2)
            break;
        usleep(20000);
    }
    system->Release();

    const std::vector<float> mix = ReadRawFloats(g_RawPath);
    std::remove(g_RawPath.c_str());
    ASSERT_GT(mix.size(), size_t(2 * 8192));
    const size_t frames = mix.size() / 2;
    // The device pulls silence until the sound starts, longer on a loaded machine.
    size_t start = 0;
    while (start < frames && std::fabs(mix[start * 2 + 1]) < 1e-4f)
        ++start;
    ASSERT_LT(start + 4096, frames);
    EXPECT_NEAR(1000.0, MeasureFrequency(mix, 2, 0, 44100, start, frames), 10.0);
    EXPECT_NEAR(0.354, ChannelRMS(mix, 2, 1, start, frames - start), 0.02);
}
