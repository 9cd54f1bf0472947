#pragma once
// The managed AnimationState of a native state: at most one, held by the
// state's own handle until the state is deleted. Null for no state, and
// while the managed class is not loaded.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"

inline MonoObject* AnimationStateResult(AnimationState* state)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* stateClass = manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
    if (state == nullptr || stateClass == nullptr)
        return nullptr;
    return GetOrCreateRecordWrapper(state, stateClass);
}
