/*
 * Plays the kit's mix through SDL's default output device. OpenPlaybackDevice empties the block
 * buffer, opens the device and unpauses it; SDL's thread then calls FillDevice, which copies from
 * kit.deviceBlock and mixes a new block when that runs out. The kit lock guards this shared state.
 */
#include "Platform/soundkit/SoundDeviceOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace SoundKit
{
bool StartSDLAudio()
{
    // The static runs SDL's start once, and a failure is remembered too, so later calls do not
    // retry.
    static const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started;
}

namespace
{
// SDL's device thread: the next bytes of the mix, a block at a time.
void FillDevice(void*, Uint8* stream, int length)
{
    KitState& kit = Kit();
    MutexAutoLock lock(kit.lock);
    float* out = reinterpret_cast<float*>(stream);
    size_t wanted = size_t(length) / sizeof(float);
    while (wanted > 0)
    {
        if (!kit.initialised)
        {
            std::memset(out, 0, wanted * sizeof(float));
            return;
        }
        if (kit.deviceBlockRead >= kit.deviceBlock.size())
        {
            MixBlock();
            if (kit.master != nullptr)
                kit.deviceBlock = kit.master->mix;
            else
                kit.deviceBlock.assign(size_t(kit.dspBufferLength) * 2, 0.0f);
            kit.deviceBlockRead = 0;
        }
        // With blocks of 2048 floats, a fresh request for 3000 takes 2048 and then 952, leaving
        // 1096 for the next callback.
        const size_t count = std::min(wanted, kit.deviceBlock.size() - kit.deviceBlockRead);
        std::memcpy(out, kit.deviceBlock.data() + kit.deviceBlockRead, count * sizeof(float));
        kit.deviceBlockRead += count;
        out += count;
        wanted -= count;
    }
}
} // namespace

int CountPlaybackDevices()
{
    if (!StartSDLAudio())
        return 0;
    return std::max(SDL_GetNumAudioDevices(0), 0);
}

bool OpenPlaybackDevice(KitState& kit)
{
    if (!StartSDLAudio())
        return false;
    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof(wanted));
    {
        MutexAutoLock lock(kit.lock);
        wanted.freq = kit.sampleRate;
        wanted.samples = Uint16(std::min(kit.dspBufferLength, 32768u));
        kit.deviceBlock.clear();
        kit.deviceBlockRead = 0;
    }
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.callback = &FillDevice;
    // SDL converts to what the device takes, so the mix stays at the output rate.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0)
        return false;
    {
        MutexAutoLock lock(kit.lock);
        kit.outputDevice = device;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void ClosePlaybackDevice(KitState& kit)
{
    uint32_t device;
    {
        MutexAutoLock lock(kit.lock);
        device = kit.outputDevice;
        kit.outputDevice = 0;
    }
    // SDL waits here for a running callback, which needs the kit lock, so closing under that lock
    // could deadlock.
    if (device != 0)
        SDL_CloseAudioDevice(device);
}
} // namespace SoundKit
