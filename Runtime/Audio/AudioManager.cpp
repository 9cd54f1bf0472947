/*
 * Owns the kit's sound system and drives the audio objects that register with it. PostLoad creates
 * and configures the system; Update and FixedUpdate, called through the frame hooks, walk the
 * lists of listeners, sources and reverb zones. The lists link nodes that live inside those
 * objects, so an object must unlink itself before it dies. Changes to speaker mode, sample rate or
 * buffer size close the kit and open it again, which releases the kit objects and has clips,
 * filters, sources, listeners and zones set up theirs anew.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Mono/DomainReloadListeners.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS_WITH_CALLBACKS(AudioManager, &AudioManager::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

namespace
{
const char* const kAudioManagerFile = "Runtime/Audio/AudioManager";

// These three functions are installed as plain function pointers by InitializeClass. They look the
// manager up at each call, so a call without a manager does nothing.
void RunAudioFixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void RunAudioUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

void SetAudioPaused(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

template<class T>
void ForEachLive(int classID, void (*run)(T&))
{
    // The pointers are gathered before the first call, so the walk does not depend on what run
    // does to the engine's own object table.
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, &objects, true);
    for (Object* object : objects)
        run(*static_cast<T*>(object));
}
// Around a reload of the scripting domain: the arrays the kit's callbacks
// hand to scripts and the script-made clips' methods belong to the old
// domain. Callbacks see no domain in between and pass their blocks through.
void ReleaseScriptObjects(void* buffers)
{
    AudioScriptBufferManager& scriptBuffers = *static_cast<AudioScriptBufferManager*>(buffers);
    {
        // Held while the clips drop their methods, so a reader that takes the same lock cannot
        // meet a half-finished pass. It is let go before the buffers themselves are released.
        MutexAutoLock lock(scriptBuffers.GetPCMReadLock());
        ForEachLive<AudioClip>(ClassID::AudioClip, [](AudioClip& clip) { clip.ForgetPCMCallbackMethods(); });
    }
    scriptBuffers.ReleaseForDomainReload();
}

void RemakeScriptObjects(void* buffers)
{
    static_cast<AudioScriptBufferManager*>(buffers)->RemakeAfterDomainReload();
}
} // namespace

AudioOutputOptions& GetAudioOutputOptions()
{
    // One shared set of options, built at first use. InitOutputDevice reads it at each start of
    // the kit, so a changed file name takes effect at the next one.
    static AudioOutputOptions options;
    return options;
}

namespace
{
bool g_AudioOutputFileFailed = false;

// Once per failure: the kit keeps reporting it until its next Init.
void CheckOutputFile(SoundKit::System& system)
{
    std::string reason;
    if (g_AudioOutputFileFailed || system.GetOutputFileResult(&reason) == SoundKit::kSoundOK)
        return;
    // Set before logging, so later checks return early and the message is not repeated.
    g_AudioOutputFileFailed = true;
    LogMessageString("Could not write the mix to '" + GetAudioOutputOptions().wavFile + "': " + reason, 0,
                     kAudioManagerFile, 0, kErrorMode);
}
} // namespace

bool AudioOutputFileFailed()
{
    return g_AudioOutputFileFailed;
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Volume(1.0f)
    , m_RolloffScale(1.0f)
    , m_SpeedOfSound(347.0f)
    , m_DopplerFactor(1.0f)
    , m_SpeakerMode(2)
    , m_DSPBufferSize(0)
    , m_ListenerVolume(1.0f)
    , m_IsPaused(false)
    , m_System(nullptr)
    , m_MasterGroup(nullptr)
    , m_IgnoreVolumeGroup(nullptr)
    , m_ActiveSpeakerMode(2)
    , m_DriverSpeakerMode(2)
    , m_ScriptBuffers(nullptr)
{
}

AudioManager::~AudioManager()
{
    // The kit's objects are cleaned up while the system still exists; the system itself is
    // released after that.
    CloseSoundSystem();
    if (m_System != nullptr)
        m_System->Release();
    m_System = nullptr;
    m_Sources.clear();
    m_PausedSources.clear();
    m_ScheduledSources.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
}

void AudioManager::InitializeClass()
{
    // Hooks the manager into the frame loop and the pause service, then lets the listener, source
    // and script filter classes register their own callbacks.
    GetFrameSubsystems().audioFixedUpdate = &RunAudioFixedUpdate;
    GetFrameSubsystems().audioUpdate = &RunAudioUpdate;
    GetEngineServices().setAudioPaused = &SetAudioPaused;
    AudioListener::InitializeClass();
    AudioSource::InitializeClass();
    AudioCustomFilter::InstallScriptHooks();
}

AudioManager& GetAudioManager()
{
    return *static_cast<AudioManager*>(GetManagerFromTable(kAudioManagerIndex));
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromTable(kAudioManagerIndex));
}

// The prefix is joined directly to the kit's text, so it has to bring its own separator. The flag
// turns the error into a warning, for failures after which the start goes on.
void AudioManager::ReportKitFailure(const char* prefix, int result, bool warning)
{
    const std::string message = std::string(prefix) + SoundKit::SoundResultText(result);
    LogMessageString(message, 0, kAudioManagerFile, 0, warning ? kWarningMode : kErrorMode);
}

bool AudioManager::InitOutputDevice()
{
    // First: a mix that goes to a file reports no playback device.
    const AudioOutputOptions& options = GetAudioOutputOptions();
    m_System->SetOutputFile(options.wavFile.c_str());
    m_System->SetSteppedClock(options.stepped);
    m_System->SetRecordFile(options.microphoneFile.c_str());
    int count = 0;
    int result = m_System->GetNumDrivers(&count);
    if (result != SoundKit::kSoundOK)
    {
        ReportKitFailure("FMOD failed to getting number of drivers fails ... ", result);
        return false;
    }
    // Without a playback device the kit runs on its silent output, so the rest of the engine still
    // finds a working sound system.
    if (count == 0)
    {
        result = m_System->SetOutput(SoundKit::kOutputNoSound);
        if (result != SoundKit::kSoundOK)
        {
            ReportKitFailure("FMOD failed to initialize nosound device... ", result);
            return false;
        }
    }
    int driver = 0;
    m_System->GetDriver(&driver);
    result = m_System->GetDriverCaps(driver, nullptr, nullptr, nullptr, &m_DriverSpeakerMode);
    if (result != SoundKit::kSoundOK)
    {
        ReportKitFailure("FMOD failed to get driver capabilities ... ", result);
        return false;
    }
    // The lower of the requested and the driver's mode is configured: 5 requested on a driver that
    // reports 2 gives 2. A requested 7 is passed on as it is.
    m_ActiveSpeakerMode = m_SpeakerMode;
    if (m_DriverSpeakerMode < m_ActiveSpeakerMode && m_ActiveSpeakerMode != 7)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;
    result = m_System->SetSpeakerMode(m_ActiveSpeakerMode);
    // A refused speaker mode is only a warning; the start goes on.
    if (result != SoundKit::kSoundOK)
        ReportKitFailure("FMOD failed to set speaker mode ... ", result, true);

    // The platform's audio-session record: here it only travels to the kit.
    const PlayerSettings* settings = GetManagerPtrFromTable(kPlayerSettingsIndex) != nullptr
                                         ? &GetPlayerSettings()
                                         : nullptr;
    const bool overrideMusic = settings != nullptr && settings->overrideIPodMusic;
    unsigned char startup[8] = {0};
    // The first four bytes hold the category in native byte order, and byte 5 is the opposite of
    // the override flag. With the override they are 2 and 0, without it 1 and 1; the other bytes
    // stay 0.
    const uint32_t category = overrideMusic ? 2 : 1;
    std::memcpy(startup, &category, 4);
    startup[4] = 0;
    startup[5] = overrideMusic ? 0 : 1;

    // Zero leaves the kit's own buffer size alone. Like the output and speaker settings above, a
    // size has to be handed over before Init.
    if (m_DSPBufferSize != 0)
    {
        result = m_System->SetDSPBufferSize(unsigned(m_DSPBufferSize), 4);
        if (result != SoundKit::kSoundOK)
        {
            ReportKitFailure("FMOD failed to set DSP Buffer size ... ", result);
            return false;
        }
    }
    result = m_System->Init(100, 0, startup);
    if (result != SoundKit::kSoundOK)
    {
        ReportKitFailure("FMOD failed to initialize ... ", result);
        return false;
    }
    // The first look at the output file, straight after Init; CloseKitSystem looks again at the
    // end.
    CheckOutputFile(*m_System);
    return true;
}

// Stops and returns false at the first step that fails, after reporting it. The system object is
// created once and kept through a close, so a reload configures the same object again and settings
// made on it in between, such as the sample rate, can carry over.
bool AudioManager::InitSoundSystem()
{
    int result;
    if (m_System == nullptr)
    {
        result = SoundKit::CreateSystem(&m_System);
        if (result != SoundKit::kSoundOK)
        {
            m_System = nullptr;
            ReportKitFailure("FMOD failed to initialize ... ", result);
            return false;
        }
    }
    if (!InitOutputDevice())
        return false;
    result = m_System->SetStreamBufferSize(64000, SoundKit::kTimeUnitRawBytes);
    if (result != SoundKit::kSoundOK)
    {
        ReportKitFailure("FMOD failed to initialize ... ", result);
        return false;
    }
    result = m_System->SetCallback(&AudioManager::SystemCallback);
    if (result != SoundKit::kSoundOK)
    {
        ReportKitFailure("FMOD failed to setup system callbacks ... ", result);
        return false;
    }
    result = m_System->Set3DRolloffCallback(&AudioSource::RolloffCallback);
    if (result != SoundKit::kSoundOK)
    {
        ReportKitFailure("FMOD failed to setup channel callbacks ... ", result);
        return false;
    }
    result = m_System->GetMasterChannelGroup(&m_MasterGroup);
    if (result != SoundKit::kSoundOK)
    {
        // Cleared on failure, since SetVolume and CloseKitSystem take a non-null group as one they
        // can use.
        m_MasterGroup = nullptr;
        ReportKitFailure("FMOD failed to setup channel groups ... ", result);
        return false;
    }
    result = m_System->CreateChannelGroup(nullptr, &m_IgnoreVolumeGroup);
    if (result != SoundKit::kSoundOK)
    {
        m_IgnoreVolumeGroup = nullptr;
        ReportKitFailure("FMOD failed to setup channel groups ... ", result);
        return false;
    }
    // This group has a volume of its own, which SetVolume does not touch: that method changes the
    // master group.
    SoundKit::GroupSetVolume(m_IgnoreVolumeGroup, 1.0f);
    // The requested mode, even when the driver's lower one was configured.
    m_ActiveSpeakerMode = m_SpeakerMode;

    unsigned int bufferLength = 0;
    int bufferCount = 0;
    m_System->GetDSPBufferSize(&bufferLength, &bufferCount);
    int outputChannels = 0, maxInputChannels = 0;
    m_System->GetSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    // The size covers the larger of the two channel counts: 1024 samples with 2 output and 6 input
    // channels give 1024 * 6 = 6144.
    m_ScriptBuffers = ORREX_NEW(AudioScriptBufferManager, kMemAudio)(
        4096, int(bufferLength) * std::max(outputChannels, maxInputChannels));
    // The buffer manager is handed over as the listener's data, and CloseSoundSystem uses the same
    // pointer to remove the listener.
    AddDomainReloadListener(DomainReloadListener{&ReleaseScriptObjects, &RemakeScriptObjects, m_ScriptBuffers});
    return true;
}

// Closes the kit but keeps m_System, so that the owner can change its settings and start it again.
// It can run twice in a row: SetOutputSampleRate and SetDSPBufferSize close first, and
// ReloadSoundSystem closes once more.
void AudioManager::CloseSoundSystem()
{
    if (m_System != nullptr)
        CloseKitSystem();
    // After the kit closed, so no callback still holds an array.
    RemoveDomainReloadListener(m_ScriptBuffers);
    // The reload listener had to go first: a domain reload after this would hand
    // ReleaseScriptObjects a deleted object.
    ORREX_DELETE(m_ScriptBuffers, kMemAudio);
    m_ScriptBuffers = nullptr;
}

void AudioManager::CloseKitSystem()
{
    // The order goes from users to what they use: sources, listeners and zones, then filter units
    // and groups, then clips, and the system last. The cleanups call into the kit, so they have to
    // come before Close.
    ForEachLive<AudioSource>(ClassID::AudioSource, [](AudioSource& source) { source.Cleanup(); });
    ForEachLive<AudioListener>(ClassID::AudioListener, [](AudioListener& listener) { listener.Cleanup(); });
    ForEachLive<AudioReverbZone>(ClassID::AudioReverbZone, [](AudioReverbZone& zone) { zone.Cleanup(); });
    // The kit frees every unit at its close: a filter beside neither a source
    // nor a listener must not keep a dangling one.
    ForEachLive<AudioFilter>(ClassID::AudioFilter, [](AudioFilter& filter) { filter.Cleanup(); });
    // Script filters are held by their behaviours and are not AudioFilter components, so they need
    // a pass of their own.
    ForEachLive<MonoBehaviour>(ClassID::MonoBehaviour, [](MonoBehaviour& behaviour) {
        if (AudioCustomFilter* filter = behaviour.GetAudioCustomFilter())
            filter->Cleanup();
    });
    if (m_IgnoreVolumeGroup != nullptr)
        SoundKit::GroupRelease(m_IgnoreVolumeGroup);
    if (m_MasterGroup != nullptr)
        SoundKit::GroupRelease(m_MasterGroup);
    // Cleared so that a second close skips both releases.
    m_IgnoreVolumeGroup = nullptr;
    m_MasterGroup = nullptr;
    ForEachLive<AudioClip>(ClassID::AudioClip, [](AudioClip& clip) { clip.Cleanup(); });
    m_System->Close();
    // Looks once more, because a write that fails during the mix or the close comes after the
    // check made at Init.
    CheckOutputFile(*m_System);
}

// Closes the kit, starts it again and rebuilds what hung on it. Clips come back before the sources
// that play them, and script filter units exist before sources and listeners are set up. Built-in
// filter units get no pass here; ApplyFilters makes those beside a listener through
// GetOrCreateDSP.
void AudioManager::ReloadSoundSystem()
{
    CloseSoundSystem();
    InitSoundSystem();
    ForEachLive<AudioClip>(ClassID::AudioClip, [](AudioClip& clip) { clip.Reload(); });
    ForEachLive<MonoBehaviour>(ClassID::MonoBehaviour, [](MonoBehaviour& behaviour) {
        // A unit made anew has to take over the enabled state of its behaviour, or a disabled
        // script's filter would run.
        if (SoundKit::DSP* unit = GetAudioCustomFilterDSP(behaviour))
            SoundKit::DSPSetBypass(unit, !behaviour.GetEnabled());
    });
    ForEachLive<AudioSource>(ClassID::AudioSource, [](AudioSource& source) { source.PostLoad(0); });
    for (ListNode<AudioListener>* node = &m_Listeners.front(), *next; node != &*m_Listeners.end(); node = next)
    {
        // Read before the call, so the walk goes on even if the call unlinks this node. The loops
        // of this form compare node addresses and count on front() of an empty list being the end
        // node.
        next = node->GetNext();
        node->GetData()->ApplyFilters();
    }
    for (ListNode<AudioReverbZone>* node = &m_ReverbZones.front(), *next; node != &*m_ReverbZones.end(); node = next)
    {
        next = node->GetNext();
        node->GetData()->Init();
    }
}

void AudioManager::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // The first load creates the system and starts unpaused; later loads reuse it and keep the
    // pause state.
    if (m_System == nullptr)
    {
        InitSoundSystem();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    // InitSoundSystem ends by storing the requested mode as the active one. If the driver's lower
    // mode stayed there, the two would differ at each load and the kit would restart every time.
    if (m_ActiveSpeakerMode != m_SpeakerMode)
    {
        ReloadSoundSystem();
        if (m_System == nullptr)
            return;
    }
    // Loading returns the listener volume to the serialized one and so drops a value given to
    // SetVolume.
    m_ListenerVolume = m_Volume;
    SoundKit::ChannelGroup* master = nullptr;
    if (m_System->GetMasterChannelGroup(&master) == SoundKit::kSoundOK && master != nullptr)
        SoundKit::GroupSetVolume(master, m_ListenerVolume);
    m_System->Set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Runs one audio frame in a fixed order: scheduled starts, listeners, sources, zones, then the
// kit. Without a system it does nothing.
void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    // Comes first, so a source that starts now is already in m_Sources and gets its Update in this
    // same frame.
    ProcessScheduledSources();
    for (ListNode<AudioListener>* node = &m_Listeners.front(), *next; node != &*m_Listeners.end(); node = next)
    {
        next = node->GetNext();
        AudioListener* listener = node->GetData();
        listener->Update();
    }
    for (ListNode<AudioSource>* node = &m_Sources.front(), *next; node != &*m_Sources.end(); node = next)
    {
        next = node->GetNext();
        AudioSource* source = node->GetData();
        source->Update();
    }
    for (ListNode<AudioReverbZone>* node = &m_ReverbZones.front(), *next; node != &*m_ReverbZones.end(); node = next)
    {
        next = node->GetNext();
        node->GetData()->Update();
    }
    if (GetAudioOutputOptions().stepped)
    {
        const TimeManager* time = GetTimeManagerPtr();
        // In stepped mode the kit's clock moves by the game's frame time, so the mix follows game
        // time; without a time manager it stands still.
        m_System->AdvanceSteppedClock(time != nullptr ? time->GetDeltaTime() : 0.0);
    }
    // Last, so the kit works with the positions and settings of this frame.
    m_System->Update();
}

// Calls listeners and sources only; zones and the kit itself wait for Update. A listener gets both
// calls, and its velocity mode picks the one that pushes.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    for (ListNode<AudioListener>* node = &m_Listeners.front(), *next; node != &*m_Listeners.end(); node = next)
    {
        next = node->GetNext();
        AudioListener* listener = node->GetData();
        listener->FixedUpdate();
    }
    for (ListNode<AudioSource>* node = &m_Sources.front(), *next; node != &*m_Sources.end(); node = next)
    {
        next = node->GetNext();
        AudioSource* source = node->GetData();
        source->FixedUpdate();
    }
}

void AudioManager::ProcessScheduledSources()
{
    // Locked from reading the clock to the last start, so the mixer cannot move on in between:
    // sources scheduled with equal delays start on the same sample.
    m_System->LockDSP();
    unsigned int high = 0, low = 0;
    m_System->GetDSPClock(&high, &low);
    const uint64_t clock = (uint64_t(high) << 32) | low;
    for (ListNode<AudioSource>* node = &m_ScheduledSources.front(), *next; node != &*m_ScheduledSources.end(); node = next)
    {
        next = node->GetNext();
        AudioSource* source = node->GetData();
        const uint64_t delay = source->GetScheduledDelay();
        SoundKit::Channel channel = source->GetMainChannel();
        if (delay != 0)
        {
            // The sum is made in 64 bits and then split, so a carry reaches the high half: clock
            // 0xFFFFFF00 plus delay 0x200 is 0x100000100, passed as high 1 and low 0x100. A delay
            // of zero sets no start time.
            const uint64_t start = clock + delay;
            SoundKit::ChannelSetDelay(channel, 1, unsigned(start >> 32), unsigned(start & 0xFFFFFFFFu));
        }
        // The source's own paused flag decides, so one that was paused while waiting does not
        // start to sound here.
        SoundKit::ChannelSetPaused(channel, source->GetPausedFlag());
        // Uses the play node, not the schedule node being walked, so the source is in both lists
        // until the loop below empties the schedule.
        m_Sources.push_back(source->GetPlayNode());
    }
    m_System->UnlockDSP();
    while (!m_ScheduledSources.empty())
        m_ScheduledSources.front().RemoveFromList();
}

void AudioManager::AddAudioSource(AudioSource& source)
{
    m_Sources.push_back(source.GetPlayNode());
}

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    // Takes the source out of whichever list holds it. The play node serves m_Sources as well as
    // m_PausedSources, so one removal covers both.
    source.GetPlayNode().RemoveFromList();
    source.GetScheduleNode().RemoveFromList();
}

void AudioManager::ScheduleSource(AudioSource& source, uint32_t delayLow, uint32_t delayHigh)
{
    // Out of the play list while it waits, so Update skips the source until
    // ProcessScheduledSources puts it back. The delay counts from the DSP clock read there, not
    // from this call. Note the order of the halves: low first, then high.
    source.GetPlayNode().RemoveFromList();
    source.SetScheduledDelay((uint64_t(delayHigh) << 32) | delayLow);
    m_ScheduledSources.push_back(source.GetScheduleNode());
}

void AudioManager::AddAudioListener(AudioListener& listener)
{
    m_Listeners.push_back(listener.GetListenerNode());
}

void AudioManager::RemoveAudioListener(AudioListener& listener)
{
    listener.GetListenerNode().RemoveFromList();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone& zone)
{
    m_ReverbZones.push_back(zone.GetZoneNode());
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone& zone)
{
    zone.GetZoneNode().RemoveFromList();
}

AudioListener* AudioManager::GetAudioListener()
{
    // With several listeners the one added last is returned.
    return m_Listeners.empty() ? nullptr : m_Listeners.back().GetData();
}

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                  const Vector3f& forward)
{
    if (m_System == nullptr)
        return;
    const SoundKit::Vector p{position.x, position.y, position.z};
    const SoundKit::Vector v{velocity.x, velocity.y, velocity.z};
    const SoundKit::Vector f{forward.x, forward.y, forward.z};
    const SoundKit::Vector u{up.x, up.y, up.z};
    // The kit takes forward before up, the reverse of this method's parameters. Listeners share
    // index 0, so when several push, the last one wins.
    m_System->Set3DListenerAttributes(0, &p, &v, &f, &u);
}

// Picks the step in which the object is expected to move: 1, the fixed step, when it or an
// ancestor has a Rigidbody, else 2, the frame. Velocity measured in the other step would jump
// between zero and too much.
int AudioManager::GetAutomaticUpdateMode(Orrex::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return 2;
    if (gameObject->QueryComponent(ClassID::Rigidbody) != nullptr)
        return 1;
    Transform* transform = gameObject->GetTransformComponent();
    // A child moves with the body above it, so the whole parent chain is searched up to the root.
    for (Transform* up = transform != nullptr ? transform->GetParent() : nullptr; up != nullptr; up = up->GetParent())
    {
        Orrex::GameObject* owner = up->GetGameObjectPtr();
        if (owner != nullptr && owner->QueryComponent(ClassID::Rigidbody) != nullptr)
            return 1;
    }
    return 2;
}

void AudioManager::SetVolume(float volume)
{
    if (m_System == nullptr)
        return;
    if (m_MasterGroup != nullptr)
        SoundKit::GroupSetVolume(m_MasterGroup, volume);
    // Changes the running volume only; the serialized m_Volume stays and returns at the next
    // PostLoad. Without a system the call is dropped.
    m_ListenerVolume = volume;
}

void AudioManager::SetPause(bool pause)
{
    m_IsPaused = pause;
    if (pause)
    {
        for (ListNode<AudioSource>* node = &m_Sources.front(), *next; node != &*m_Sources.end(); node = next)
        {
            next = node->GetNext();
            AudioSource* source = node->GetData();
            // Only sources that play now are moved to m_PausedSources, so resuming does not start
            // one that was already silent. One-shots are paused for the others too.
            if (source->IsPlaying())
            {
                source->Pause();
                // The same play node goes into the other list, which is why next was read
                // beforehand.
                m_PausedSources.push_back(source->GetPlayNode());
            }
            source->PauseOneShots();
        }
    }
    else
    {
        for (ListNode<AudioSource>* node = &m_PausedSources.front(), *next; node != &*m_PausedSources.end(); node = next)
        {
            next = node->GetNext();
            AudioSource* source = node->GetData();
            // Play may relink the node, so next is read first here as well.
            source->Play(0);
        }
        // Runs after the replay loop, so a source that Play has returned to m_Sources gets its
        // one-shots back too.
        for (ListNode<AudioSource>* node = &m_Sources.front(), *next; node != &*m_Sources.end(); node = next)
        {
            next = node->GetNext();
            AudioSource* source = node->GetData();
            source->UnpauseOneShots();
        }
    }
}

void AudioManager::SetSpeakerMode(int mode)
{
    m_SpeakerMode = mode;
    // The active mode equals the last one requested after a full start, so asking for the same
    // mode again does not interrupt the sound.
    if (mode != m_ActiveSpeakerMode)
        ReloadSoundSystem();
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    if (m_System != nullptr)
        m_System->GetSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

void AudioManager::SetOutputSampleRate(int rate)
{
    // An unchanged rate returns early, because a change cuts all sound: the kit closes and opens
    // again.
    if (m_System == nullptr || rate == GetOutputSampleRate())
        return;
    // The format is set while the kit is closed, and the Init inside the reload then picks it up.
    CloseSoundSystem();
    // 16-bit PCM, the kit's own output channels, 6 inputs, linear resampling.
    if (m_System->SetSoftwareFormat(rate, SoundKit::kFormatPCM16, 0, 6, 1) != SoundKit::kSoundOK)
        ErrorString(FormatString("%dHz is an invalid output samplerate for this platform", rate));
    // Runs after a refused rate as well; without it the sound system would stay closed.
    ReloadSoundSystem();
}

void AudioManager::SetDSPBufferSize(int length, int count)
{
    if (m_System == nullptr)
        return;
    // The same sequence as for the sample rate: close, set, reload, with the reload also following
    // a refusal.
    CloseSoundSystem();
    // A negative length is refused as the kit refuses a size, not passed on
    // as a huge unsigned one.
    if (length < 0 || m_System->SetDSPBufferSize(unsigned(length), count) != SoundKit::kSoundOK)
        ErrorString(FormatString("DSP ringbuffer of %d samples (x %d) is invalid for this platform", length, count));
    ReloadSoundSystem();
}

bool AudioManager::GetDSPBufferSize(int& length, int& count) const
{
    if (m_System == nullptr)
        return false;
    // Read into locals first, so the caller's length and count stay untouched when the kit fails.
    unsigned int kitLength = 0;
    int kitCount = 0;
    const int result = m_System->GetDSPBufferSize(&kitLength, &kitCount);
    if (result != SoundKit::kSoundOK)
    {
        ErrorString(SoundKit::SoundResultText(result));
        return false;
    }
    length = int(kitLength);
    count = kitCount;
    return true;
}
