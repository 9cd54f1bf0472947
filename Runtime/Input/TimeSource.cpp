/*
 * Supplies the default clock by forwarding to the platform's start-up timer and thread sleep.
 */
#include "Runtime/Input/TimeSource.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
class SystemTimeSource : public TimeSource
{
public:
    double GetRealTime() override { return GetTimeSinceStartup(); }
    void Sleep(double seconds) override { Thread::Sleep(seconds); }
};
} // namespace

TimeSource& GetSystemTimeSource()
{
    // Built on the first call, then shared by later callers.
    static SystemTimeSource s_Source;
    return s_Source;
}
