#pragma once
// Where the time manager reads real time and waits. The system source reads
// GetTimeSinceStartup and sleeps through Thread::Sleep; tests install a
// source of their own so that every frame length is exact.

class TimeSource
{
public:
    virtual ~TimeSource() {}
    // Seconds since start-up; monotonic.
    virtual double GetRealTime() = 0;
    virtual void Sleep(double seconds) = 0;
    // Above 0 when every frame lasts exactly this long: the frames after a
    // reset or a pause, which have no real time to measure, take it too.
    virtual float GetFixedFrameStep() { return 0.0f; }
};

// The process-wide system source; lives for the whole run.
TimeSource& GetSystemTimeSource();
