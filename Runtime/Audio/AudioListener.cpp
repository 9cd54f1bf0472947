/*
 * Reports where the listening game object is and how it moves, and chains its filters into the
 * master group. AudioManager keeps enabled listeners in a list and calls both Update and
 * FixedUpdate on them; the velocity mode decides which of the two pushes. PushAttributes derives
 * velocity from m_LastPosition, so it should run once per step of the chosen kind.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilterChain.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

IMPLEMENT_CLASS(AudioListener)

namespace
{
// The new component may be a filter, so the chain is built again.
void OnDidAddComponent(Object* receiver, int, const MessagePayload&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_LastPosition(0.0f, 0.0f, 0.0f), m_VelocityUpdateMode(0), m_Node(this)
{
}

AudioListener::~AudioListener()
{
    // The node lives inside this object, so it must leave the manager's list before the memory
    // goes.
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    RegisterMessageCallback(ClassID::AudioListener, kOnDidAddComponent, &OnDidAddComponent, 0);
}

Vector3f AudioListener::GetWorldPosition() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void AudioListener::Update()
{
    // Resolved once and then kept: a Rigidbody added later changes nothing until the mode is set
    // back to 0.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 2)
        PushAttributes();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == 1)
        PushAttributes();
}

void AudioListener::PushAttributes()
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    // Distance times the inverse time step: 0.5 units in a 0.02 s step is 0.5 * 50 = 25 units per
    // second. Without a time manager the velocity is zero.
    const Vector3f velocity = (position - m_LastPosition) * inverseDelta;
    const Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    const Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateListener(position, velocity, up, forward);
    m_LastPosition = position;
}

void AudioListener::AddToManager()
{
    // Starts from the current place, so a move made while disabled does not show up as a burst of
    // speed at the first push.
    m_LastPosition = GetWorldPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(*this);
    else
        m_Node.RemoveFromList();
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    SoundKit::ChannelGroup* master = manager != nullptr ? manager->GetMasterChannelGroup() : nullptr;
    std::vector<SoundKit::DSP*> units;
    if (master == nullptr || !CollectFilterDSPs(GetGameObjectPtr(), units, true))
        return;
    for (SoundKit::DSP* unit : units)
    {
        // Taken out before it is added, so a repeated ApplyFilters does not chain the same unit
        // twice. A failed removal is logged and the unit is still added.
        const int result = SoundKit::DSPRemove(unit);
        if (result != SoundKit::kSoundOK)
            LogMessageString(SoundKit::SoundResultText(result), 0, "Runtime/Audio/AudioListener", 0, kErrorMode);
        SoundKit::GroupAddDSP(master, unit);
    }
}

void AudioListener::Cleanup()
{
    // Script filter units stay alive here; AudioManager::CloseKitSystem cleans those up itself.
    CleanupFilterDSPs(GetGameObjectPtr(), false);
}
