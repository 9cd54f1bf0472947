#pragma once
// AnimationManager (class 71, manager slot 8): the two lists of Animation
// components due for updates, the per-frame one and the fixed-step one of
// components that animate with physics. The components link themselves; the
// manager owns none. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Animation;

class AnimationManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(AnimationManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    typedef List<Animation> AnimationList;

    AnimationManager(MemLabelId label, ObjectCreationMode mode);

    // Fills the player loop's animation step.
    static void InitializeClass();

    // Updates every component of the fixed-step list inside a fixed step,
    // of the per-frame list otherwise, with the TimeManager's current time.
    // A component may unlink or move itself during its own update.
    void Update();

    AnimationList& GetFrameList() { return m_FrameList; }
    AnimationList& GetFixedList() { return m_FixedList; }

protected:
    ~AnimationManager() override;

private:
    AnimationList m_FrameList;
    AnimationList m_FixedList;
};

AnimationManager& GetAnimationManager();
AnimationManager* GetAnimationManagerPtr();

template<class TransferFunction>
void AnimationManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
