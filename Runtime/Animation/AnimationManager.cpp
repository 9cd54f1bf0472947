/*
 * Drives the animation step of the player loop. InitializeClass installs a hook, the hook looks up
 * the manager, and Update walks either the fixed-step or the per-frame list with the matching
 * clock. Components stay linked from one update to the next.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(AnimationManager, &AnimationManager::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AnimationManager)

namespace
{
void RunAnimationUpdate()
{
    // The pointer getter is used so that the step does nothing while no manager exists.
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Update();
}
} // namespace

AnimationManager::AnimationManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AnimationManager::~AnimationManager()
{
    // The lists do not own their components, so the nodes are only unlinked here.
    m_FrameList.clear();
    m_FixedList.clear();
}

void AnimationManager::InitializeClass()
{
    GetFrameSubsystems().animationUpdate = &RunAnimationUpdate;
    Animation::InitializeClass();
}

void AnimationManager::Update()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const bool fixed = time->IsUsingFixedTimeStep();
    const double now = fixed ? time->GetFixedTime() : time->GetCurTime();
    // A call serves one list only, so a component advances on a single clock.
    AnimationList& list = fixed ? m_FixedList : m_FrameList;
    // Each node goes back to the manager's list before its component runs,
    // so the component may unlink or move itself; one unlinked by another
    // leaves the pending list and is skipped.
    AnimationList pending;
    // Moves the nodes over and leaves the list empty. A component that links itself during the
    // walk lands in the list and not in pending, so it waits for the next update.
    pending.append(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = pending.front();
        list.push_back(node);
        node.GetData()->UpdateAnimation(now);
    }
    pending.clear();
}

AnimationManager& GetAnimationManager()
{
    return *static_cast<AnimationManager*>(GetManagerFromTable(kAnimationManagerIndex));
}

AnimationManager* GetAnimationManagerPtr()
{
    return static_cast<AnimationManager*>(GetManagerPtrFromTable(kAnimationManagerIndex));
}
