#pragma once
// AudioSource (class 82): plays its clip on a main kit channel and further
// clips on one-shot channels, through its "Dry Group" / "Wet Group", placed
// in 3-D at its game object. Main thread only, except RolloffCallback (the
// kit's mixing thread, with the kit lock held).

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class AudioClip;
namespace Orrex
{
class Component;
}

// The velocity of a Rigidbody component for the Doppler shift of sources on
// its game object; physics fills it in. Empty: zero.
typedef Vector3f (*RigidbodyVelocityQuery)(Orrex::Component& body);
RigidbodyVelocityQuery& GetRigidbodyVelocityQuery();

// What the rolloff callback reads: a copy the main thread publishes under
// the kit lock whenever one of its inputs changes, never the live source.
struct AudioRolloffParameters
{
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    int rolloffMode = 0;
    float rolloffScale = 1.0f;
    AnimationCurve customCurve;
};

// Gain 0..1 at distance d by the parameters' rolloff mode: 0 inverse
// distance (with the rolloff scale), 1 linear, 2 the custom curve at
// d / max, anything else 1.
float ComputeRolloffGain(AudioRolloffParameters& parameters, float distance);

class AudioSource : public AudioBehaviour
{
public:
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()

    AudioSource(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    struct OneShot
    {
        SoundKit::Channel channel;
        AudioClip* clip;
        float volumeScale;
        AudioSource* source;
    };

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;

    // delay: output samples after the DSP clock of the manager's next update.
    void Play(uint64_t delay = 0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop();
    void Pause();
    bool IsPlaying();
    void PauseOneShots();
    void UnpauseOneShots();
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void Cleanup();

    // The main channel's last `count` samples of one output channel, and
    // their spectrum (SoundKit::ChannelGetSpectrum's counts and windows).
    // Without a main channel, or for a count the kit refuses, `data` is
    // left as it is.
    void GetOutputData(float* data, int count, int channelOffset);
    void GetSpectrumData(float* data, int count, int channelOffset, int windowType);

    float GetSecPosition();
    void SetSecPosition(float seconds);
    unsigned int GetSamplePosition();
    void SetSamplePosition(unsigned int samples);

    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetPriority(int priority);
    void SetDopplerLevel(float level);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetPan(float pan);
    void SetLoop(bool loop);
    void SetMute(bool mute);
    void SetBypassEffects(bool bypass);
    void SetIgnoreListenerVolume(bool ignore);
    void SetSpread(float degrees);
    void SetPanLevel(float level);
    void SetRolloffMode(int mode);
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    float GetPanLevel() const;
    float GetSpread() const;
    float GetVolume() const { return m_Volume; }
    bool GetMute() const { return m_Mute; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    int GetRolloffMode() const { return m_RolloffMode; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    float GetPitch() const { return m_Pitch; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int GetPriority() const { return m_Priority; }
    float GetPan() const { return m_Pan; }
    bool GetLoop() const { return m_Loop; }
    AnimationCurve& GetCustomRolloffCurve() { return m_RolloffCustomCurve; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }

    void ApplyChannelProperties();
    // False when the channel is gone.
    bool UpdateChannel3D(SoundKit::Channel channel, OneShot* oneShot);
    static AudioSource* FromChannel(SoundKit::Channel channel);
    static float RolloffCallback(SoundKit::Channel channel, float distance);
    // The units of the game object's filters, in component order; script
    // filters are made only with `create`. True when any.
    bool GetFilterDSPs(std::vector<SoundKit::DSP*>& units, bool create);
    // Chains the filter units into the wet group (also on "OnDidAddComponent").
    void ApplyFilters();
    // Republishes the rolloff inputs to the mixer.
    void PublishRolloffParameters();

    // For the manager.
    ListNode<AudioSource>& GetPlayNode() { return m_PlayNode; }
    ListNode<AudioSource>& GetScheduleNode() { return m_ScheduleNode; }
    uint64_t GetScheduledDelay() const { return m_ScheduledDelay; }
    void SetScheduledDelay(uint64_t delay) { m_ScheduledDelay = delay; }
    SoundKit::Channel GetMainChannel() const { return m_Channel; }
    bool GetPausedFlag() const { return m_Paused; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    SoundKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    SoundKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }

protected:
    ~AudioSource() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void SetupGroups();
    void ReleaseGroups();
    void AssignChannelGroup(SoundKit::Channel channel);
    // A clip-less play: the first filter's unit on the main channel when it
    // is a script filter's.
    void PlayFirstFilter();
    void UpdateChannels();
    void PushToChannels(void (*push)(AudioSource&, SoundKit::Channel, const OneShot*));
    Vector3f GetWorldPosition() const;
    static void ReportKitError(int result);

    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    int m_RolloffMode;
    bool m_BypassEffects;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;

    float m_ConeInsideAngle;
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    bool m_IgnoreListenerVolume;
    int m_VelocityUpdateMode;
    SoundKit::Channel m_Channel;
    std::vector<OneShot*> m_OneShots;
    SoundKit::ChannelGroup* m_DryGroup;
    SoundKit::ChannelGroup* m_WetGroup;
    // The script filter's unit the main channel plays when there is no clip.
    SoundKit::DSP* m_GeneratorDSP;
    bool m_Paused;
    unsigned int m_PendingStartSample;
    Vector3f m_LastPosition;
    ListNode<AudioSource> m_PlayNode;
    ListNode<AudioSource> m_ScheduleNode;
    uint64_t m_ScheduledDelay;
    AudioRolloffParameters m_Rolloff;
};

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    SInt32 rolloffMode = SInt32(m_RolloffMode);
    transfer.Transfer(rolloffMode, "rolloffMode");
    m_RolloffMode = int(rolloffMode);
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}
