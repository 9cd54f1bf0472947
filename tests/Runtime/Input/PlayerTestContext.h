#pragma once
// The engine's classes as the player brings them up (registered, finalised,
// messages numbered, manager class IDs resolved, post-initialisation
// callbacks run, message handler built), with a TimeManager in slot 7 that
// reads the manual clock below. Installed once per test executable as a
// GoogleTest environment.

#include "ManualTimeSource.h"

#include "Runtime/BaseClasses/Object.h"

class TimeManager;

namespace PlayerTestContext
{
// The clock of the time manager in slot 7.
ManualTimeSource& Clock();
// Clock at 0, the time manager reset and run through the two nominal frames
// after a reset, so that the next Update follows the clock.
TimeManager& RestartTime();

// CreateByClassID with the engine's usual label and mode.
Object* Create(int classID);
template<class T>
T* Create()
{
    return static_cast<T*>(Create(T::kClassID));
}
} // namespace PlayerTestContext
