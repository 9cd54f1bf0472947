/*
 * Runs a script's audio method over the blocks of sound that pass through a kit unit. The script
 * hooks drive the filter's life: enabling creates the filter and its unit where needed and lifts
 * the bypass, disabling sets the bypass, and destroying deletes the filter, which releases the
 * unit. For each block the read callback finds the filter through the unit's user data, takes the
 * shared DSP-read lock, attaches the thread to the scripting domain if it must, and leaves the
 * copying and the script call to Process.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kAudioCustomFilterFile = "Runtime/Audio/AudioCustomFilter";

void ReportKitError(int result)
{
    if (result != SoundKit::kSoundOK)
        LogMessageString(SoundKit::SoundResultText(result), 0, kAudioCustomFilterFile, 0, kErrorMode);
}

void ScriptEnabledChanged(MonoBehaviour& behaviour, bool enabled)
{
    // Enabling may create the filter, while disabling looks only for an existing one, so a script
    // without a filter does not gain one just to have it bypassed.
    SoundKit::DSP* unit = enabled ? GetAudioCustomFilterDSP(behaviour) : GetExistingAudioCustomFilter(behaviour);
    if (unit != nullptr)
        SoundKit::DSPSetBypass(unit, !enabled);
}

void ScriptDestroyed(MonoBehaviour& behaviour)
{
    delete behaviour.GetAudioCustomFilter();
    // Cleared so that a later request finds no filter instead of a deleted one.
    behaviour.SetAudioCustomFilter(nullptr);
}
} // namespace

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour)
    : m_DSP(nullptr), m_Behaviour(behaviour), m_PlayingSource(nullptr), m_AttachFailureLogged(false)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::InstallScriptHooks()
{
    GetScriptAudioFilterHooks().enabledChanged = &ScriptEnabledChanged;
    GetScriptAudioFilterHooks().destroyed = &ScriptDestroyed;
}

void AudioCustomFilter::Init()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        SoundKit::System* system = manager != nullptr ? manager->GetSoundSystem() : nullptr;
        // The filter itself is the unit's user data, which is how the static ReadCallback gets
        // back to it, so the unit has to be released before the filter's memory goes.
        SoundKit::DSPDescription description{&AudioCustomFilter::ReadCallback, this};
        const int result =
            system != nullptr ? system->CreateDSP(&description, &m_DSP) : SoundKit::kSoundErrNotInitialized;
        if (result != SoundKit::kSoundOK)
        {
            // Null marks the unit as missing, so GetOrCreateDSP tries again on its next call.
            m_DSP = nullptr;
            ReportKitError(result);
        }
        else
            SoundKit::DSPSetBypass(m_DSP, true);
    }
}

SoundKit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The source goes first because the unit it is playing is released just below.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop();
    m_PlayingSource = nullptr;
    ReportKitError(SoundKit::DSPRelease(m_DSP));
    m_DSP = nullptr;
}

void AudioCustomFilter::ReadCallback(SoundKit::DSP* dsp, float* samples, unsigned int frames, int channels)
{
    void* userData = nullptr;
    SoundKit::DSPGetUserData(dsp, &userData);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    // The channel count is signed, and a negative one cast to size_t below would turn into a huge
    // block length.
    if (filter == nullptr || filter->m_Behaviour == nullptr || !filter->m_Behaviour->GetEnabled() || channels <= 0)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBufferManager* buffers = manager != nullptr ? manager->GetScriptBuffers() : nullptr;
    if (buffers == nullptr)
        return;
    // Held until the script returns: a reload of the scripting domain waits
    // for it before it lets go of the arrays and the domain.
    MutexAutoLock lock(buffers->GetDSPReadLock());
    MonoDomain* domain = buffers->GetDSPReadDomain();
    if (domain == nullptr)
        return;
    // The main thread is neither attached nor detached here; another thread is attached for this
    // one block and detached once Process returns, which frees its slot for other callbacks.
    const bool mainThread = CurrentThreadIsMainThread();
    if (!mainThread && AttachCurrentThreadToMono(domain) == 0)
    {
        // Four other callback threads hold the runtime: the block passes
        // through untouched rather than run managed code unattached.
        if (!filter->m_AttachFailureLogged.exchange(true))
            LogMessageString("A script audio filter was skipped: its thread could not attach to the managed runtime "
                             "(all callback slots taken).",
                             0, kAudioCustomFilterFile, 0, kErrorMode, filter->m_Behaviour->GetInstanceID());
        return;
    }
    // The length is in floats, not frames: 1024 frames of 2 channels make 2048.
    filter->Process(*buffers, samples, size_t(frames) * size_t(channels), channels);
    if (!mainThread)
        DetachCurrentThreadFromMono();
}

void AudioCustomFilter::Process(AudioScriptBufferManager& buffers, float* samples, size_t count, int channels)
{
    MonoObject* instance = m_Behaviour->GetInstance();
    MonoMethod* method = m_Behaviour->GetMethodInSlot(kOnAudioFilterReadSlot);
    MonoArray* array = buffers.GetDSPReadArray(count);
    // An array shorter than the block (beyond the buffers' capacity) would
    // hand the script a cut block: pass the block through instead.
    if (array == nullptr || instance == nullptr || method == nullptr || mono_array_length(array) != count)
        return;
    float* elements = mono_array_addr(array, float, 0);
    std::memcpy(elements, samples, count * sizeof(float));
    int32_t channelCount = channels;
    // Mono takes an object argument as its pointer but a value type by address, so channelCount
    // has to stay alive until the invoke returns.
    void* arguments[2] = {array, &channelCount};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, instance, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, m_Behaviour->GetInstanceID(), "");
        // Leaving before the copy back keeps the block as it came in, so a script that throws
        // passes the sound through unchanged, even if it had already altered part of the array.
        return;
    }
    std::memcpy(samples, elements, count * sizeof(float));
}

SoundKit::DSP* GetAudioCustomFilterDSP(MonoBehaviour& behaviour)
{
    AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
    if (filter == nullptr)
    {
        if (behaviour.GetMethodInSlot(kOnAudioFilterReadSlot) == nullptr || !behaviour.IsGameObjectActive())
            return nullptr;
        filter = new AudioCustomFilter(&behaviour);
        behaviour.SetAudioCustomFilter(filter);
    }
    // The filter may exist without a unit if an earlier creation failed; this tries again, and the
    // result can still be null.
    return filter->GetOrCreateDSP();
}

SoundKit::DSP* GetExistingAudioCustomFilter(MonoBehaviour& behaviour)
{
    AudioCustomFilter* filter = behaviour.GetAudioCustomFilter();
    return filter != nullptr ? filter->GetDSP() : nullptr;
}
