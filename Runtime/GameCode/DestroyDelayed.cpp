/*
 * Turns a timed destruction into a single non-repeating delayed call; it carries no user data, so
 * nothing needs cleaning up if the call is dropped.
 */
#include "Runtime/GameCode/DestroyDelayed.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/GameCode/DelayedCallManager.h"

namespace
{
void DestroyDelayedCallback(Object* object, void*)
{
    DestroyObjectImmediateChecked(object, false);
}
} // namespace

void DestroyObjectDelayed(Object* object, float seconds)
{
    if (object == nullptr)
        return;
    CallDelayed(&DestroyDelayedCallback, PPtr<Object>(object), seconds, nullptr, 0.0f, nullptr,
                DelayedCallManager::kRunAfterFixedStep | DelayedCallManager::kRunAfterUpdate);
}
