#pragma once
// The game clock's source for deterministic runs: real time stands still
// except that the host advances it by one fixed frame time before each
// frame, and waits take no time.

#include "Runtime/Input/TimeSource.h"

class FixedFrameTimeSource : public TimeSource
{
public:
    explicit FixedFrameTimeSource(double frameTime) : m_FrameTime(frameTime), m_Now(0.0) {}

    double GetRealTime() override { return m_Now; }
    void Sleep(double) override {}
    float GetFixedFrameStep() override { return float(m_FrameTime); }
    void AdvanceFrame() { m_Now += m_FrameTime; }

private:
    double m_FrameTime;
    double m_Now;
};
