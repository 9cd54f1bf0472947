// The manager's sound factory: clips' data into kit sounds, sounds onto channels.

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"

#include <cstring>

// Takes info by value, so the type changes below never reach the caller's record. A closed kit and
// a failed creation both give null, without a log entry.
SoundKit::Sound* AudioManager::CreateSound(const char* nameOrData, SoundKit::CreateSoundInfo info, uint32_t mode,
                                           bool hardwareAllowed)
{
    if (m_System == nullptr)
        return nullptr;
    if ((mode & SoundKit::kModeCreateStream) != 0)
    {
        // An MPEG stream is tried through the audio queue first; if the kit refuses that format,
        // the retry below asks for plain MPEG.
        if (info.suggestedSoundType == SoundKit::kSoundTypeMPEG)
            info.suggestedSoundType = SoundKit::kSoundTypeAudioQueue;
        info.audioQueuePolicy = hardwareAllowed ? 0 : 1;
    }
    SoundKit::Sound* sound = nullptr;
    int result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    // Only an unsupported format earns the second attempt. Other errors fall through to the null
    // return.
    if (result == SoundKit::kSoundErrUnsupportedFormat)
    {
        info.suggestedSoundType = SoundKit::kSoundTypeMPEG;
        result = m_System->CreateSound(nameOrData, mode, &info, &sound);
    }
    if (result != SoundKit::kSoundOK || sound == nullptr)
        return nullptr;
    SoundKit::SoundSetMode(sound, SoundKit::kModeLoopOff);
    return sound;
}

SoundKit::Sound* AudioManager::CreateSoundFromFileCallbacks(AudioDownloadFile* file, bool is3D, int type, int format,
                                                           int frequency, int channels, bool stream)
{
    if (m_System == nullptr)
        return nullptr;
    SoundKit::CreateSoundInfo info;
    // Members not assigned below must read as zero, not as leftover stack contents.
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.decodeBufferSize = 16384;
    info.userData = file;
    info.suggestedSoundType = type;
    info.format = format;
    info.defaultFrequency = frequency;
    info.channelCount = channels;
    info.fileOpen = &AudioClip::StreamOpenCallback;
    info.fileClose = &AudioClip::StreamCloseCallback;
    info.fileRead = &AudioClip::StreamReadCallback;
    info.fileSeek = &AudioClip::StreamSeekCallback;
    info.fileSize = &AudioClip::StreamSizeCallback;
    uint32_t mode = is3D ? 0x50 : 0x48;
    mode |= stream ? SoundKit::kModeCreateStream : SoundKit::kModeCreateSample;
    if (type == SoundKit::kSoundTypeMPEG)
        mode |= SoundKit::kModeCustomRolloff | 0x8000 | SoundKit::kModeLoopNormal;
    else
    {
        mode |= SoundKit::kModeCustomRolloff | 0x2000000 | SoundKit::kModeLoopNormal;
        // Raw data has no header, so the format, frequency and channel count given in info have to
        // describe it.
        if (type == SoundKit::kSoundTypeRaw)
            mode |= SoundKit::kModeOpenRaw;
    }
    SoundKit::Sound* sound = nullptr;
    // The file object's address travels in place of a name, so the object must stay alive as long
    // as the kit reads through the callbacks.
    if (m_System->CreateSound(reinterpret_cast<const char*>(file), mode, &info, &sound) != SoundKit::kSoundOK ||
        sound == nullptr)
        return nullptr;
    // Opened with kModeLoopNormal but left not looping; AudioSource::SetLoop switches looping per
    // channel.
    SoundKit::SoundSetMode(sound, SoundKit::kModeLoopOff);
    return sound;
}

// Returns 0 for failure, which AudioSource reads as having no channel.
SoundKit::Channel AudioManager::PlaySound(SoundKit::Sound* sound, bool paused)
{
    if (m_System == nullptr)
        return 0;
    SoundKit::Channel channel = 0;
    if (m_System->PlaySound(-1, sound, paused, &channel) != SoundKit::kSoundOK)
        return 0;
    return channel;
}
