#include "Platform/gles/CADisplayLink.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
// Counts firings; stops the loop at stopAt so that a busy machine only
// makes a run longer, never shorter.
struct Counter
{
    int fired = 0;
    int stopAt = -1;
    RunLoop* loop = nullptr;
};

void Count(void* userData)
{
    Counter& counter = *static_cast<Counter*>(userData);
    if (++counter.fired == counter.stopAt && counter.loop != nullptr)
        counter.loop->Stop();
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    // Three firings take at least two intervals; the safety stop is far off.
    counter.loop = &loop;
    counter.stopAt = 3;
    loop.PerformAfterDelay(10.0, &StopLoop, &loop);
    const auto start = std::chrono::steady_clock::now();
    loop.Run();
    EXPECT_EQ(3, counter.fired);
    EXPECT_GE(SecondsSince(start), 0.019);
    counter.stopAt = -1;

    link.SetPaused(true);
    const int paused = counter.fired;
    loop.RunInMode(0.03, false);
    EXPECT_EQ(paused, counter.fired);

    // Back-to-back frames: a refresh period of 0 fires on every turn.
    CADisplayLink::SetRefreshPeriod(0.0);
    link.SetFrameInterval(1);
    link.SetPaused(false);
    counter.stopAt = paused + 11;
    const auto backToBack = std::chrono::steady_clock::now();
    loop.Run();
    EXPECT_EQ(paused + 11, counter.fired);
    // Eleven firings an interval of 10 ms apart would take 0.1 s.
    EXPECT_LT(SecondsSince(backToBack), 0.1);
    counter.stopAt = -1;

    link.Invalidate();
    const int invalidated = counter.fired;
    loop.RunInMode(0.01, false);
    EXPECT_EQ(invalidated, counter.fired);
    CADisplayLink::SetRefreshPeriod(1.0 / 60.0);
}
} // namespace
