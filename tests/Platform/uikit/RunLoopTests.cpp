/*
 * Drives a RunLoop with timers, posted events, keep-alives and a watched signal flag, and checks
 * which callbacks ran, in what order, and why RunInMode returned. The callbacks are plain
 * functions taking a void pointer, so they report by appending to one shared list that the fixture
 * empties before each test. Run is expected to return by itself once nothing is scheduled and no
 * keep-alive is held. RunInMode takes a time limit and a flag that makes it return after one
 * served source; with nothing to serve it reports a timeout.
 */
#include "Platform/uikit/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> g_Fired;

void Record(void* name)
{
    g_Fired.push_back(static_cast<const char*>(name));
}

struct StopAfter
{
    // Passed to the timer as a bare pointer, so the StopAfter must outlive the timer that uses it.
    RunLoop* loop;
    // Must be 1 or more when a tick arrives: it is compared with 0 after the decrement, so a start
    // at 0 would go to -1 and not stop the loop.
    int remaining;
};

void CountDownAndStop(void* data)
{
    StopAfter* stop = static_cast<StopAfter*>(data);
    g_Fired.push_back("tick");
    if (--stop->remaining == 0)
        stop->loop->Stop();
}

class RunLoopTest : public testing::Test
{
protected:
    void SetUp() override { g_Fired.clear(); }
    RunLoop m_Loop;
};

TEST_F(RunLoopTest, TimersFireInTheirOrderAndOneShotsOnce)
{
    char late[] = "late";
    char early[] = "early";
    m_Loop.PerformAfterDelay(0.02, &Record, late);
    m_Loop.PerformAfterDelay(0.005, &Record, early);
    // The limit lies beyond both delays and the flag is false, so a single call serves both
    // timers.
    EXPECT_EQ(RunLoop::kRunTimedOut, m_Loop.RunInMode(0.05, false));
    EXPECT_EQ((std::vector<std::string>{"early", "late"}), g_Fired);
    m_Loop.Run(); // nothing left: returns at once
    EXPECT_EQ(2u, g_Fired.size());
}

TEST_F(RunLoopTest, RepeatingTimerRunsUntilStopAndPausedTimersWait)
{
    StopAfter stop = {&m_Loop, 3};
    const RunLoop::TimerID timer = m_Loop.AddTimer(0.0, true, &CountDownAndStop, &stop);
    m_Loop.Run();
    EXPECT_EQ(3u, g_Fired.size());

    m_Loop.SetTimerPaused(timer, true);
    EXPECT_EQ(RunLoop::kRunTimedOut, m_Loop.RunInMode(0.01, false));
    EXPECT_EQ(3u, g_Fired.size());
    m_Loop.SetTimerPaused(timer, false);
    // The first run counted 3 down to 0. Set back to 1, the next tick stops the loop, which makes
    // the fourth entry.
    stop.remaining = 1;
    EXPECT_EQ(RunLoop::kRunStopped, m_Loop.RunInMode(1.0, false));
    // Without this the repeating timer would keep the Run below from returning.
    m_Loop.InvalidateTimer(timer);
    m_Loop.Run();
    EXPECT_EQ(4u, g_Fired.size());
}

TEST_F(RunLoopTest, EventsFromAnyThreadAreServedInPostingOrderOneSliceEach)
{
    char first[] = "first";
    char second[] = "second";
    std::thread poster([&] {
        m_Loop.PostEvent(&Record, first);
        m_Loop.PostEvent(&Record, second);
    });
    // Joined before the first slice, so both events are queued and none of the results depends on
    // thread timing.
    poster.join();
    // The frame driver's slices: one event per slice while events are there.
    EXPECT_EQ(RunLoop::kRunHandledSource, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ(RunLoop::kRunHandledSource, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ(RunLoop::kRunTimedOut, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), g_Fired);
}

TEST_F(RunLoopTest, RemovedEventsAreOnlyThoseOfTheirCallbackAndDataAndTheRestKeepTheirOrder)
{
    char a[] = "a";
    char b[] = "b";
    m_Loop.PostEvent(&Record, a);
    m_Loop.PostEvent(&Record, b);
    // Same data but another callback: removing Record with a must leave this one in place.
    m_Loop.PostEvent(&CountDownAndStop, a);
    m_Loop.PostEvent(&Record, a);
    m_Loop.PostEvent(&Record, b);
    EXPECT_EQ(2, m_Loop.RemoveEvents(&Record, a));
    EXPECT_EQ(0, m_Loop.RemoveEvents(&Record, a));
    EXPECT_EQ(1, m_Loop.RemoveEvents(&CountDownAndStop, a));
    EXPECT_EQ(RunLoop::kRunHandledSource, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ(RunLoop::kRunHandledSource, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ(RunLoop::kRunTimedOut, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ((std::vector<std::string>{"b", "b"}), g_Fired);
}

void ReleaseAndStop(void* loop)
{
    g_Fired.push_back("posted");
    static_cast<RunLoop*>(loop)->RemoveKeepAlive();
    static_cast<RunLoop*>(loop)->Stop();
}

TEST_F(RunLoopTest, AKeepAliveMakesRunWaitForEventsWithNothingScheduled)
{
    m_Loop.AddKeepAlive();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_Loop.PostEvent(&ReleaseAndStop, &m_Loop);
    });
    m_Loop.Run();
    poster.join();
    EXPECT_EQ((std::vector<std::string>{"posted"}), g_Fired);
    m_Loop.Run(); // no keep-alive, nothing scheduled: returns at once
}

TEST_F(RunLoopTest, ARaisedSignalFlagRunsItsCallbackOnceBeforePostedEvents)
{
    volatile sig_atomic_t flag = 0;
    char signalled[] = "signal";
    char posted[] = "event";
    m_Loop.WatchSignalFlag(&flag, &Record, signalled);
    EXPECT_EQ(RunLoop::kRunTimedOut, m_Loop.RunInMode(0.001, true));
    m_Loop.PostEvent(&Record, posted);
    // Raised after the event was posted, yet its callback is expected first. The loop sets the
    // flag back to 0, which is why the second slice serves the event.
    flag = 1;
    EXPECT_EQ(RunLoop::kRunHandledSource, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ(0, int(flag));
    EXPECT_EQ(RunLoop::kRunHandledSource, m_Loop.RunInMode(0.001, true));
    EXPECT_EQ((std::vector<std::string>{"signal", "event"}), g_Fired);
}
} // namespace
