/*
 * Keeps a component's place in the update lists in step with its enabled flag and its game
 * object's active state. Loading, deactivation and SetEnabled all end in UpdateEnabledState, which
 * calls AddToManager or RemoveFromManager only when membership changes. Those two and the pass
 * hooks are empty here, so a concrete class overrides what it needs.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Behaviour, &Behaviour::InitializeClass, &Behaviour::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Enabled(1)
    , m_IsAdded(0)
{
}

Behaviour::~Behaviour()
{
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::PostLoad(int mode)
{
    Super::PostLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Passes false without asking the game object, so the lists are left whatever it reports;
    // m_Enabled is kept for the next PostLoad.
    UpdateEnabledState(false);
}

void Behaviour::Update()
{
}

void Behaviour::FixedUpdate()
{
}

void Behaviour::LateUpdate()
{
}

void Behaviour::AddToManager()
{
}

void Behaviour::RemoveFromManager()
{
}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const uint8_t wanted = active && m_Enabled != 0 ? 1 : 0;
    if (wanted == m_IsAdded)
        return;
    // Stored first, so that a manager that looks at the flag sees the new state.
    m_IsAdded = wanted;
    if (wanted != 0)
        AddToManager();
    else
        RemoveFromManager();
}
