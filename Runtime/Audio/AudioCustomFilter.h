#pragma once
// AudioCustomFilter: the bridge that makes a script whose class has
// OnAudioFilterRead (float[] data, int channels) a filter. It owns one kit
// DSP unit whose read callback, on the kit's mixer thread, copies each block
// into the shared script DSP-read array, calls the script and copies the
// array back. Owned by its MonoBehaviour, which creates it on first request
// and deletes it when it dies. Creation, bypass and release on the main
// thread only.

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/Mono/MonoTypes.h"

#include <atomic>

class AudioScriptBufferManager;
class AudioSource;
class MonoBehaviour;

class AudioCustomFilter
{
public:
    // Creates the unit at once (bypassed until the behaviour is enabled).
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Creates the unit when missing. The mixer thread attaches to the domain
    // of the script buffers (AudioScriptBufferManager), which a reload of the
    // scripting domain replaces.
    void Init();
    SoundKit::DSP* GetOrCreateDSP();
    SoundKit::DSP* GetDSP() const { return m_DSP; }
    // Stops the source that plays the unit as its sound, then releases the unit.
    void Cleanup();

    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }

    // The unit's read callback: in place over frames × channels floats.
    static void ReadCallback(SoundKit::DSP* dsp, float* samples, unsigned int frames, int channels);
    // Fills the script behaviour's audio hooks.
    static void InstallScriptHooks();

private:
    // The caller holds the buffers' DSP-read lock.
    void Process(AudioScriptBufferManager& buffers, float* samples, size_t count, int channels);

    SoundKit::DSP* m_DSP;
    MonoBehaviour* m_Behaviour;
    AudioSource* m_PlayingSource;
    // Set once a callback thread could not attach, so that is logged once.
    std::atomic<bool> m_AttachFailureLogged;
};

// The behaviour's script filter unit, creating the filter first when the
// behaviour has none, its script has OnAudioFilterRead and its game object is
// active; otherwise null.
SoundKit::DSP* GetAudioCustomFilterDSP(MonoBehaviour& behaviour);
// The unit of the behaviour's filter when it has one; never creates one.
SoundKit::DSP* GetExistingAudioCustomFilter(MonoBehaviour& behaviour);
