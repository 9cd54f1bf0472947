#pragma once
// The two abstract interfaces through which the engine plugs into the
// navigation code: the context handed to the crowd update, and the height
// hook of a query.

#include "External/Detour/Include/NavMeshStatus.h"

class dtContext
{
public:
    dtContext() : m_LogEnabled(true), m_TimerEnabled(true) {}
    virtual ~dtContext() {}

    virtual void DoResetLog(int category) = 0;
    virtual void DoLog(int category) = 0;
    virtual void DoResetTimers(int label) = 0;
    virtual void DoStartTimer(int label) = 0;
    virtual void DoStopTimer(int label) = 0;
    // The engine's context answers -1.
    virtual int DoGetAccumulatedTime() = 0;

    // The only calls the navigation code makes.
    void StartTimer(int label)
    {
        if (m_TimerEnabled)
            DoStartTimer(label);
    }
    void StopTimer(int label)
    {
        if (m_TimerEnabled)
            DoStopTimer(label);
    }

    bool m_LogEnabled;
    bool m_TimerEnabled;
};

class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    // Height of the surface under point (3 floats) on polygon ref.
    virtual NavMeshStatus GetHeight(NavPolygonRef ref, const float* point, float* height) const = 0;
};
