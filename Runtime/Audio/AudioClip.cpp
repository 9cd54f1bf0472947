/*
 * Turns a clip's bytes, a range of a companion file, a download or a script's PCM callbacks into a
 * kit sound, and hands out channels that play it. LoadSound drops what the clip held, CreateSound
 * picks the source, and ReadSoundFormat copies back what the kit reports. CreateChannel then plays
 * the shared sound or, for software streams, goes through a pool that keeps one sound per
 * simultaneous playback. m_Sound can alias a pool entry, so Cleanup releases through the pool when
 * it has entries. SetData and GetData work on the locked memory of non-stream sounds.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioClipDownload.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Utilities/Conversion.h"
#include "Runtime/Player/WWW.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/StreamedResourceSink.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>
#include <string>

IMPLEMENT_CLASS(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

namespace
{
const char* const kAudioClipFile = "Runtime/Audio/AudioClip";

void LogClip(const std::string& message, int mode, int instanceID = 0)
{
    LogMessageString(message, 0, kAudioClipFile, 0, mode, instanceID);
}

// Asked only for clips with m_Stream 1, where it decides between two creation modes in
// GetCreationMode.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case 2:
    case 9:
    case 10:
    case 12:
    case 13:
    case 17:
    case 20:
    case 21:
    case 22: return true;
    default: return false;
    }
}
} // namespace

// m_LoadState starts at 3, no sound yet, and becomes 0 once a sound exists. An m_Type or m_Format
// of 0 means unset, and ReadSoundFormat then takes the kit's value.
AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_Format(0)
    , m_Type(0)
    , m_3D(true)
    , m_UseHardware(false)
    , m_Stream(0)
    , m_AudioData(kMemAudioData)
    , m_StreamResourceOffset(0)
    , m_StreamResourceSize(0)
    , m_Frequency(0)
    , m_Channels(0)
    , m_BitsPerSample(0)
    , m_Sound(nullptr)
    , m_LoadState(3)
    , m_ScriptClip(false)
    , m_ScriptClipLength(0)
    , m_ScriptClipStream(true)
    , m_PCMReaderMethod(nullptr)
    , m_PCMSetPositionMethod(nullptr)
    , m_AttachFailureLogged(false)
    , m_WebClip(false)
{
}

// The sounds go first because a streamed one reads through m_Download, which has to outlive them;
// only then is the clip's reference on the download given up.
AudioClip::~AudioClip()
{
    Cleanup();
    if (m_Download != nullptr && m_Download->download != nullptr)
        m_Download->download->Release();
}

void AudioClip::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if ((mode & 2) == 0)
        LoadSound();
}

void AudioClip::PostLoadThreaded()
{
    LoadSound();
}

// Copies the bytes and makes no sound; LoadSound has to follow before the clip can play them.
void AudioClip::SetAudioData(const uint8_t* bytes, size_t size, int type, int format, int stream, bool is3D)
{
    m_AudioData.assign(bytes, bytes + size);
    m_Type = type;
    m_Format = format;
    m_Stream = stream;
    m_3D = is3D;
}

// Runs after Transfer has made the streamed image active for m_Stream 2. False means the file has
// no such companion, and the caller then reads m_AudioData inline.
bool AudioClip::TransferStreamResource(BinaryReadTransfer& transfer)
{
    CachedBlockReader& cursor = transfer.GetCachedReader();
    if (cursor.GetActiveResourceImage() == nullptr)
        return false;
    // Size comes before offset in the stored data, the same order the writing overload and the
    // template use.
    uint32_t size = 0, offset = 0;
    transfer.Transfer(size, "ri_size");
    transfer.Transfer(offset, "ri_offset");
    const ResourceImageStream stream = cursor.GetResourceImageStream(offset, size);
    // Deactivated once the range is resolved, so that whatever is read next comes from the
    // ordinary data again.
    cursor.SetActiveResourceImage(kResourceImageNone);
    m_StreamResourcePath = stream.path;
    m_StreamResourceOffset = offset;
    m_StreamResourceSize = size;
    // The bytes stay in the companion file; from here on a non-empty m_StreamResourcePath marks
    // where the sound comes from.
    m_AudioData.clear_and_free();
    return true;
}

namespace
{
// bytes.size() bytes of the file from offset; false when it holds fewer.
bool ReadFileRange(const std::string& path, uint32_t offset, dynamic_array<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // A short read counts as failure, so a range reaching past the end of the file is refused as a
    // whole.
    const bool read = std::fseek(file, long(offset), SEEK_SET) == 0 &&
                      std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return read;
}
} // namespace

// Both the writer and the generic template ask this, which keeps the written data and the
// described layout in step. A clip with its bytes in memory and no sink gets false and stores them
// inline.
bool AudioClip::StoresStreamResource(int transferOptions) const
{
    return m_Stream == 2 && (transferOptions & kStreamedResourceImage) != 0 &&
           (StreamedResourceSink::Current() != nullptr || !m_StreamResourcePath.empty());
}

bool AudioClip::TransferStreamResource(BinaryWriteTransfer& transfer)
{
    if (!StoresStreamResource(transfer.GetFlags()))
        return false;
    // Locals, because writing must not alter the clip's own range, which still points into the
    // file it was read from. Without a sink that old range is written unchanged.
    uint32_t size = m_StreamResourceSize, offset = m_StreamResourceOffset;
    StreamedResourceSink* sink = StreamedResourceSink::Current();
    if (sink != nullptr)
    {
        // A clip read from a companion takes its range along into the new one.
        dynamic_array<uint8_t> companionBytes(kMemAudioData);
        // Points at either the member or companionBytes, so companionBytes is declared outside the
        // inner block to live until Append has run.
        const dynamic_array<uint8_t>* bytes = &m_AudioData;
        if (!m_StreamResourcePath.empty())
        {
            companionBytes.resize_uninitialized(m_StreamResourceSize);
            if (!ReadFileRange(m_StreamResourcePath, m_StreamResourceOffset, companionBytes))
            {
                LogClip("Could not read the streamed audio data of '" + std::string(GetName()) + "' from '" +
                            m_StreamResourcePath + "'",
                        kErrorMode, GetInstanceID());
                // A failed read is stored as an empty range of size 0. The method still returns
                // true, so the caller does not write m_AudioData in its place.
                companionBytes.clear();
            }
            bytes = &companionBytes;
        }
        size = uint32_t(bytes->size());
        // The sink's answer becomes the stored offset, replacing the position in the old
        // companion.
        offset = sink->Append(bytes->data(), bytes->size());
    }
    transfer.Transfer(size, "ri_size");
    transfer.Transfer(offset, "ri_offset");
    return true;
}

// The kModeCreateStream bit of this result is what IsStream tests, so a change here also decides
// pooling, whether the encoded bytes are kept, and whether SetData and GetData are allowed.
uint32_t AudioClip::GetCreationMode() const
{
    uint32_t mode = SoundKit::kModeCustomRolloff | 0x8000 | SoundKit::kModeLoopNormal;
    mode |= m_3D ? SoundKit::kMode3D : SoundKit::kMode2D;
    // The order is a priority: download, script, companion file, then m_Stream. For bytes in
    // memory with m_Stream 1, m_Type 2 is on the compressed list and gives 0xA40, while m_Type 14
    // is not and gives 0x8C0. An m_Stream of 0, or 2 without a companion, gives 0x840.
    if (m_WebClip)
        mode |= SoundKit::kModeCreateStream | SoundKit::kModeSoftware;
    else if (m_ScriptClip)
        mode |= SoundKit::kModeOpenUser | SoundKit::kModeSoftware | (m_ScriptClipStream ? SoundKit::kModeCreateStream : 0u);
    else if (!m_StreamResourcePath.empty())
        mode |= SoundKit::kModeCreateStream | SoundKit::kModeSoftware;
    else if (m_Stream == 1 && IsCompressedSampleType(m_Type))
        mode |= 0xA40;
    else if (m_Stream == 1)
        mode |= 0x8C0;
    else
        mode |= 0x840;
    return mode;
}

SoundKit::CreateSoundInfo AudioClip::FillCreationInfo() const
{
    SoundKit::CreateSoundInfo info;
    // Zeroed first, so the fields not set below reach the kit as 0 or null.
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.suggestedSoundType = m_Type;
    info.format = m_Format;
    info.length = unsigned(m_AudioData.size());
    info.defaultFrequency = m_Frequency;
    info.channelCount = m_Channels;
    if (m_ScriptClip)
    {
        // Length in bytes, with 4 per float sample: 44100 frames of 2 channels give 352800. The
        // product is 32 bits wide, which is why CreateSound asks ScriptClipFitsTheKit before
        // calling this.
        info.length = m_ScriptClipLength * unsigned(m_Channels) * 4u;
        info.pcmReadCallback = &AudioClip::PCMReadCallback;
        info.pcmSetPositionCallback = &AudioClip::PCMSetPositionCallback;
    }
    else if (!m_StreamResourcePath.empty())
    {
        // For a companion file the length and offset select this clip's range within a file that
        // may hold others.
        info.length = m_StreamResourceSize;
        info.fileOffset = m_StreamResourceOffset;
    }
    // Ties the kit sound back to this clip, as InitWithSound does for a sound made elsewhere. The
    // cast is needed because this method is const.
    info.userData = const_cast<AudioClip*>(this);
    return info;
}

// Makes a new kit sound from the first source that applies and returns it without storing it; the
// caller owns it. Null means no manager, an unfinished download, an oversized script clip, no
// bytes, or a refusal by the kit.
SoundKit::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const uint32_t mode = GetCreationMode();
    if (m_WebClip)
    {
        // A streamed download can start at once, but any other has to be complete first. Until
        // then null is returned and ReadyToPlay tries again on its next call.
        if (!m_Download->streamed && !IsDownloadComplete(*m_Download->download))
            return nullptr;
        return manager->CreateSoundFromFileCallbacks(m_Download.get(), m_3D, m_Type, m_Format, m_Frequency, m_Channels,
                                                     m_Download->streamed);
    }
    if (m_ScriptClip)
        return ScriptClipFitsTheKit() ? manager->CreateSound(GetName(), FillCreationInfo(), mode, m_UseHardware)
                                      : nullptr;
    if (!m_StreamResourcePath.empty())
        return manager->CreateSound(m_StreamResourcePath.c_str(), FillCreationInfo(), mode, m_UseHardware);
    if (m_AudioData.empty())
        return nullptr;
    // The kit's name argument carries the address of the encoded bytes here, where the companion
    // branch passes a path.
    SoundKit::Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()),
                                                  FillCreationInfo(), mode, m_UseHardware);
    // A stream keeps its bytes, since the pool and the hardware path create further sounds from
    // them. For other sounds they are freed, and Reload has to fetch them from the file before a
    // sound can be made again.
    if ((mode & SoundKit::kModeCreateStream) == 0)
        m_AudioData.clear_and_free();
    return sound;
}

// Cleanup comes first, so any playback from the clip's pool ends and an old sound is not leaked.
// On failure the clip is left without a sound.
bool AudioClip::LoadSound()
{
    Cleanup();
    m_Sound = CreateSound();
    if (m_Sound == nullptr)
        return false;
    m_LoadState = 0;
    // The first instance enters the pool with channel 0, meaning not yet played. Hardware streams
    // and streamed downloads stay out, because CreateChannel replaces their sound on each play and
    // releases the old one itself.
    if (IsStream() && !m_UseHardware && !(m_WebClip && m_Download->streamed))
        m_StreamPool.push_back(PooledStream{m_Sound, 0});
    ReadSoundFormat();
    // A hardware stream's sound was needed only to read the format; CreateStreamChannel makes
    // another when the clip plays. This has to come after ReadSoundFormat, which queries m_Sound.
    if (m_UseHardware && IsStream())
    {
        SoundKit::SoundRelease(m_Sound);
        m_Sound = nullptr;
    }
    return true;
}

// Needs a non-null m_Sound. Type and format are filled in only when still 0, so stored values win,
// while channels, bits, frequency and the 3-D flag are overwritten with what the kit reports.
void AudioClip::ReadSoundFormat()
{
    int type = 0, format = 0, channels = 0, bits = 0;
    SoundKit::SoundGetFormat(m_Sound, &type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    SoundKit::SoundGetDefaults(m_Sound, &frequency, nullptr, nullptr, nullptr);
    m_Frequency = int(frequency);
    uint32_t mode = 0;
    SoundKit::SoundGetMode(m_Sound, &mode);
    m_3D = (mode & SoundKit::kMode3D) != 0;
}

// With a filled pool, m_Sound is normally one of its entries, and releasing it separately would
// free that sound twice. Pooled channels are stopped before their sound goes. Calling this on a
// clip without sounds does nothing.
void AudioClip::Cleanup()
{
    if (m_StreamPool.empty())
    {
        if (m_Sound != nullptr)
            SoundKit::SoundRelease(m_Sound);
    }
    else
    {
        for (PooledStream& pooled : m_StreamPool)
        {
            if (pooled.channel != 0)
                SoundKit::ChannelStop(pooled.channel);
            SoundKit::SoundRelease(pooled.sound);
        }
        m_StreamPool.clear();
    }
    m_Sound = nullptr;
}

// The clip now owns the sound and a later Cleanup releases it. The pool is empty after the Cleanup
// here, so the release goes through m_Sound.
bool AudioClip::InitWithSound(SoundKit::Sound* sound)
{
    Cleanup();
    CachePCMCallbackMethods();
    m_LoadState = 0;
    m_Sound = sound;
    ReadSoundFormat();
    SoundKit::SoundSetUserData(m_Sound, this);
    return true;
}

void AudioClip::Reload()
{
    // Only a clip stored in a file can read its bytes again; a script-made
    // clip makes its sound anew from its own fields.
    if (m_AudioData.empty() && IsPersistent())
        if (PersistentManager* persistent = GetPersistentManager())
            persistent->ReloadObjectFromFile(this);
    LoadSound();
}

bool AudioClip::ReadyToPlay()
{
    // Only a downloaded clip waits for its data; a clip without a download
    // is ready whether or not its sound could be made.
    if (m_Download == nullptr || m_Download->download == nullptr || m_LoadState == 0)
        return true;
    // Each call retries the load. While the download is incomplete CreateSound returns null, the
    // state stays 3 and the caller gets false.
    LoadSound();
    m_LoadState = m_Sound != nullptr ? 0 : 3;
    return m_Sound != nullptr;
}

// Playback starts paused, so the caller can set the channel up before it is heard.
SoundKit::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return 0;
    SoundKit::Channel channel;
    if (m_WebClip && m_Download->streamed)
    {
        // A download streams once per sound: each play reads it anew.
        if (m_Sound != nullptr)
            SoundKit::SoundRelease(m_Sound);
        m_Sound = CreateSound();
        channel = m_Sound != nullptr ? manager->PlaySound(m_Sound, true) : 0;
    }
    else if (IsStream())
        channel = CreateStreamChannel();
    else
        channel = m_Sound != nullptr ? manager->PlaySound(m_Sound, true) : 0;
    // Applied to the channel itself, so it follows the clip's current m_3D whichever path made the
    // sound.
    if (channel != 0)
        SoundKit::ChannelSetMode(channel, m_3D ? SoundKit::kMode3D : SoundKit::kMode2D);
    return channel;
}

// The release below cannot touch a pooled sound, because LoadSound adds none for hardware clips.
SoundKit::Channel AudioClip::CreateStreamChannel()
{
    if (!m_UseHardware)
        return GetPooledStreamChannel();
    // One instance at a time: a new channel ends the previous playback.
    if (m_Sound != nullptr)
        SoundKit::SoundRelease(m_Sound);
    m_Sound = nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return 0;
    if (!m_StreamResourcePath.empty())
        m_Sound = manager->CreateSound(m_StreamResourcePath.c_str(), FillCreationInfo(), GetCreationMode(),
                                       m_UseHardware);
    else if (!m_AudioData.empty())
        m_Sound = manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), FillCreationInfo(),
                                       GetCreationMode(), m_UseHardware);
    else
        return 0;
    return m_Sound != nullptr ? manager->PlaySound(m_Sound, true) : 0;
}

// Finds an idle instance or adds one. LoadSound leaves one entry, so three overlapping plays grow
// the pool to three, and a play after one of them ends reuses that entry.
SoundKit::Channel AudioClip::GetPooledStreamChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return 0;
    for (PooledStream& pooled : m_StreamPool)
    {
        // m_Sound follows the instance being tried, so length and memory queries refer to the one
        // used last.
        m_Sound = pooled.sound;
        if (pooled.channel != 0)
        {
            bool playing = false, paused = false;
            const bool playingKnown = SoundKit::ChannelIsPlaying(pooled.channel, &playing) == SoundKit::kSoundOK;
            const bool pausedKnown = SoundKit::ChannelGetPaused(pooled.channel, &paused) == SoundKit::kSoundOK;
            // Paused counts as busy, which also protects a channel just handed out and not yet
            // started. If the kit fails both queries, the channel is taken as finished.
            if ((playingKnown && playing) || (pausedKnown && paused))
                continue;
            // A source still tied to the finished channel is stopped before the same sound is
            // played for someone else.
            if (AudioSource* owner = AudioSource::FromChannel(pooled.channel))
                owner->Stop();
        }
        pooled.channel = manager->PlaySound(pooled.sound, true);
        if (pooled.channel != 0)
            return pooled.channel;
    }
    SoundKit::Sound* sound = CreateSound();
    if (sound == nullptr)
        return 0;
    m_Sound = sound;
    const SoundKit::Channel channel = manager->PlaySound(sound, true);
    // Only an instance that got a channel joins the pool.
    if (channel != 0)
        m_StreamPool.push_back(PooledStream{sound, channel});
    return channel;
}

// Counted per channel, so it compares directly with the frame counts of SetData and GetData; 0
// without a sound.
unsigned int AudioClip::GetSampleCount() const
{
    unsigned int length = 0;
    if (m_Sound != nullptr)
        SoundKit::SoundGetLength(m_Sound, &length, SoundKit::kTimeUnitPCM);
    return length;
}

// The kit answers in whole milliseconds: 1500 becomes 1.5 seconds.
float AudioClip::GetLengthSeconds() const
{
    unsigned int length = 0;
    if (m_Sound != nullptr)
        SoundKit::SoundGetLength(m_Sound, &length, SoundKit::kTimeUnitMilliseconds);
    return float(length) / 1000.0f;
}

int AudioClip::GetRuntimeMemorySize() const
{
    unsigned int kit = 0;
    if (m_Sound != nullptr)
        SoundKit::SoundGetMemoryUsed(m_Sound, &kit);
    // Capacity rather than size, since that is what the array has allocated.
    const int capacity = int(m_AudioData.capacity());
    // What counts depends on where the bytes live: the kit's own memory, the retained encoded
    // bytes, or both for type 14. With m_Stream 2 the system's stream buffer size is reported
    // instead.
    switch (m_Stream)
    {
    case 0: return int(kit);
    case 1:
        if (m_Type == 14)
            return int(kit) + capacity;
        if (m_Type == 9 || m_Type == 22)
            return capacity;
        return int(kit);
    case 2:
    {
        unsigned int size = 0;
        AudioManager* manager = GetAudioManagerPtr();
        if (manager != nullptr && manager->GetSoundSystem() != nullptr)
            manager->GetSoundSystem()->GetStreamBufferSize(&size, nullptr);
        return int(size);
    }
    default: return 0;
    }
}

// The caller checks m_Sound first and, on success, passes the same pointers and lengths to
// SoundUnlock. The second pointer is null when the range does not wrap.
bool AudioClip::LockFrames(unsigned int frameCount, unsigned int frameOffset, void** ptr1, void** ptr2,
                           unsigned int* len1, unsigned int* len2)
{
    // Frames become bytes here. 16-bit stereo has 2 * (16 / 8) = 4 bytes a frame, so 100 frames
    // from frame 50 lock 400 bytes at offset 200.
    const unsigned int frameSize = unsigned(m_Channels * (m_BitsPerSample / 8));
    const int result =
        SoundKit::SoundLock(m_Sound, frameOffset * frameSize, frameCount * frameSize, ptr1, ptr2, len1, len2);
    if (result == SoundKit::kSoundOK)
        return true;
    LogClip(SoundKit::SoundResultText(result), kErrorMode);
    return false;
}

void AudioClip::SetData(const float* samples, unsigned int frameCount, unsigned int frameOffset)
{
    if (IsStream())
    {
        LogClip("Cannot set data on streamed sample", kErrorMode, GetInstanceID());
        return;
    }
    if (m_Sound == nullptr)
        return;
    const unsigned int sampleCount = GetSampleCount();
    // Limited by the whole clip, not by what is left after the offset, because the lock wraps. In
    // a clip of 1000 frames, 200 frames from frame 900 fill the last 100 and then the first 100.
    if (frameCount > sampleCount)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Data too long to fit the audioclip: %s. %i sample(s) discarded",
                      GetName(), int(frameCount - sampleCount));
        LogClip(message, kWarningMode);
        frameCount = sampleCount;
    }
    void *ptr1 = nullptr, *ptr2 = nullptr;
    unsigned int len1 = 0, len2 = 0;
    if (!LockFrames(frameCount, frameOffset, &ptr1, &ptr2, &len1, &len2))
        return;
    const int width = BytesPerSampleOfFormat(m_Format);
    const size_t total = size_t(frameCount) * m_Channels;
    // Counts single floats, not frames: 400 bytes at 2 bytes a sample take 200 floats, or 100
    // stereo frames. The cap at total keeps the first conversion inside the caller's array.
    size_t inFirst = width != 0 ? len1 / width : 0;
    if (inFirst > total)
        inFirst = total;
    ConvertFromFloat(m_Format, samples, samples + inFirst, ptr1);
    if (ptr2 != nullptr)
        ConvertFromFloat(m_Format, samples + inFirst, samples + total, ptr2);
    SoundKit::SoundUnlock(m_Sound, ptr1, ptr2, len1, len2);
}

// The reverse of SetData, with the same limit and wrapping. The destination needs room for
// frameCount times the channel count in floats.
void AudioClip::GetData(float* destination, unsigned int frameCount, unsigned int frameOffset)
{
    if (IsStream())
    {
        LogClip("Cannot get data from streamed sample", kErrorMode, GetInstanceID());
        return;
    }
    if (m_Sound == nullptr)
        return;
    const unsigned int sampleCount = GetSampleCount();
    if (frameCount > sampleCount)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Data longer than the AudioClip: %s. %i sample(s) copied", GetName(),
                      int(sampleCount));
        LogClip(message, kWarningMode);
        frameCount = sampleCount;
    }
    const unsigned int frameSize = unsigned(m_Channels * (m_BitsPerSample / 8));
    void *ptr1 = nullptr, *ptr2 = nullptr;
    unsigned int len1 = 0, len2 = 0;
    if (!LockFrames(frameCount, frameOffset, &ptr1, &ptr2, &len1, &len2))
        return;
    const unsigned char* first = static_cast<const unsigned char*>(ptr1);
    // When the range wraps and the two parts exceed the requested bytes, only a warning is logged
    // and the destination stays untouched.
    if (ptr2 == nullptr)
        ConvertToFloat(m_Format, first, first + len1, destination);
    else if (size_t(len1) + len2 > size_t(frameCount) * frameSize)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Array can not hold the number of samples (%d)",
                      int(size_t(len1) + len2 - size_t(frameCount) * frameSize));
        LogClip(message, kWarningMode);
    }
    else
    {
        // The second part continues where the first ended, at len1 / width floats: 400 bytes of
        // 16-bit samples put it at index 200.
        ConvertToFloat(m_Format, first, first + len1, destination);
        const int width = BytesPerSampleOfFormat(m_Format);
        const unsigned char* second = static_cast<const unsigned char*>(ptr2);
        if (width != 0)
            ConvertToFloat(m_Format, second, second + len2, destination + len1 / width);
    }
    // Reached by the too-long branch as well, since each successful lock needs its unlock.
    SoundKit::SoundUnlock(m_Sound, ptr1, ptr2, len1, len2);
}
