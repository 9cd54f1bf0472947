/*
 * Keeps one kit 3-D reverb in step with a game object and a set of reverb values. Fields set by
 * scripts are clamped by VerifyValues, GetReverbProperties picks either a preset row or those
 * fields, and ApplyReverbProperties sends the result to the kit along with position and distances.
 * AddToManager creates or reactivates the kit reverb, RemoveFromManager only deactivates it, and
 * Cleanup releases it. While no kit reverb exists ApplyReverbProperties returns early, so values
 * set meanwhile wait in the fields until Init sends them.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

IMPLEMENT_CLASS(AudioReverbZone)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

namespace
{
const char* const kAudioReverbZoneFile = "Runtime/Audio/AudioReverbZone";

// Needs lo <= hi. For ClampInt(500, -10000, 0) the larger of 500 and -10000 is 500, and the
// smaller of 500 and 0 gives 0.
int ClampInt(int value, int lo, int hi)
{
    return std::min(std::max(value, lo), hi);
}
} // namespace

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_MinDistance(10.0f)
    , m_MaxDistance(15.0f)
    , m_ReverbPreset(1)
    , m_Room(0)
    , m_RoomHF(0)
    , m_DecayTime(0.0f)
    , m_DecayHFRatio(0.0f)
    , m_Reflections(0)
    , m_ReflectionsDelay(0.0f)
    , m_Reverb(0)
    , m_ReverbDelay(0.0f)
    , m_HFReference(0.0f)
    , m_RoomRolloffFactor(0.0f)
    , m_Diffusion(0.0f)
    , m_Density(0.0f)
    , m_LFReference(0.0f)
    , m_RoomLF(0)
    , m_Reverb3D(nullptr)
    , m_Node(this)
{
    // Replaces the zeros above with row 1 of the preset table, the preset chosen in the
    // initializers.
    ApplyPreset();
}

AudioReverbZone::~AudioReverbZone()
{
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(*this);
    // Covers the case without a manager, so that no list keeps a link to a destroyed zone.
    m_Node.RemoveFromList();
}

// For 0..26 the table row wins outright and the fields are ignored. Under preset 5, SetDecayTime
// still stores its value, but the kit goes on receiving row 5.
SoundKit::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    if (const SoundKit::ReverbProperties* row = GetAudioReverbPreset(preset))
        return *row;
    // Starting from row 0 gives defined contents to record members that have no field in the zone.
    SoundKit::ReverbProperties own = *GetAudioReverbPreset(0);
    own.room = m_Room;
    own.roomHF = m_RoomHF;
    own.roomLF = m_RoomLF;
    own.decayTime = m_DecayTime;
    own.decayHFRatio = m_DecayHFRatio;
    own.reflections = m_Reflections;
    own.reflectionsDelay = m_ReflectionsDelay;
    own.reverb = m_Reverb;
    own.reverbDelay = m_ReverbDelay;
    own.hfReference = m_HFReference;
    own.lfReference = m_LFReference;
    own.diffusion = m_Diffusion;
    own.density = m_Density;
    return own;
}

// With a preset outside 0..26 the record is built from the fields themselves, so copying it back
// changes nothing except m_RoomRolloffFactor, which becomes 0 either way.
void AudioReverbZone::ApplyPreset()
{
    const SoundKit::ReverbProperties p = GetReverbProperties(m_ReverbPreset);
    m_Room = p.room;
    m_RoomHF = p.roomHF;
    m_RoomLF = p.roomLF;
    m_DecayTime = p.decayTime;
    m_DecayHFRatio = p.decayHFRatio;
    m_Reflections = p.reflections;
    m_ReflectionsDelay = p.reflectionsDelay;
    m_Reverb = p.reverb;
    m_ReverbDelay = p.reverbDelay;
    m_HFReference = p.hfReference;
    m_LFReference = p.lfReference;
    m_Diffusion = p.diffusion;
    m_Density = p.density;
    m_RoomRolloffFactor = 0.0f;
}

// The minimum is settled first because the maximum is compared with it: 20 and 15 become 20 and
// 20, and -5 and -1 become 0 and 0.
void AudioReverbZone::VerifyValues()
{
    if (m_MinDistance < 0.0f)
        m_MinDistance = 0.0f;
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance;
    m_Room = ClampInt(m_Room, -10000, 0);
    m_RoomHF = ClampInt(m_RoomHF, -10000, 0);
    m_DecayTime = Clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = Clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = ClampInt(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = Clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = ClampInt(m_Reverb, -10000, 2000);
    m_ReverbDelay = Clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = Clamp(m_HFReference, 1000.0f, 20000.0f);
    m_RoomRolloffFactor = Clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = Clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = Clamp(m_Density, 0.0f, 100.0f);
    m_LFReference = Clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomLF = ClampInt(m_RoomLF, -10000, 0);
}

void AudioReverbZone::PushAttributes()
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const SoundKit::Vector p{position.x, position.y, position.z};
    SoundKit::Reverb3DSet3DAttributes(m_Reverb3D, &p, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::ApplyReverbProperties()
{
    if (m_Reverb3D == nullptr)
        return;
    PushAttributes();
    const SoundKit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    SoundKit::Reverb3DSetProperties(m_Reverb3D, &properties);
}

void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    SoundKit::System* system = manager != nullptr ? manager->GetSoundSystem() : nullptr;
    // A reverb left over from an earlier activation is reused.
    if (m_Reverb3D == nullptr)
    {
        const int result = system != nullptr ? system->CreateReverb(&m_Reverb3D) : SoundKit::kSoundErrNotInitialized;
        if (result != SoundKit::kSoundOK)
        {
            // Null is how ApplyReverbProperties and Cleanup recognise that there is no kit reverb,
            // so a failed creation must leave it that way.
            m_Reverb3D = nullptr;
            LogMessageString(SoundKit::SoundResultText(result), 0, kAudioReverbZoneFile, 0, kErrorMode);
        }
    }
    SoundKit::Reverb3DSetActive(m_Reverb3D, true);
    ApplyReverbProperties();
}

void AudioReverbZone::Update()
{
    PushAttributes();
}

void AudioReverbZone::Cleanup()
{
    if (m_Reverb3D == nullptr)
        return;
    SoundKit::Reverb3DRelease(m_Reverb3D);
    // Makes a second call harmless, as when the destructor runs after the sound system has closed.
    m_Reverb3D = nullptr;
}

void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(*this);
}

void AudioReverbZone::RemoveFromManager()
{
    // The kit reverb is kept, so enabling the zone again only has to reactivate it in Init.
    if (m_Reverb3D != nullptr)
        SoundKit::Reverb3DSetActive(m_Reverb3D, false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(*this);
    else
        m_Node.RemoveFromList();
}

void AudioReverbZone::SetMinDistance(float distance)
{
    StoreAndApply(m_MinDistance, distance);
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    StoreAndApply(m_MaxDistance, distance);
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    // Setting the same number again must not copy the row over fields that were changed since.
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    ApplyPreset();
}

void AudioReverbZone::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Loaded values survive only for a preset outside 0..26; otherwise the table row overwrites
    // them.
    ApplyPreset();
    ApplyReverbProperties();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    VerifyValues();
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    // Derives the remaining fields from row 1, which is why they are not reset one by one.
    ApplyPreset();
}
