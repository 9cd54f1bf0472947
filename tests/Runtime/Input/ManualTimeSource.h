#pragma once
// A clock that moves only when told to. Sleep advances it by the requested
// time plus a fixed oversleep, as a real sleep that wakes a little late.

#include "Runtime/Input/TimeSource.h"

#include <vector>

class ManualTimeSource : public TimeSource
{
public:
    double now = 0.0;
    double oversleep = 0.000001;
    // When false, Sleep returns without moving the clock (a stalled clock).
    bool sleepAdvances = true;
    std::vector<double> sleeps;
    int reads = 0;

    double GetRealTime() override
    {
        ++reads;
        return now;
    }
    void Sleep(double seconds) override
    {
        sleeps.push_back(seconds);
        if (sleepAdvances)
            now += seconds + oversleep;
    }
    void Advance(double seconds) { now += seconds; }
};
