// A download's bytes arriving in chunks through the clip's file callbacks:
// the first byte picks the chunk size and the sound type from the extension
// table; the kit reads what has arrived after each chunk (opening once bytes
// exist, seeking back now and then), then decodes all it read as that type.
// Then the kit streams the same download through the callbacks, mixing while
// the first half has arrived and again once all has.

#include "Platform/soundkit/SoundKit.h"
#include "Platform/soundkit/Support/SteppedKit.h"
#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Audio/Support/TestDownload.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The name is no path but the address of an AudioDownloadFile, cast by the caller. The cursor goes
// out through userData, which is how Close, Read and Seek get it back.
int Open(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    AudioDownloadCursor* cursor = nullptr;
    const int result =
        AudioDownloadOpen(reinterpret_cast<AudioDownloadFile*>(const_cast<char*>(name)), fileSize, handle, &cursor);
    *userData = cursor;
    return result;
}
int Close(void* handle, void* userData)
{
    return AudioDownloadClose(handle, static_cast<AudioDownloadCursor*>(userData));
}
int Read(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData)
{
    return AudioDownloadRead(handle, buffer, size, bytesRead, static_cast<AudioDownloadCursor*>(userData));
}
int Seek(void* handle, unsigned int position, void* userData)
{
    return AudioDownloadSeek(handle, position, static_cast<AudioDownloadCursor*>(userData));
}

// Creates the stream with half of the bytes in, mixes, lets the rest arrive and mixes again. The
// download and file are locals that the callbacks reach through the name, so the sound is released
// before they go out of scope.
void StreamWhileArriving(SoundKit::System* system, const uint8_t* data, size_t size, int type)
{
    TestDownload download(data, size);
    AudioDownloadFile file{&download, true};
    download.received = size / 2;
    download.progress = 0.5f;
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
    // Damaged input may well be refused here, which is a normal outcome for a fuzz run.
    if (system->CreateSound(reinterpret_cast<const char*>(&file), mode, &info, &sound) != SoundKit::kSoundOK)
        return;
    SoundKit::Channel channel = 0;
    if (system->PlaySound(-1, sound, false, &channel) == SoundKit::kSoundOK)
    {
        system->MixBlocks(2);
        download.received = size;
        download.progress = 1.0f;
        system->MixBlocks(2);
    }
    SoundKit::SoundRelease(sound);
}
} // namespace

// The first byte serves three uses at once: modulo 6 it picks the type, bit 2 sets the file's
// flag, and its top five bits give a chunk of 1 to 3008 bytes. For 0x31 that is type 20, a cleared
// flag and 1 + 6 * 97 = 583 bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Started once and shared by all inputs of the process, so each input has to release its own
    // sounds.
    static SoundKit::System* system = StartSteppedKit();
    if (size < 1)
        return 0;
    const int types[6] = {13, 20, 10, 21, 17, 12};
    const int type = types[data[0] % 6];
    StreamWhileArriving(system, data + 1, size - 1, type);
    const size_t chunk = 1 + size_t(data[0] >> 3) * 97;
    TestDownload download(data + 1, size - 1);
    AudioDownloadFile file{&download, (data[0] & 4) != 0};
    AudioDownloadCursor* cursor = nullptr;
    void* handle = nullptr;
    uint32_t estimated = 0;
    std::vector<uint8_t> read;
    uint8_t buffer[4096];
    // The cursor test makes the loop run at least once for an empty download, whose received count
    // already equals its size of 0.
    while (download.received < size - 1 || cursor == nullptr)
    {
        download.received = std::min(size - 1, download.received + chunk);
        download.progress = float(download.received) / float(size - 1 == 0 ? 1 : size - 1);
        if (cursor == nullptr && AudioDownloadOpen(&file, &estimated, &handle, &cursor) != kAudioFileOK)
        {
            // With everything in, no later chunk could make the open succeed; before that, the
            // next chunk may.
            if (download.received == size - 1)
                return 0;
            continue;
        }
        uint32_t got = 0;
        while (AudioDownloadRead(handle, buffer, sizeof(buffer), &got, cursor) == kAudioFileOK)
            read.insert(read.end(), buffer, buffer + got);
        // The read that ended the loop was not kAudioFileOK, but the bytes it reports are kept as
        // well, so a short read at the end of what has arrived isn't lost.
        read.insert(read.end(), buffer, buffer + got);
        // The copy shrinks along with the cursor, so bytes read again aren't stored twice: at 583
        // bytes the seek goes to 519 and the next pass appends from there.
        if (read.size() > 64 && AudioDownloadSeek(handle, uint32_t(read.size() - 64), cursor) == kAudioFileOK)
            read.resize(read.size() - 64);
    }
    AudioDownloadClose(handle, cursor);

    SoundKit::CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.suggestedSoundType = type;
    info.length = unsigned(read.size());
    SoundKit::Sound* sound = nullptr;
    const uint32_t mode = SoundKit::kModeOpenMemory | SoundKit::kMode2D | SoundKit::kModeLoopOff;
    // The sound is opened straight from read's memory, with info.length giving its size; read
    // outlives the sound, which is released below.
    if (read.empty() ||
        system->CreateSound(reinterpret_cast<const char*>(read.data()), mode, &info, &sound) != SoundKit::kSoundOK)
        return 0;
    SoundKit::Channel channel = 0;
    if (system->PlaySound(-1, sound, false, &channel) == SoundKit::kSoundOK)
        system->MixBlocks(2);
    SoundKit::SoundRelease(sound);
    return 0;
}
