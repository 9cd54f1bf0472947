/*
 * Plays a clip, or the first script filter when there is no clip, on one main kit channel, and any
 * number of one-shot clips on channels of their own. Channels are routed into a dry or a wet
 * group, and the filter units sit on the wet one, so SetupGroups has to run before routing or
 * ApplyFilters can work. Setters store a value and hand it to the live channels through
 * PushToChannels; ApplyChannelProperties replays them for a new channel. Update or FixedUpdate
 * then refreshes 3-D state and drops finished channels. The mixer thread reaches the source
 * through channel user data, which is set under the kit lock.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilterChain.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

namespace
{
const char* const kAudioSourceFile = "Runtime/Audio/AudioSource";

// Leaves a single key at time 0, so the curve has the same value at any distance. UpdateChannel3D
// recognises such a curve by its key count and reads the key directly.
void MakeConstantCurve(AnimationCurve& curve, float value)
{
    const Keyframe key(0.0f, value);
    curve.SetKeys(&key, 1);
    curve.ResetEvaluationCache();
}

// Only curves with fewer than two keys are touched: an empty one becomes a constant of emptyValue,
// and a lone key of 1.4 is pulled down to 1.0. Curves with more keys keep their values as they
// are.
void RepairConstantCurve(AnimationCurve& curve, float emptyValue)
{
    if (curve.GetKeyCount() == 0)
        MakeConstantCurve(curve, emptyValue);
    else if (curve.GetKeyCount() == 1)
    {
        Keyframe key = curve.GetKey(0);
        key.value = Clamp(key.value, 0.0f, 1.0f);
        curve.SetKeys(&key, 1);
    }
}

// Rebuilds the wet group's filter chain when a component joins the game object, so a new filter is
// heard without restarting playback. The cast relies on InitializeClass registering this callback
// for the AudioSource class.
void OnDidAddComponent(Object* receiver, int, const MessagePayload&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

// Gives null without a manager as well as without a sound system, so callers need a single test.
SoundKit::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundSystem() : nullptr;
}
} // namespace

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
    , m_PlayOnAwake(true)
    , m_Volume(1.0f)
    , m_Pitch(1.0f)
    , m_Loop(false)
    , m_Mute(false)
    , m_Priority(128)
    , m_DopplerLevel(1.0f)
    , m_MinDistance(1.0f)
    , m_MaxDistance(500.0f)
    , m_Pan(0.0f)
    , m_RolloffMode(0)
    , m_BypassEffects(false)
    , m_ConeInsideAngle(360.0f)
    , m_ConeOutsideAngle(360.0f)
    , m_ConeOutsideVolume(1.0f)
    , m_IgnoreListenerVolume(false)
    , m_VelocityUpdateMode(0)
    , m_Channel(0)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_GeneratorDSP(nullptr)
    , m_Paused(true)
    , m_PendingStartSample(0)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_PlayNode(this)
    , m_ScheduleNode(this)
    , m_ScheduledDelay(0)
{
    // Both curves need a key from the start, because GetPanLevel and GetSpread read key 0 and
    // answer 0 for an empty curve.
    MakeConstantCurve(m_PanLevelCustomCurve, 1.0f);
    MakeConstantCurve(m_SpreadCustomCurve, 0.0f);
    // There are no channels yet, so this only clamps the stored values and publishes the rolloff
    // parameters.
    ApplyChannelProperties();
}

AudioSource::~AudioSource()
{
    // The mixer may be inside the rolloff callback for one of our channels:
    // under the kit lock, end them and drop the pointers back to us.
    if (SoundKit::System* system = KitSystem())
    {
        system->LockDSP();
        if (m_Channel != 0)
        {
            SoundKit::ChannelSetUserData(m_Channel, nullptr);
            SoundKit::ChannelStop(m_Channel);
        }
        for (OneShot* oneShot : m_OneShots)
        {
            SoundKit::ChannelSetUserData(oneShot->channel, nullptr);
            SoundKit::ChannelStop(oneShot->channel);
        }
        system->UnlockDSP();
    }
    // The one-shots are freed only after the block above has cleared the tagged pointers to them
    // from their channels' user data.
    for (OneShot* oneShot : m_OneShots)
        delete oneShot;
    m_OneShots.clear();
    // A script filter must not keep a pointer to a source that is gone.
    void* userData = nullptr;
    if (m_GeneratorDSP != nullptr && SoundKit::DSPGetUserData(m_GeneratorDSP, &userData) == SoundKit::kSoundOK &&
        userData != nullptr)
        static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(nullptr);
    ReleaseGroups();
    m_PlayNode.RemoveFromList();
    m_ScheduleNode.RemoveFromList();
}

void AudioSource::InitializeClass()
{
    RegisterMessageCallback(ClassID::AudioSource, kOnDidAddComponent, &OnDidAddComponent, 0);
}

// Logs a failure and lets the caller carry on; control flow never depends on it.
void AudioSource::ReportKitError(int result)
{
    if (result != SoundKit::kSoundOK)
        LogMessageString(SoundKit::SoundResultText(result), 0, kAudioSourceFile, 0, kErrorMode);
}

// Falls back to the origin when there is no game object or transform.
Vector3f AudioSource::GetWorldPosition() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

// Creates whichever group is missing and hangs both under the parent that m_IgnoreListenerVolume
// selects. It can be called before every playback, since existing groups already under the right
// parent are left alone.
void AudioSource::SetupGroups()
{
    SoundKit::System* system = KitSystem();
    AudioManager* manager = GetAudioManagerPtr();
    if (system == nullptr || manager == nullptr)
        return;
    if (m_DryGroup == nullptr)
        ReportKitError(system->CreateChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        ReportKitError(system->CreateChannelGroup("Wet Group", &m_WetGroup));
    SoundKit::ChannelGroup* parent =
        m_IgnoreListenerVolume ? manager->GetIgnoreVolumeChannelGroup() : manager->GetMasterChannelGroup();
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || parent == nullptr)
        return;
    SoundKit::ChannelGroup* current = nullptr;
    SoundKit::GroupGetParentGroup(m_DryGroup, &current);
    // The dry group's parent speaks for both, because the two groups are moved together below.
    if (current == parent)
        return;
    ReportKitError(SoundKit::GroupAddGroup(parent, m_DryGroup));
    ReportKitError(SoundKit::GroupAddGroup(parent, m_WetGroup));
}

void AudioSource::ReleaseGroups()
{
    if (m_DryGroup != nullptr)
        ReportKitError(SoundKit::GroupRelease(m_DryGroup));
    // The pointer is dropped even when the release reports an error, so the next SetupGroups
    // creates a fresh group.
    m_DryGroup = nullptr;
    if (m_WetGroup != nullptr)
        ReportKitError(SoundKit::GroupRelease(m_WetGroup));
    m_WetGroup = nullptr;
}

// Bypassing effects means routing to the dry group, which carries no filter units. Nothing happens
// when the groups are not created, the channel handle is no longer valid, or the channel is
// already in the right group.
void AudioSource::AssignChannelGroup(SoundKit::Channel channel)
{
    SoundKit::ChannelGroup* target = m_BypassEffects ? m_DryGroup : m_WetGroup;
    SoundKit::ChannelGroup* current = nullptr;
    if (target == nullptr || SoundKit::ChannelGetChannelGroup(channel, &current) != SoundKit::kSoundOK ||
        current == target)
        return;
    ReportKitError(SoundKit::ChannelSetChannelGroup(channel, target));
}

bool AudioSource::GetFilterDSPs(std::vector<SoundKit::DSP*>& units, bool create)
{
    return CollectFilterDSPs(GetGameObjectPtr(), units, create);
}

// Attaches the object's filter units to the wet group. Each unit is removed before it is added, so
// repeated calls rebuild the chain without attaching a unit twice.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<SoundKit::DSP*> units;
    GetFilterDSPs(units, true);
    for (SoundKit::DSP* unit : units)
    {
        // The generator unit is itself the sound being played on m_Channel, so it must not also
        // filter the group.
        if (unit == m_GeneratorDSP)
            continue;
        ReportKitError(SoundKit::DSPRemove(unit));
        ReportKitError(SoundKit::GroupAddDSP(m_WetGroup, unit));
    }
}

// Resumes a paused channel where it stood; in any other case an existing channel is stopped and
// playback starts afresh. A clip that is not ready makes the call return without touching the
// current channel.
void AudioSource::Play(uint64_t delay)
{
    if (!GetEnabled() || !IsGameObjectActive())
        WarningStringWithInstanceID("Can not play a disabled audio source", GetInstanceID());
    SetupGroups();
    AudioClip* clip = m_AudioClip;
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    if (m_Channel != 0)
    {
        bool paused = false;
        if (SoundKit::ChannelGetPaused(m_Channel, &paused) == SoundKit::kSoundOK && paused)
        {
            ApplyChannelProperties();
            SoundKit::ChannelSetPaused(m_Channel, false);
            if (AudioManager* manager = GetAudioManagerPtr())
                manager->AddAudioSource(*this);
            return;
        }
        // Stop also ends the one-shots, so restarting a playing source silences them too.
        Stop();
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else
        PlayFirstFilter();
    if (m_Channel == 0)
        return;
    // Must follow PlayFirstFilter, which sets m_GeneratorDSP, or the generator would be added to
    // the wet group as well.
    ApplyFilters();
    {
        // The user data is what the mixer's rolloff callback resolves.
        SoundKit::System* system = KitSystem();
        // Published before the user data is set, so the rolloff callback does not find this source
        // ahead of its parameters.
        PublishRolloffParameters();
        if (system != nullptr)
            system->LockDSP();
        SoundKit::ChannelSetUserData(m_Channel, this);
        if (system != nullptr)
            system->UnlockDSP();
    }
    AssignChannelGroup(m_Channel);
    ApplyChannelProperties();
    UpdateChannel3D(m_Channel, nullptr);
    // Applies a position chosen while there was no channel. The value is not cleared here, so a
    // later Play starts from the same sample.
    SoundKit::ChannelSetPosition(m_Channel, m_PendingStartSample, SoundKit::kTimeUnitPCM);
    // The 64-bit delay is passed as its low and high halves: 0x100000005 becomes 5 and 1.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->ScheduleSource(*this, uint32_t(delay & 0xFFFFFFFFu), uint32_t(delay >> 32));
    m_Paused = false;
}

// Plays the first filter unit as a sound source. Non-null user data marks the unit as belonging to
// a custom filter; without it a warning is logged and m_Channel stays 0, which makes Play give up.
void AudioSource::PlayFirstFilter()
{
    std::vector<SoundKit::DSP*> units;
    if (!GetFilterDSPs(units, true))
        return;
    void* userData = nullptr;
    // A true answer from GetFilterDSPs has to mean at least one unit, since front() is read
    // without a check.
    SoundKit::DSPGetUserData(units.front(), &userData);
    if (userData != nullptr)
    {
        static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(this);
        m_GeneratorDSP = units.front();
        // The unit may still sit in the wet group from an earlier ApplyFilters, so it is detached
        // before being played on its own channel.
        SoundKit::DSPRemove(m_GeneratorDSP);
        if (SoundKit::System* system = KitSystem())
            ReportKitError(system->PlayDSP(-1, m_GeneratorDSP, true, &m_Channel));
        if (m_Channel != 0)
            ReportKitError(SoundKit::ChannelSetMode(m_Channel, SoundKit::kMode3D));
    }
    else
    {
        Orrex::GameObject* gameObject = GetGameObjectPtr();
        const std::string message = "Only custom filters can be played. Please add a custom filter or an audioclip "
                                    "to the audiosource (" +
                                    std::string(gameObject != nullptr ? gameObject->GetName() : "") + ").";
        LogMessageString(message, 0, kAudioSourceFile, 0, kWarningMode, GetInstanceID());
    }
}

// Starts the clip on a channel of its own, beside m_Channel and earlier one-shots. The record in
// m_OneShots keeps the clip and volume scale, so later SetPitch and SetVolume calls can work out
// this channel's values.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!GetEnabled() || !IsGameObjectActive())
        WarningStringWithInstanceID("Can not play a disabled audio source", GetInstanceID());
    SetupGroups();
    OneShot* oneShot = new OneShot{0, nullptr, 0.0f, nullptr};
    oneShot->channel = clip.CreateChannel();
    ApplyFilters();
    oneShot->clip = &clip;
    oneShot->volumeScale = volumeScale;
    oneShot->source = this;
    if (oneShot->channel == 0)
    {
        // The record is not in m_OneShots yet, so deleting it here leaves nothing behind.
        delete oneShot;
        return;
    }
    PublishRolloffParameters();
    if (SoundKit::System* system = KitSystem())
    {
        system->LockDSP();
        // Objects of this type are at least pointer-aligned, so the lowest address bit is free to
        // mark a one-shot: 0x1000 is stored as 0x1001. The main channel's user data is the plain
        // source pointer, and whoever reads it must test and clear the bit before using the
        // address.
        SoundKit::ChannelSetUserData(oneShot->channel, reinterpret_cast<void*>(uintptr_t(oneShot) | 1u));
        system->UnlockDSP();
    }
    const Vector3f position = GetWorldPosition();
    const SoundKit::Vector p{position.x, position.y, position.z};
    SoundKit::ChannelSet3DAttributes(oneShot->channel, &p, nullptr);
    // Has to come before ApplyChannelProperties, which reaches only channels that PushToChannels
    // finds in this list.
    m_OneShots.push_back(oneShot);
    AssignChannelGroup(oneShot->channel);
    ApplyChannelProperties();
    // Left until last, so that volume, distances and group are in place before the channel is
    // unpaused.
    SoundKit::ChannelSetPaused(oneShot->channel, false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioSource(*this);
}

// Ends the main channel and the one-shots, detaches the filter units and takes the source off the
// manager's lists. The groups and the filters' units survive for the next Play.
void AudioSource::Stop()
{
    if (m_Channel != 0)
        SoundKit::ChannelStop(m_Channel);
    m_Channel = 0;
    for (OneShot* oneShot : m_OneShots)
    {
        SoundKit::ChannelStop(oneShot->channel);
        delete oneShot;
    }
    m_OneShots.clear();
    if (m_GeneratorDSP != nullptr)
    {
        SoundKit::DSPRemove(m_GeneratorDSP);
        void* userData = nullptr;
        SoundKit::DSPGetUserData(m_GeneratorDSP, &userData);
        // The filter must forget this source before m_GeneratorDSP is cleared, because that
        // pointer is the way to find the filter.
        if (userData != nullptr)
            static_cast<AudioCustomFilter*>(userData)->SetPlayingSource(nullptr);
        m_GeneratorDSP = nullptr;
    }
    std::vector<SoundKit::DSP*> units;
    // Passes false for create: units that do not exist yet need no detaching.
    GetFilterDSPs(units, false);
    for (SoundKit::DSP* unit : units)
        ReportKitError(SoundKit::DSPRemove(unit));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
    else
    {
        // With no manager to do it, the source unlinks itself from both lists.
        m_PlayNode.RemoveFromList();
        m_ScheduleNode.RemoveFromList();
    }
}

// Affects the main channel only; one-shots have PauseOneShots and UnpauseOneShots.
void AudioSource::Pause()
{
    m_Paused = true;
    if (m_Channel != 0)
        SoundKit::ChannelSetPaused(m_Channel, true);
}

// Without a channel, or with a handle the kit rejects, the answer is false whatever m_Paused says.
bool AudioSource::IsPlaying()
{
    if (m_Channel == 0)
        return false;
    bool playing = false, paused = false;
    const bool playingKnown = SoundKit::ChannelIsPlaying(m_Channel, &playing) == SoundKit::kSoundOK;
    if (SoundKit::ChannelGetPaused(m_Channel, &paused) != SoundKit::kSoundOK)
        return false;
    // Once Play has cleared the flag, the source counts as playing even while the kit still holds
    // its channel paused, as with the generator channel that PlayFirstFilter starts paused.
    if (!m_Paused)
        return true;
    return playingKnown && playing && !paused;
}

void AudioSource::PauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        SoundKit::ChannelSetPaused(oneShot->channel, true);
}

void AudioSource::UnpauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        SoundKit::ChannelSetPaused(oneShot->channel, false);
}

// Compares instance IDs, with 0 for null, so assigning the current clip again does not interrupt
// it. A different clip stops playback first, because the running channel belongs to the old one.
void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop();
    m_AudioClip = clip;
}

// The order matters: Stop detaches the filter units, then the units are cleaned up, and the groups
// they were attached to go last.
void AudioSource::Cleanup()
{
    Stop();
    CleanupFilterDSPs(GetGameObjectPtr(), true);
    ReleaseGroups();
}

// Leaves data untouched when there is no channel, so the caller should clear the buffer
// beforehand. GetSpectrumData behaves the same way.
void AudioSource::GetOutputData(float* data, int count, int channelOffset)
{
    if (m_Channel != 0)
        SoundKit::ChannelGetWaveData(m_Channel, data, count, channelOffset);
}

void AudioSource::GetSpectrumData(float* data, int count, int channelOffset, int windowType)
{
    if (m_Channel != 0)
        SoundKit::ChannelGetSpectrum(m_Channel, data, count, channelOffset, windowType);
}

// With a channel, 2500 ms reads as 2.5. Without one, the pending start is converted by the clip's
// rate, so sample 22050 at 44100 Hz gives 0.5; no clip or a zero rate gives 0.
float AudioSource::GetSecPosition()
{
    if (m_Channel != 0)
    {
        unsigned int ms = 0;
        SoundKit::ChannelGetPosition(m_Channel, &ms, SoundKit::kTimeUnitMilliseconds);
        return float(ms) / 1000.0f;
    }
    AudioClip* clip = m_AudioClip;
    return clip != nullptr && clip->GetFrequency() != 0 ? float(m_PendingStartSample) / float(clip->GetFrequency())
                                                        : 0.0f;
}

namespace
{
// Floats into unsigned positions: negative and NaN give 0, too large saturates.
unsigned int ToUnsignedPosition(double value)
{
    // Written as a negated comparison because NaN fails every ordered comparison and so lands here
    // too.
    if (!(value > 0.0))
        return 0;
    // Converting a double beyond the target's range is undefined in C++, so the limit is tested
    // before the cast.
    if (value >= 4294967295.0)
        return 4294967295u;
    return unsigned(value);
}
} // namespace

// Seeks a live channel in milliseconds, 1.5 becoming 1500. Otherwise it stores a sample for the
// next Play: 1.5 at 44100 Hz gives 66150, and no clip gives 0.
void AudioSource::SetSecPosition(float seconds)
{
    if (m_Channel != 0)
    {
        SoundKit::ChannelSetPosition(m_Channel, ToUnsignedPosition(double(seconds) * 1000.0),
                                     SoundKit::kTimeUnitMilliseconds);
        return;
    }
    AudioClip* clip = m_AudioClip;
    m_PendingStartSample = clip != nullptr ? ToUnsignedPosition(double(seconds) * clip->GetFrequency()) : 0;
}

unsigned int AudioSource::GetSamplePosition()
{
    if (m_Channel == 0)
        return m_PendingStartSample;
    unsigned int position = 0;
    SoundKit::ChannelGetPosition(m_Channel, &position, SoundKit::kTimeUnitPCM);
    return position;
}

// Without a channel the sample is remembered and applied by the next Play.
void AudioSource::SetSamplePosition(unsigned int samples)
{
    if (m_Channel != 0)
        SoundKit::ChannelSetPosition(m_Channel, samples, SoundKit::kTimeUnitPCM);
    else
        m_PendingStartSample = samples;
}

// Calls push for the main channel with a null one-shot, then for each one-shot with its record. It
// takes a plain function pointer, so the lambdas cannot capture and receive the source as an
// argument. With no channels it does nothing, which lets setters run at any time.
void AudioSource::PushToChannels(void (*push)(AudioSource&, SoundKit::Channel, const OneShot*))
{
    if (m_Channel != 0)
        push(*this, m_Channel, nullptr);
    for (OneShot* oneShot : m_OneShots)
        push(*this, oneShot->channel, oneShot);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = Clamp(volume, 0.0f, 1.0f);
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot* o) {
        // A one-shot's scale multiplies the source's volume: 0.5 with a scale of 0.4 gives 0.2.
        SoundKit::ChannelSetVolume(c, o != nullptr ? s.m_Volume * o->volumeScale : s.m_Volume);
    });
}

void AudioSource::SetPitch(float pitch)
{
    m_Pitch = pitch;
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot* o) {
        // Each one-shot uses its own clip's rate, which may differ from the source's: pitch 1.5 on
        // a 44100 Hz clip sets 66150. A generator channel without a clip keeps its frequency.
        AudioClip* clip = o != nullptr ? o->clip : static_cast<AudioClip*>(s.m_AudioClip);
        if (clip != nullptr)
            SoundKit::ChannelSetFrequency(c, s.m_Pitch * float(clip->GetFrequency()));
    });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::min(std::max(priority, 0), 255);
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) { SoundKit::ChannelSetPriority(c, s.m_Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = Clamp(level, 0.0f, 5.0f);
    PushToChannels(
        [](AudioSource& s, SoundKit::Channel c, const OneShot*) { SoundKit::ChannelSet3DDopplerLevel(c, s.m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance < 0.0f ? 0.0f : distance;
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) {
        SoundKit::ChannelSet3DMinMaxDistance(c, s.m_MinDistance, s.m_MaxDistance);
    });
    // The rolloff callback works from the published parameters, so a distance change has to be
    // published as well as sent to the channels.
    PublishRolloffParameters();
}

void AudioSource::SetMaxDistance(float distance)
{
    // The maximum never drops below the minimum: with a minimum of 20, a request for 10 stores 20.
    m_MaxDistance = distance < m_MinDistance ? m_MinDistance : distance;
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) {
        SoundKit::ChannelSet3DMinMaxDistance(c, s.m_MinDistance, s.m_MaxDistance);
    });
    PublishRolloffParameters();
}

void AudioSource::SetPan(float pan)
{
    m_Pan = Clamp(pan, -1.0f, 1.0f);
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) { SoundKit::ChannelSetPan(c, s.m_Pan); });
}

void AudioSource::SetLoop(bool loop)
{
    if (m_Channel != 0)
        SoundKit::ChannelSetMode(m_Channel, loop ? SoundKit::kModeLoopNormal : SoundKit::kModeLoopOff);
    // One-shots stay non-looping whatever the source's setting, so that they end and
    // UpdateChannels can collect them.
    for (OneShot* oneShot : m_OneShots)
        SoundKit::ChannelSetMode(oneShot->channel, SoundKit::kModeLoopOff);
    m_Loop = loop;
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) { SoundKit::ChannelSetMute(c, s.m_Mute); });
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    // Moves live channels between the dry and wet groups at once, since AssignChannelGroup reads
    // the flag just stored.
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) { s.AssignChannelGroup(c); });
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    SetupGroups();
    m_IgnoreListenerVolume = ignore;
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) { s.AssignChannelGroup(c); });
}

// Stored as a fraction of the circle, 90 degrees becoming 0.25, and replaces any distance curve.
// The kit receives it at the next UpdateChannel3D.
void AudioSource::SetSpread(float degrees)
{
    MakeConstantCurve(m_SpreadCustomCurve, Clamp(degrees, 0.0f, 360.0f) / 360.0f);
}

// Discards a distance curve in favour of one constant; UpdateChannel3D passes it on to the
// channels.
void AudioSource::SetPanLevel(float level)
{
    MakeConstantCurve(m_PanLevelCustomCurve, Clamp(level, 0.0f, 1.0f));
}

void AudioSource::SetRolloffMode(int mode)
{
    m_RolloffMode = mode;
    PublishRolloffParameters();
}

// Reads the first key only, so for a curve with several keys this is not the level at the current
// distance.
float AudioSource::GetPanLevel() const
{
    return m_PanLevelCustomCurve.GetKeyCount() > 0 ? m_PanLevelCustomCurve.GetKey(0).value : 0.0f;
}

float AudioSource::GetSpread() const
{
    return m_SpreadCustomCurve.GetKeyCount() > 0 ? m_SpreadCustomCurve.GetKey(0).value * 360.0f : 0.0f;
}

// Passes each stored value through its own setter, which clamps it again and sends it to the
// channels. Play and PlayOneShot use this to bring a new channel up to date.
void AudioSource::ApplyChannelProperties()
{
    const float cone = m_ConeOutsideVolume;
    m_ConeOutsideVolume = Clamp(cone, 0.0f, 1.0f);
    PushToChannels([](AudioSource& s, SoundKit::Channel c, const OneShot*) {
        SoundKit::ChannelSet3DConeSettings(c, s.m_ConeInsideAngle, s.m_ConeOutsideAngle, s.m_ConeOutsideVolume);
    });
    SetBypassEffects(m_BypassEffects);
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes before the maximum, because SetMaxDistance raises its value to the stored
    // minimum.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = m_AudioClip;
    // Only the main channel follows the source's clip here. A generator channel has no clip and
    // keeps the 3-D mode set by PlayFirstFilter.
    if (clip != nullptr && m_Channel != 0)
        SoundKit::ChannelSetMode(m_Channel, clip->Is3D() ? SoundKit::kMode3D : SoundKit::kMode2D);
}

// Works with FixedUpdate so that only one of the two moves the channels: mode 2 here, mode 1
// there. Mode 0 means undecided, and whichever runs first replaces it with the manager's answer
// for this game object.
void AudioSource::Update()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        UpdateChannels();
}

// Refreshes the 3-D state of live channels and discards finished ones. A disabled source or
// inactive object is skipped entirely, so its one-shots are not collected here either.
void AudioSource::UpdateChannels()
{
    if (!GetEnabled() || !IsGameObjectActive())
        return;
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* oneShot = m_OneShots[i];
        bool playing = true;
        // An error from the kit counts as finished, so a one-shot with a dead handle is removed
        // instead of lingering.
        if (SoundKit::ChannelIsPlaying(oneShot->channel, &playing) != SoundKit::kSoundOK)
            playing = false;
        if (playing && UpdateChannel3D(oneShot->channel, oneShot))
        {
            ++i;
            continue;
        }
        SoundKit::ChannelStop(oneShot->channel);
        delete oneShot;
        // The index stays put, because erasing moves the next one-shot into this slot.
        m_OneShots.erase(m_OneShots.begin() + long(i));
    }
    if (m_Channel != 0)
    {
        bool paused = false;
        const int result = SoundKit::ChannelGetPaused(m_Channel, &paused);
        // The kit has ended or reused the channel. Clearing the handle makes IsPlaying answer
        // false and lets the next Play start cleanly.
        if (result == SoundKit::kSoundErrInvalidHandle)
            m_Channel = 0;
        else if (!paused)
            UpdateChannel3D(m_Channel, nullptr);
    }
}

void AudioSource::AddToManager()
{
    // The global ::IsPlaying and the member IsPlaying are different tests: the first is not about
    // this source, the second keeps a source that is already sounding from being restarted.
    if (m_PlayOnAwake && ::IsPlaying() && !IsPlaying() && IsGameObjectActive() && GetEnabled())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

void AudioSource::Deactivate(int mode)
{
    // A level load's deactivation keeps the old level's sounds playing.
    if (mode == 1)
        return;
    Super::Deactivate(mode);
    // The next Play or PlayOneShot creates the groups again through SetupGroups.
    ReleaseGroups();
}

void AudioSource::PostLoad(int mode)
{
    const bool active = IsGameObjectActive();
    // Comes before ApplyChannelProperties, whose bypass step routes channels into these groups.
    if (active)
        SetupGroups();
    ApplyChannelProperties();
    // Seeds the position that UpdateChannel3D measures movement from, so the first update does not
    // see a jump from the origin.
    if (active && (mode & (1 | 4 | 8)) != 0)
        m_LastPosition = GetWorldPosition();
    PublishRolloffParameters();
    Super::PostLoad(mode);
}

// Brings loaded or edited values into the ranges the setters use, without sending anything to the
// kit.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = Clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = Clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::min(std::max(m_Priority, 0), 255);
    m_DopplerLevel = Clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : m_MinDistance;
    // With both distances at 0 the maximum becomes 0.000001, so dividing a distance by it in
    // UpdateChannel3D stays defined.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        // An empty rolloff curve gets a default that falls from 1 at time 0 to 0 at time 1.
        const Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        m_RolloffCustomCurve.SetKeys(keys, 2);
    }
    else if (m_RolloffCustomCurve.GetKeyCount() == 1)
    {
        Keyframe key = m_RolloffCustomCurve.GetKey(0);
        key.value = Clamp(key.value, 0.0f, 1.0f);
        m_RolloffCustomCurve.SetKeys(&key, 1);
    }
    RepairConstantCurve(m_PanLevelCustomCurve, 1.0f);
    RepairConstantCurve(m_SpreadCustomCurve, 0.0f);
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Priority = 128;
    m_Pan = 0.0f;
    m_MaxDistance = 500.0f;
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Loop = false;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_Mute = false;
    m_PlayOnAwake = true;
    m_RolloffMode = 0;
    m_BypassEffects = false;
    // The curves are emptied on purpose: CheckConsistency below refills them with the default
    // rolloff, a pan level of 1 and a spread of 0.
    m_RolloffCustomCurve.SetKeys(nullptr, 0);
    m_PanLevelCustomCurve.SetKeys(nullptr, 0);
    m_SpreadCustomCurve.SetKeys(nullptr, 0);
    CheckConsistency();
}

// Returns a reference to the stored function pointer, so code that knows rigid bodies can install
// its query by assignment. Until then it is null and bodies are treated as motionless.
RigidbodyVelocityQuery& GetRigidbodyVelocityQuery()
{
    static RigidbodyVelocityQuery query = nullptr;
    return query;
}

// Sends position, velocity and the distance-driven settings to one channel. False means the
// channel is 0 or its handle is invalid, and UpdateChannels then drops the one-shot; a missing
// listener still gives true.
bool AudioSource::UpdateChannel3D(SoundKit::Channel channel, OneShot*)
{
    bool playing = false;
    if (channel == 0 || SoundKit::ChannelIsPlaying(channel, &playing) == SoundKit::kSoundErrInvalidHandle)
        return false;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    Orrex::Component* body = gameObject != nullptr ? gameObject->QueryComponent(ClassID::Rigidbody) : nullptr;
    if (body != nullptr)
    {
        if (RigidbodyVelocityQuery query = GetRigidbodyVelocityQuery())
            velocity = query(*body);
    }
    else
    {
        const TimeManager* time = GetTimeManagerPtr();
        // Without a rigid body the velocity is the movement since m_LastPosition times the inverse
        // frame time: 0.5 units at 60 per second is 30. It is zero when there is no time manager.
        velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    }
    const Vector3f cone = NormalizeSafe(QuaternionToEuler(transform != nullptr ? transform->GetRotation()
                                                                               : Quaternionf::identity));
    const SoundKit::Vector coneVector{cone.x, cone.y, cone.z};
    SoundKit::ChannelSet3DConeOrientation(channel, &coneVector);
    const SoundKit::Vector p{position.x, position.y, position.z};
    const SoundKit::Vector v{velocity.x, velocity.y, velocity.z};
    SoundKit::ChannelSet3DAttributes(channel, &p, &v);

    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    // Pan level, spread and cutoff depend on the distance to the listener, so without one the
    // channel keeps its previous settings.
    if (listener != nullptr)
    {
        const float distance = Magnitude(position - listener->GetLastPosition());
        // Curve time is distance as a share of the maximum, 250 of 500 giving 0.5. It is held
        // between the first and last key, so distances beyond the curve use its end values.
        const auto clampedTime = [this, distance](const AnimationCurve& curve) {
            const std::pair<float, float> range = curve.GetTimeRange();
            const float t = distance / m_MaxDistance;
            return t < range.first ? range.first : (t > range.second ? range.second : t);
        };
        const float panLevel = m_PanLevelCustomCurve.GetKeyCount() == 1
                                   ? m_PanLevelCustomCurve.GetKey(0).value
                                   : m_PanLevelCustomCurve.Evaluate(clampedTime(m_PanLevelCustomCurve));
        SoundKit::ChannelSet3DPanLevel(channel, panLevel);
        if (static_cast<AudioClip*>(m_AudioClip) != nullptr)
        {
            const float spread = m_SpreadCustomCurve.GetKeyCount() == 1
                                     ? m_SpreadCustomCurve.GetKey(0).value
                                     : m_SpreadCustomCurve.Evaluate(clampedTime(m_SpreadCustomCurve));
            // The curve holds a fraction of the full circle, so 0.25 is sent as 90 degrees.
            SoundKit::ChannelSet3DSpread(channel, spread * 360.0f);
        }
        Orrex::Component* lowPassComponent =
            gameObject != nullptr ? gameObject->QueryComponent(ClassID::AudioLowPassFilter) : nullptr;
        AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(lowPassComponent);
        // A low-pass curve needs at least two keys to drive the cutoff; with fewer, the filter's
        // own frequency is left alone.
        if (lowPass != nullptr && lowPass->GetCustomLowpassLevelCurve().GetKeyCount() > 1)
        {
            AnimationCurve& level = lowPass->GetCustomLowpassLevelCurve();
            // Level 0 gives 22000, 0.5 gives 11005 and 1 gives 10, so a higher level muffles the
            // sound more.
            lowPass->SetCutoffFrequency(22000.0f - 21990.0f * level.Evaluate(clampedTime(level)));
        }
    }
    m_LastPosition = position;
    return true;
}
