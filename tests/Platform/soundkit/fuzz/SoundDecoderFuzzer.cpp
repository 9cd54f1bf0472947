// Bytes as a clip's data: the first byte picks the sound type (MPEG 13, raw
// 16, WAV 20 or a MOD tracker module 12) and, for raw data, the format and channel count; the rest
// is decoded to the end and mixed.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SteppedKit.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SoundKit::System* system = StartSteppedKit();
    if (size < 1)
        return 0;
    const int types[4] = {SoundKit::kSoundTypeMPEG, SoundKit::kSoundTypeRaw, SoundKit::kSoundTypeWAV,
                          SoundKit::kSoundTypeMOD};
    SoundKit::CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.suggestedSoundType = types[data[0] % 4];
    info.format = 1 + (data[0] >> 2) % 5;
    info.channelCount = 1 + (data[0] >> 5) % 2;
    info.defaultFrequency = 22050;
    info.length = unsigned(size - 1);
    SoundKit::Sound* sound = nullptr;
    const uint32_t mode = SoundKit::kModeOpenMemory | SoundKit::kMode2D | SoundKit::kModeLoopOff;
    if (system->CreateSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) != SoundKit::kSoundOK)
        return 0;
    SoundKit::Channel channel = 0;
    if (system->PlaySound(-1, sound, false, &channel) == SoundKit::kSoundOK)
        system->MixBlocks(2);
    unsigned int bytes = 0;
    SoundKit::SoundGetLength(sound, &bytes, SoundKit::kTimeUnitRawBytes);
    if (bytes > 0)
    {
        void *p1, *p2;
        unsigned int l1, l2;
        if (SoundKit::SoundLock(sound, bytes / 2, bytes, &p1, &p2, &l1, &l2) == SoundKit::kSoundOK)
            SoundKit::SoundUnlock(sound, p1, p2, l1, l2);
    }
    SoundKit::SoundRelease(sound);
    return 0;
}
