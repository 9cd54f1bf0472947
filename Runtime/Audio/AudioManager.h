#pragma once
// AudioManager (class 11, manager slot 3): owns the sound kit's system and
// its two channel groups, starts, closes and reloads the kit, keeps the lists
// of enabled sources and listeners and of sources waiting for a scheduled
// start, and runs the audio work of each frame and fixed step. Main thread
// only; the kit's callbacks run on its threads.

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <map>
#include <string>
#include <vector>

class AudioSource;
struct AudioDownloadFile;
class AudioListener;
class AudioReverbZone;
class AudioScriptBufferManager;
class AudioClip;
namespace Orrex
{
class GameObject;
}

// Where the mix goes on this host, read at each initialisation: a WAV file
// (empty: none), and whether the kit mixes by game time (stepped, one
// Update per frame) instead of in real time; and a WAV file that stands for
// a microphone (empty: none).
struct AudioOutputOptions
{
    std::string wavFile;
    bool stepped = false;
    std::string microphoneFile;
};
AudioOutputOptions& GetAudioOutputOptions();
// True once the WAV file asked for could not be created or written (named
// in the log with its reason when that was found); a host that was asked for
// it ends with a failure status. Stays set for the rest of the process.
bool AudioOutputFileFailed();

class AudioManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    AudioManager(MemLabelId label, ObjectCreationMode mode);

    // Fills the frame steps and the pause service.
    static void InitializeClass();

    void PostLoad(int mode) override;

    bool InitSoundSystem();
    void CloseSoundSystem();
    void ReloadSoundSystem();

    void FixedUpdate();
    void Update();
    void ProcessScheduledSources();

    // Kit handles.
    SoundKit::System* GetSoundSystem() const { return m_System; }
    SoundKit::ChannelGroup* GetMasterChannelGroup() const { return m_MasterGroup; }
    SoundKit::ChannelGroup* GetIgnoreVolumeChannelGroup() const { return m_IgnoreVolumeGroup; }
    float GetRolloffScale() const { return m_RolloffScale; }

    // Registries.
    void AddAudioSource(AudioSource& source);
    void RemoveAudioSource(AudioSource& source);
    void ScheduleSource(AudioSource& source, uint32_t delayLow, uint32_t delayHigh);
    void AddAudioListener(AudioListener& listener);
    void RemoveAudioListener(AudioListener& listener);
    void AddAudioReverbZone(AudioReverbZone& zone);
    void RemoveAudioReverbZone(AudioReverbZone& zone);
    // The listener linked last, or null.
    AudioListener* GetAudioListener();
    size_t GetPlayingSourceCount() const { return m_Sources.size(); }
    size_t GetPausedSourceCount() const { return m_PausedSources.size(); }

    // Listener state.
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                        const Vector3f& forward);
    // 1 when the game object or an ancestor has a Rigidbody, else 2.
    static int GetAutomaticUpdateMode(Orrex::GameObject* gameObject);
    void SetVolume(float volume);
    float GetVolume() const { return m_ListenerVolume; }
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    void SetSpeakerMode(int mode);
    int GetSpeakerMode() const { return m_SpeakerMode; }
    // The stored settings, as a load sets them (nothing is reloaded).
    void SetSpeakerModeSetting(int mode) { m_SpeakerMode = mode; }
    void SetRolloffScaleSetting(float scale) { m_RolloffScale = scale; }
    void SetDopplerFactorSetting(float factor) { m_DopplerFactor = factor; }
    void SetDSPBufferSizeSetting(int length) { m_DSPBufferSize = length; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }

    // Output rate and DSP buffer: close, set the kit value, reload (the rate
    // only when it changes). A value the kit refuses is logged, and the
    // reload happens all the same; every playing sound stops.
    int GetOutputSampleRate() const;
    void SetOutputSampleRate(int rate);
    void SetDSPBufferSize(int length, int count);
    // The kit's DSP buffer length and count; false, with the kit's failure
    // logged, leaves both as they were (also without a kit system).
    bool GetDSPBufferSize(int& length, int& count) const;

    // Sound factory for clips.
    SoundKit::Sound* CreateSound(const char* nameOrData, SoundKit::CreateSoundInfo info, uint32_t mode,
                                 bool hardwareAllowed);
    SoundKit::Channel PlaySound(SoundKit::Sound* sound, bool paused);
    // A sound read through the clip's file callbacks from a download.
    SoundKit::Sound* CreateSoundFromFileCallbacks(AudioDownloadFile* file, bool is3D, int type, int format,
                                                  int frequency, int channels, bool stream);

    static int SystemCallback(SoundKit::System* system, int type, void* data);

    // Microphone. Devices are the kit's recording drivers by unique name
    // (a repeated name gets " 1", " 2", ...); every service needs the kit
    // system, and listing and starting need the microphone authorised.
    std::vector<std::string> GetRecordDevices();
    // The device's index, or 0 for a name no device has; enumerates while
    // the map is empty.
    int FindRecordingDeviceByName(const std::string& name);
    // A new clip "Microphone" over the sound the device records into (mono,
    // lengthSeconds × frequency samples), or null; survives level loads.
    AudioClip* StartRecord(int device, bool loop, int lengthSeconds, int frequency);
    SoundKit::Sound* CreateRecordSound(int device, int lengthSeconds, int frequency);
    // True whenever there is a kit system.
    bool EndRecord(int device);
    bool IsRecording(int device);
    unsigned int GetRecordPosition(int device);
    // A refusal is logged and leaves the outputs as they were.
    void GetRecordDeviceCaps(int device, int* minFrequency, int* maxFrequency);

    // The script sample buffers: from the end of each successful
    // initialisation to the next close, else null.
    AudioScriptBufferManager* GetScriptBuffers() const { return m_ScriptBuffers; }

protected:
    ~AudioManager() override;

private:
    bool InitOutputDevice();
    // Close steps that need a kit system.
    void CloseKitSystem();
    // Logs "prefix" + the kit's text for `result` from this file.
    static void ReportKitFailure(const char* prefix, int result, bool warning = false);

    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int m_SpeakerMode;
    int m_DSPBufferSize;

    float m_ListenerVolume;
    bool m_IsPaused;
    SoundKit::System* m_System;
    SoundKit::ChannelGroup* m_MasterGroup;
    SoundKit::ChannelGroup* m_IgnoreVolumeGroup;
    int m_ActiveSpeakerMode;
    int m_DriverSpeakerMode;
    AudioScriptBufferManager* m_ScriptBuffers;

    List<AudioSource> m_Sources;
    List<AudioSource> m_PausedSources;
    List<AudioSource> m_ScheduledSources;
    List<AudioListener> m_Listeners;
    List<AudioReverbZone> m_ReverbZones;
    std::map<std::string, int> m_RecordDevices;
};

// Logs "message. result=N (kit text)" as an error of the audio manager.
void LogAudioKitError(const char* message, int result);

AudioManager& GetAudioManager();
AudioManager* GetAudioManagerPtr();

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    SInt32 speakerMode = SInt32(m_SpeakerMode);
    transfer.Transfer(speakerMode, "Default Speaker Mode");
    m_SpeakerMode = int(speakerMode);
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
}
