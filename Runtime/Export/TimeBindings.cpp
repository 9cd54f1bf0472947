// Bindings of OrrexEngine.Time.
#include "Runtime/Input/TimeManager.h"

// 0 before the time manager is loaded (hosts without a player loop).
float OrrexEngine_Time_get_deltaTime()
{
    TimeManager* timeManager = GetTimeManagerPtr();
    return timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f;
}
