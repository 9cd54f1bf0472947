#include "Platform/gles/CADisplayLink.h"

#include <gtest/gtest.h>

namespace
{
struct Counter
{
    int fired = 0;
};

void Count(void* counter)
{
    ++static_cast<Counter*>(counter)->fired;
}

void StopLoop(void* loop)
{
    static_cast<RunLoop*>(loop)->Stop();
}

TEST(CADisplayLinkTest, FiresEveryIntervalOfRefreshesUnlessPaused)
{
    RunLoop loop;
    Counter counter;
    CADisplayLink link(&Count, &counter);
    link.SetFrameInterval(0);
    EXPECT_EQ(1, link.GetFrameInterval()) << "at least one refresh";
    CADisplayLink::SetRefreshPeriod(0.002);
    link.SetFrameInterval(5); // 10 ms
    link.AddToRunLoop(loop);
    loop.RunInMode(0.055, false);
    EXPECT_GE(counter.fired, 3);
    EXPECT_LE(counter.fired, 6);

    link.SetPaused(true);
    const int paused = counter.fired;
    loop.RunInMode(0.03, false);
    EXPECT_EQ(paused, counter.fired);

    // Back-to-back frames: a refresh period of 0 fires on every turn.
    CADisplayLink::SetRefreshPeriod(0.0);
    link.SetFrameInterval(1);
    link.SetPaused(false);
    loop.PerformAfterDelay(0.005, &StopLoop, &loop);
    loop.Run();
    EXPECT_GT(counter.fired, paused + 10);

    link.Invalidate();
    const int invalidated = counter.fired;
    loop.RunInMode(0.01, false);
    EXPECT_EQ(invalidated, counter.fired);
    CADisplayLink::SetRefreshPeriod(1.0 / 60.0);
}
} // namespace
