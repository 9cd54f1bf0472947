// Bytes as a clip's data: the first byte picks the sound type (MPEG 13, raw
// 16, WAV 20 or a MOD tracker module 12) and, for raw data, the format and channel count; the rest
// is decoded to the end and mixed. With its top bit set the rest is a
// download instead, streamed through file callbacks that hand it over in
// pieces of 1000 bytes, as a WAV or MPEG stream is while it arrives.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SteppedKit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
struct Download
{
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

int Open(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    Download* download = reinterpret_cast<Download*>(const_cast<char*>(name));
    *fileSize = unsigned(download->size);
    *handle = download;
    *userData = download;
    return 0;
}

int Close(void*, void*)
{
    return 0;
}

int Read(void*, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData)
{
    Download& download = *static_cast<Download*>(userData);
    const size_t count = std::min<size_t>({size, 1000, download.size - download.position});
    std::memcpy(buffer, download.bytes + download.position, count);
    download.position += count;
    *bytesRead = unsigned(count);
    return count < size ? 22 : 0;
}

int Seek(void*, unsigned int, void*)
{
    return 20;
}

void Stream(SoundKit::System* system, const uint8_t* data, size_t size, int type)
{
    Download download{data, size, 0};
    SoundKit::CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.suggestedSoundType = type;
    info.fileOpen = &Open;
    info.fileClose = &Close;
    info.fileRead = &Read;
    info.fileSeek = &Seek;
    SoundKit::Sound* sound = nullptr;
    const uint32_t mode = SoundKit::kModeCreateStream | SoundKit::kMode2D | SoundKit::kModeLoopOff;
    if (system->CreateSound(reinterpret_cast<const char*>(&download), mode, &info, &sound) != SoundKit::kSoundOK)
        return;
    SoundKit::Channel channel = 0;
    if (system->PlaySound(-1, sound, false, &channel) == SoundKit::kSoundOK)
        system->MixBlocks(4);
    SoundKit::SoundRelease(sound);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SoundKit::System* system = StartSteppedKit();
    if (size < 1)
        return 0;
    if ((data[0] & 0x80) != 0)
    {
        Stream(system, data + 1, size - 1, (data[0] & 1) != 0 ? SoundKit::kSoundTypeWAV : SoundKit::kSoundTypeMPEG);
        return 0;
    }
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
