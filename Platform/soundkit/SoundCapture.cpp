// Recording drivers over SDL2 capture devices: SDL's capture thread writes
// what the device hears into the sound being recorded, as it comes.

#include "Platform/soundkit/SoundDeviceOutput.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

namespace SoundKit
{
namespace
{
const int kCaptureCaps = 0x10;
const int kCaptureMinFrequency = 8000;
const int kCaptureMaxFrequency = 48000;

// The user data is the driver's index cast to a pointer, not an address, so it stays usable if the
// vector moves its elements.
void CaptureInto(void* userData, Uint8* stream, int length)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    const size_t index = size_t(reinterpret_cast<uintptr_t>(userData));
    if (index >= kit.recordDrivers.size() || kit.recordDrivers[index].target == nullptr)
        return;
    RecordDriver& driver = kit.recordDrivers[index];
    const size_t count = size_t(length) / sizeof(float);
    for (size_t i = 0; i < count; ++i)
    {
        float value;
        // The stream is a byte pointer; copying avoids reading it through a float pointer.
        std::memcpy(&value, stream + i * sizeof(float), sizeof(float));
        // A false result ends the block, and its remaining values are dropped.
        if (!RecordValue(driver, value))
            return;
    }
}
} // namespace

void ListCaptureDevices(KitState& kit)
{
    if (!StartSDLAudio())
        return;
    // The 1 asks SDL for capture devices instead of playback ones.
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
    {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        RecordDriver driver;
        driver.name = name != nullptr ? name : "";
        driver.caps = kCaptureCaps;
        driver.minFrequency = kCaptureMinFrequency;
        driver.maxFrequency = kCaptureMaxFrequency;
        driver.capture = true;
        kit.recordDrivers.push_back(driver);
    }
}

bool OpenCaptureDevice(KitState& kit, size_t index, int frequency)
{
    std::string name;
    {
        MutexAutoLock lock(kit.lock);
        if (index >= kit.recordDrivers.size())
            return false;
        // Copied so that the device can be opened without holding the lock.
        name = kit.recordDrivers[index].name;
    }
    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof(wanted));
    wanted.freq = frequency;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = &CaptureInto;
    wanted.userdata = reinterpret_cast<void*>(uintptr_t(index));
    // With no allowed changes SDL converts to the wanted format, so CaptureInto can count on mono
    // floats.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name.c_str(), 1, &wanted, nullptr, 0);
    if (device == 0)
        return false;
    {
        MutexAutoLock lock(kit.lock);
        kit.recordDrivers[index].captureDevice = device;
    }
    // SDL opens devices paused; the handle is stored before capture starts.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseCaptureDevice(KitState& kit, size_t index)
{
    uint32_t device = 0;
    {
        MutexAutoLock lock(kit.lock);
        if (index < kit.recordDrivers.size())
        {
            // Taken and cleared in one locked step, so a second close finds 0 and does nothing.
            device = kit.recordDrivers[index].captureDevice;
            kit.recordDrivers[index].captureDevice = 0;
        }
    }
    // Closed outside the lock: SDL waits for a running callback, and CaptureInto needs that lock
    // to finish.
    if (device != 0)
        SDL_CloseAudioDevice(device);
}

void CloseCaptureDevices(KitState& kit)
{
    size_t count;
    {
        MutexAutoLock lock(kit.lock);
        count = kit.recordDrivers.size();
    }
    for (size_t i = 0; i < count; ++i)
        CloseCaptureDevice(kit, i);
}
} // namespace SoundKit
