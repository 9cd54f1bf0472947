// Clips a script makes: the kit asks the clip's managed object for samples
// through its PCM reader and set-position methods, on the kit's threads,
// through the audio manager's shared PCM-read array.

#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>

namespace
{
// A method of one parameter on the class or a base class.
MonoMethod* FindMethodWithOneParameter(MonoClass* klass, const char* name)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
        if (MonoMethod* method = mono_class_get_method_from_name(klass, name, 1))
            return method;
    return nullptr;
}

// Attaches a kit thread to the clip's domain for one call. On the main
// thread nothing is attached.
class CallbackThreadScope
{
public:
    explicit CallbackThreadScope(MonoDomain* domain)
        : m_Attached(!CurrentThreadIsMainThread() ? AttachCurrentThreadToMono(domain) != 0 : false)
        , m_Usable(CurrentThreadIsMainThread() || m_Attached)
    {
    }
    ~CallbackThreadScope()
    {
        if (m_Attached)
            DetachCurrentThreadFromMono();
    }
    CallbackThreadScope(const CallbackThreadScope&) = delete;
    CallbackThreadScope& operator=(const CallbackThreadScope&) = delete;
    // False when the thread could not attach: managed code must not run.
    bool Usable() const { return m_Usable; }

private:
    bool m_Attached;
    bool m_Usable;
};

AudioScriptBufferManager* ScriptBuffers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetScriptBuffers() : nullptr;
}

AudioClip* ClipOfSound(SoundKit::Sound* sound)
{
    void* userData = nullptr;
    SoundKit::SoundGetUserData(sound, &userData);
    return static_cast<AudioClip*>(userData);
}
} // namespace

bool AudioClip::CreateUserSound(const std::string& name, unsigned int lengthSamples, int channels, int frequency,
                                bool is3D, bool stream)
{
    Reset();
    Cleanup();
    m_ScriptClip = true;
    m_ScriptClipLength = lengthSamples;
    m_ScriptClipStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_Format = SoundKit::kFormatPCMFloat;
    m_BitsPerSample = 32;
    m_3D = is3D;
    SetName(name.c_str());
    CachePCMCallbackMethods();
    m_Sound = CreateSound();
    // Pooled like a loaded stream's first sound, so a clean-up releases it
    // and the first play reuses it.
    if (m_Sound != nullptr && IsStream() && !m_UseHardware)
        m_StreamPool.push_back(PooledStream{m_Sound, 0});
    KeepAcrossLevelLoadsWhilePlaying(this);
    return true;
}

bool AudioClip::ScriptClipFitsTheKit() const
{
    // The kit's record holds the byte length in 32 bits; a longer clip
    // would wrap to a wrong length.
    if (uint64_t(m_ScriptClipLength) * uint64_t(std::max(m_Channels, 0)) * 4u <= 0xFFFFFFFFu)
        return true;
    // The origin is the log line's own name, not this source file.
    LogMessageString(FormatString("The script-made clip '%s' is too long: %u samples of %d channels exceed 4 GB",
                                  GetName(), m_ScriptClipLength, m_Channels),
                     0, "Runtime/Audio/AudioClip", 0, kErrorMode, GetInstanceID());
    return false;
}

void AudioClip::CachePCMCallbackMethods()
{
    MonoObject* managed = GetCachedManagedTwin();
    if (managed == nullptr)
        return;
    MonoClass* klass = mono_object_get_class(managed);
    MonoMethod* reader = FindMethodWithOneParameter(klass, "InvokePCMReaderCallback_Internal");
    MonoMethod* setPosition = FindMethodWithOneParameter(klass, "InvokePCMSetPositionCallback_Internal");
    AudioScriptBufferManager* buffers = ScriptBuffers();
    if (buffers != nullptr)
        buffers->GetPCMReadLock().Lock();
    m_PCMReaderMethod = reader;
    m_PCMSetPositionMethod = setPosition;
    if (buffers != nullptr)
        buffers->GetPCMReadLock().Unlock();
}

void AudioClip::ForgetPCMCallbackMethods()
{
    m_PCMReaderMethod = nullptr;
    m_PCMSetPositionMethod = nullptr;
}

int AudioClip::PCMReadCallback(SoundKit::Sound* sound, void* data, unsigned int bytes)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr)
        return SoundKit::kSoundOK;
    AudioScriptBufferManager* buffers = ScriptBuffers();
    if (buffers == nullptr)
    {
        std::memset(data, 0, bytes);
        return SoundKit::kSoundOK;
    }
    // Held until the reader returns: a reload of the scripting domain waits
    // for it before the arrays, the methods and the domain go.
    MutexAutoLock lock(buffers->GetPCMReadLock());
    MonoDomain* domain = buffers->GetPCMReadDomain();
    if (domain == nullptr)
    {
        std::memset(data, 0, bytes);
        return SoundKit::kSoundOK;
    }
    CallbackThreadScope thread(domain);
    if (!thread.Usable())
    {
        // Four other callback threads hold the runtime: silence rather than
        // managed code on an unattached thread.
        std::memset(data, 0, bytes);
        if (!clip->m_AttachFailureLogged.exchange(true))
            // The origin is the log line's own name, not this source file.
            LogMessageString("A script-made clip played silence: its thread could not attach to the managed runtime "
                             "(all callback slots taken).",
                             0, "Runtime/Audio/AudioClip", 0, kErrorMode, clip->GetInstanceID());
        return SoundKit::kSoundOK;
    }
    MonoArray* array = buffers->GetPCMReadArray(bytes / 4);
    MonoObject* managed = GetOrCreateManagedWrapper(clip);
    if (array == nullptr || managed == nullptr || clip->m_PCMReaderMethod == nullptr)
        return SoundKit::kSoundOK;
    void* arguments[1] = {array};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(clip->m_PCMReaderMethod, managed, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, clip->GetInstanceID(), "");
        return SoundKit::kSoundOK;
    }
    // The array holds at most its capacity; the kit asks no more at once.
    const size_t copied = std::min<size_t>(bytes, mono_array_length(array) * sizeof(float));
    std::memcpy(data, mono_array_addr(array, float, 0), copied);
    return SoundKit::kSoundOK;
}

int AudioClip::PCMSetPositionCallback(SoundKit::Sound* sound, int, unsigned int position, int)
{
    AudioClip* clip = ClipOfSound(sound);
    AudioScriptBufferManager* buffers = ScriptBuffers();
    if (clip == nullptr || buffers == nullptr)
        return SoundKit::kSoundOK;
    MutexAutoLock lock(buffers->GetPCMReadLock());
    MonoDomain* domain = buffers->GetPCMReadDomain();
    if (domain == nullptr)
        return SoundKit::kSoundOK;
    CallbackThreadScope thread(domain);
    MonoObject* managed = thread.Usable() ? GetOrCreateManagedWrapper(clip) : nullptr;
    if (managed == nullptr || clip->m_PCMSetPositionMethod == nullptr)
        return SoundKit::kSoundOK;
    int32_t managedPosition = int32_t(position);
    void* arguments[1] = {&managedPosition};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(clip->m_PCMSetPositionMethod, managed, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, clip->GetInstanceID(), "");
    return SoundKit::kSoundOK;
}
