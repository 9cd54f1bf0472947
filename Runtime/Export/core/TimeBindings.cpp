// Bindings of OrrexEngine.Time. Hosts without a player loop have no time
// manager yet: reads give 0 and writes are dropped.
#include "Runtime/Input/TimeManager.h"

namespace
{
// The caller names the result type and the lambda's type is deduced. The cast brings whatever the
// manager's getter returns to the type the binding declares, and T() is zero for both float and
// int.
template<class T, class Read>
T ReadTime(Read read)
{
    // Looked up at each call and not kept, so reads turn from 0 to real values as soon as a
    // manager exists.
    TimeManager* timeManager = GetTimeManagerPtr();
    return timeManager != nullptr ? static_cast<T>(read(*timeManager)) : T();
}

// Without a manager the lambda is not run and the value is not remembered, so a setting made too
// early must be made again.
template<class Write>
void WriteTime(Write write)
{
    if (TimeManager* timeManager = GetTimeManagerPtr())
        write(*timeManager);
}
} // namespace

float OrrexEngine_Time_get_time()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetCurTime(); });
}

float OrrexEngine_Time_get_timeSinceLevelLoad()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetTimeSinceLevelLoad(); });
}

float OrrexEngine_Time_get_fixedTime()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetFixedTime(); });
}

float OrrexEngine_Time_get_deltaTime()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetDeltaTime(); });
}

float OrrexEngine_Time_get_smoothDeltaTime()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetSmoothDeltaTime(); });
}

float OrrexEngine_Time_get_fixedDeltaTime()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetFixedDeltaTime(); });
}

// The lambda captures the value by copy and passes it on unchanged; this layer applies no range
// check, and the same holds for the other setters below.
void OrrexEngine_Time_set_fixedDeltaTime(float value)
{
    WriteTime([value](TimeManager& t) { t.SetFixedDeltaTime(value); });
}

float OrrexEngine_Time_get_maximumDeltaTime()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetMaximumDeltaTime(); });
}

void OrrexEngine_Time_set_maximumDeltaTime(float value)
{
    WriteTime([value](TimeManager& t) { t.SetMaximumDeltaTime(value); });
}

float OrrexEngine_Time_get_timeScale()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetTimeScale(); });
}

void OrrexEngine_Time_set_timeScale(float value)
{
    WriteTime([value](TimeManager& t) { t.SetTimeScale(value); });
}

int OrrexEngine_Time_get_frameCount()
{
    return ReadTime<int>([](TimeManager& t) { return t.GetFrameCount(); });
}

// Reads a different counter of the manager from the frame count above, so the two should not be
// swapped.
int OrrexEngine_Time_get_renderedFrameCount()
{
    return ReadTime<int>([](TimeManager& t) { return t.GetRenderFrameCount(); });
}

int OrrexEngine_Time_get_captureFramerate()
{
    return ReadTime<int>([](TimeManager& t) { return t.GetCaptureFramerate(); });
}

void OrrexEngine_Time_set_captureFramerate(int value)
{
    WriteTime([value](TimeManager& t) { t.SetCaptureFramerate(value); });
}

// Real time also comes from the manager, not from a clock read here, so it too is 0 until one
// exists.
float OrrexEngine_Time_get_realtimeSinceStartup()
{
    return ReadTime<float>([](TimeManager& t) { return t.GetRealtime(); });
}
