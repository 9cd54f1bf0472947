#pragma once
// AudioClip (class 83): one piece of sound. Its encoded bytes (`m_AudioData`)
// become a kit sound when it loads; it hands out paused kit channels that
// play it, and reads and writes its samples as floats. Main thread, except
// PostLoadThreaded on the loading thread.

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/SerializeTransfer/ResourceImage.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioDownloadFile;
class WWW;
class BinaryReadTransfer;
class BinaryWriteTransfer;

class AudioClip : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    AudioClip(MemLabelId label, ObjectCreationMode mode);

    // Loads the sound unless the mode has the value-2 bit (the loading
    // thread did it).
    void PostLoad(int mode) override;
    void PostLoadThreaded() override;

    // (Re)creates the kit sound; false without one.
    bool LoadSound();
    // Reads the bytes from the file again when they were freed, then LoadSound.
    void Reload();
    // Releases every kit sound of the clip.
    void Cleanup();
    // Takes a sound made elsewhere (the microphone's) as the clip's own.
    bool InitWithSound(SoundKit::Sound* sound);

    // A clip a script makes: `lengthSamples` frames of 32-bit floats the kit
    // asks the clip's managed PCM reader for, as it plays (a stream) or once
    // now. It is kept across level loads. Main thread.
    bool CreateUserSound(const std::string& name, unsigned int lengthSamples, int channels, int frequency,
                         bool is3D, bool stream);
    // When the clip has a managed object, its PCM reader and set-position
    // methods, which the callbacks read under the script buffers' PCM-read
    // lock. The callbacks attach to those buffers' domain.
    void CachePCMCallbackMethods();
    // The methods go with the scripting domain they belong to; the caller
    // holds the PCM-read lock. The clip plays silence until they are cached
    // again.
    void ForgetPCMCallbackMethods();
    bool IsScriptClip() const { return m_ScriptClip; }
    // The kit's callbacks of a script-made clip, on the kit's threads. A read
    // fills the kit's buffer from the managed reader; a thread that cannot
    // attach to the managed runtime gets silence, logged once per clip, and
    // so does a read while there is no runtime or a reload is under way.
    static int PCMReadCallback(SoundKit::Sound* sound, void* data, unsigned int bytes);
    static int PCMSetPositionCallback(SoundKit::Sound* sound, int subsound, unsigned int position, int unit);

    // A clip of a download, of `type` (0: by the URL's extension; an unknown
    // one is logged and refused). Streamed, it plays while the bytes arrive,
    // a new kit sound each play; otherwise it gets its sound once the
    // download is complete, when asked ReadyToPlay. It holds a reference on
    // the download until destroyed. A null download is accepted and does
    // nothing. Main thread.
    bool InitWithWWW(WWW* download, bool stream, int type);
    bool IsWebClip() const { return m_WebClip; }
    // The kit's file callbacks over the download (AudioClipDownload.h): the
    // kit's file name is the clip's AudioDownloadFile.
    static int StreamOpenCallback(const char* name, int unicode, unsigned int* fileSize, void** handle,
                                  void** userData);
    static int StreamCloseCallback(void* handle, void* userData);
    static int StreamReadCallback(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead,
                                  void* userData);
    static int StreamSeekCallback(void* handle, unsigned int position, void* userData);
    static int StreamSizeCallback(void* handle, unsigned int* fileSize, void* userData);
    bool ReadyToPlay();
    // A new paused channel with the clip's 2-D or 3-D mode; 0 without one.
    SoundKit::Channel CreateChannel();

    // The kit mode the clip's sound is created with.
    uint32_t GetCreationMode() const;
    SoundKit::CreateSoundInfo FillCreationInfo() const;
    bool IsStream() const { return (GetCreationMode() & SoundKit::kModeCreateStream) != 0; }

    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    unsigned int GetSampleCount() const;
    float GetLengthSeconds() const;
    int GetRuntimeMemorySize() const;
    bool Is3D() const { return m_3D; }
    // Before the clip has its sound: a download's clip takes it from the script.
    void Set3D(bool is3D) { m_3D = is3D; }
    int GetFormat() const { return m_Format; }
    int GetType() const { return m_Type; }
    SoundKit::Sound* GetSound() const { return m_Sound; }

    // Frame count and offset in frames; past the end wraps to the start.
    void SetData(const float* samples, unsigned int frameCount, unsigned int frameOffset);
    void GetData(float* destination, unsigned int frameCount, unsigned int frameOffset);

    // Where an `m_Stream` 2 clip read from a file with a streaming resource
    // image finds its bytes: that companion file's path (empty: none), and
    // the range in it.
    const std::string& GetStreamResourcePath() const { return m_StreamResourcePath; }
    uint32_t GetStreamResourceOffset() const { return m_StreamResourceOffset; }
    uint32_t GetStreamResourceSize() const { return m_StreamResourceSize; }

    // Fields for tools and tests.
    void SetAudioData(const uint8_t* bytes, size_t size, int type, int format, int stream, bool is3D);
    const dynamic_array<uint8_t>& GetAudioData() const { return m_AudioData; }
    size_t GetStreamPoolSize() const { return m_StreamPool.size(); }

protected:
    ~AudioClip() override;

private:
    // An `m_Stream` 2 clip keeps its bytes in the "resS" companion and stores
    // "ri_size" and "ri_offset" in their place (StreamedResourceSink.h): read
    // so when the file has that companion; written so with the option
    // kStreamedResourceImage when a sink takes the bytes or the clip came
    // from a companion, and the type tree then describes the same. True when
    // the range took the bytes' place.
    bool TransferStreamResource(BinaryReadTransfer& transfer);
    bool TransferStreamResource(BinaryWriteTransfer& transfer);
    template<class TransferFunction>
    bool TransferStreamResource(TransferFunction& transfer)
    {
        if (!StoresStreamResource(transfer.GetFlags()))
            return false;
        transfer.Transfer(m_StreamResourceSize, "ri_size");
        transfer.Transfer(m_StreamResourceOffset, "ri_offset");
        return true;
    }
    bool StoresStreamResource(int transferOptions) const;

    SoundKit::Sound* CreateSound();
    // False, logged, for a script-made clip whose bytes exceed 32 bits.
    bool ScriptClipFitsTheKit() const;
    SoundKit::Channel CreateStreamChannel();
    SoundKit::Channel GetPooledStreamChannel();
    void ReadSoundFormat();
    // Locks the frames' bytes (wrapping past the end); a failure is logged.
    bool LockFrames(unsigned int frameCount, unsigned int frameOffset, void** ptr1, void** ptr2, unsigned int* len1,
                    unsigned int* len2);

    struct PooledStream
    {
        SoundKit::Sound* sound;
        SoundKit::Channel channel;
    };

    int m_Format;
    int m_Type;
    bool m_3D;
    bool m_UseHardware;
    int m_Stream;
    dynamic_array<uint8_t> m_AudioData;
    std::string m_StreamResourcePath;
    uint32_t m_StreamResourceOffset;
    uint32_t m_StreamResourceSize;

    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    SoundKit::Sound* m_Sound;
    int m_LoadState;
    std::vector<PooledStream> m_StreamPool;

    // A script-made clip's shape and managed side.
    bool m_ScriptClip;
    unsigned int m_ScriptClipLength;
    bool m_ScriptClipStream;
    MonoMethod* m_PCMReaderMethod;
    MonoMethod* m_PCMSetPositionMethod;
    std::atomic<bool> m_AttachFailureLogged;

    // A downloaded clip's download and stream flag; null for any other clip.
    std::unique_ptr<AudioDownloadFile> m_Download;
    bool m_WebClip;
};

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    SInt32 format = SInt32(m_Format);
    SInt32 type = SInt32(m_Type);
    transfer.Transfer(format, "m_Format", 0x10);
    transfer.Transfer(type, "m_Type", 0x10);
    m_Format = int(format);
    m_Type = int(type);
    transfer.Transfer(m_3D, "m_3D", 0x10);
    transfer.Transfer(m_UseHardware, "m_UseHardware", 0x10);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", 0x10);
    if (transfer.IsReading() && m_Stream == 2)
        transfer.SetActiveResourceImage(kResourceImageStreamed);
    if (!TransferStreamResource(transfer))
        transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}
