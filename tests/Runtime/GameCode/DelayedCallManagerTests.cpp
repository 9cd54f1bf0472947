/*
 * Drives a DelayedCallManager by hand: a test queues calls against a text asset, moves the game
 * time, runs passes with Update and compares g_Events with the expected sequence. Callbacks and
 * cleanups write to that one list, so the order between a run, its cleanup and other calls is
 * checked as well as the counts. The time has to be set before a call is queued, because its due
 * time is the current time plus the delay, and again before the pass that should find it due. The
 * later tests concentrate on cancelling by object, both between passes and from inside a callback.
 */
#include "PlayerTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef DelayedCallManager Calls;

// What the calls of a test did, in order: "<name>" for a callback,
// "~<name>" for a cleanup.
std::vector<std::string> g_Events;

// The user data of every test call. A call may run an action of its own
// from inside its callback.
struct Probe
{
    std::string name;
    // May be empty. RecordCall tests for that first, since invoking an empty std::function throws.
    std::function<void()> action;
};

// Records the name before running the action, so whatever the action causes, such as the cleanup
// of a call it cancels, stands after the name in g_Events. The user data must be a Probe and not
// null.
void RecordCall(Object*, void* userData)
{
    Probe* probe = static_cast<Probe*>(userData);
    g_Events.push_back(probe->name);
    if (probe->action)
        probe->action();
}

// A second function pointer, so that cancels by callback can tell two calls of the same object
// apart. It ignores the probe's action.
void OtherCall(Object*, void* userData)
{
    g_Events.push_back("other " + static_cast<Probe*>(userData)->name);
}

// Reads the probe, so the probe has to outlive the last cleanup the manager may run, and the user
// data must not be null.
void RecordCleanup(void* userData)
{
    g_Events.push_back("~" + static_cast<Probe*>(userData)->name);
}

class DelayedCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global, and destroying a manager with pending calls in TearDown adds their
        // cleanups to it, so leftovers of an earlier test have to go.
        g_Events.clear();
        m_Time = &PlayerTestContext::RestartTime();
        m_Calls = PlayerTestContext::Create<Calls>();
        // CallDelayed is not handed a manager, so the one under test has to be in the table before
        // the first call is queued.
        SetManagerInTable(kDelayedCallManagerIndex, m_Calls);
        m_Target = PlayerTestContext::Create(ClassID::TextAsset);
    }
    void TearDown() override
    {
        // The manager goes while the probes still exist, because destroying it runs the cleanups
        // of pending calls and these read the probes; m_Probes is freed only with the fixture,
        // after TearDown. A test that destroys the manager or the target itself must set the
        // pointer to null, or it would be destroyed twice here.
        if (m_Calls != nullptr)
            Object::Destroy(m_Calls);
        if (m_Target != nullptr)
            Object::Destroy(m_Target);
    }

    // A probe that lives as long as the test.
    Probe* MakeProbe(const std::string& name, std::function<void()> action = nullptr)
    {
        // Each probe has its own allocation, so the address handed out as user data stays valid
        // when the vector grows.
        m_Probes.push_back(std::make_unique<Probe>(Probe{name, std::move(action)}));
        return m_Probes.back().get();
    }
    // Queues RecordCall with RecordCleanup for m_Target. With a repeatRate of 0 the call runs
    // once; a positive rate is the distance between due times.
    Probe* Queue(const std::string& name, float delay, int mode, float repeatRate = 0.0f,
                 std::function<void()> action = nullptr)
    {
        Probe* probe = MakeProbe(name, std::move(action));
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), delay, probe, repeatRate, &RecordCleanup, mode);
        return probe;
    }
    // A new frame of the time manager at the given game time.
    void FrameAt(double time)
    {
        // Update raises the frame count but also moves the clock, so the wanted time is set after
        // it.
        m_Time->Update();
        m_Time->SetTime(time);
    }

    TimeManager* m_Time = nullptr;
    Calls* m_Calls = nullptr;
    Object* m_Target = nullptr;
    std::vector<std::unique_ptr<Probe>> m_Probes;
};

typedef std::vector<std::string> Events;

TEST_F(DelayedCallTest, ZeroDelayIsDueAtOnce)
{
    // Due at 5 + 0 = 5, exactly the current time, so the comparison with the due time has to
    // include equality.
    m_Time->SetTime(5.0);
    Queue("a", 0.0f, Calls::kRunAfterUpdate);
    ASSERT_EQ(1u, m_Calls->GetCallCount());
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"a", "~a"}), g_Events);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallTest, CallsRunByDueTimeThenInQueuingOrder)
{
    m_Time->SetTime(1.0);
    // Due times are 1 + 3 = 4 twice, 1 + 2 = 3 and 1 + 5 = 6. At 3.5 only the third call is ready
    // although two were queued before it; at 4 the tie is settled by queuing order, and the call
    // due at 6 is the one left.
    Queue("due 4 first", 3.0f, Calls::kRunAfterUpdate);
    Queue("due 4 second", 3.0f, Calls::kRunAfterUpdate);
    Queue("due 3", 2.0f, Calls::kRunAfterUpdate);
    Queue("due 6", 5.0f, Calls::kRunAfterUpdate);

    m_Time->SetTime(3.5);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"due 3", "~due 3"}), g_Events);
    g_Events.clear();
    m_Time->SetTime(4.0);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"due 4 first", "~due 4 first", "due 4 second", "~due 4 second"}), g_Events);
    EXPECT_EQ(1u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallTest, APassRunsOnlyTheCallsThatShareItsBit)
{
    // Mode 7 shares a bit with kRunBeforeFixedLoop. The first pass that matches runs the call and
    // removes it, so the update pass after it finds nothing, whether or not 7 holds that bit too.
    Queue("start", 0.0f, 7);
    Queue("fixed", 0.0f, Calls::kRunAfterFixedStep);
    Queue("end of frame", 0.0f, Calls::kRunAtEndOfFrame);
    Queue("level load", 0.0f, Calls::kRunAfterLevelLoad);

    m_Calls->Update(Calls::kRunBeforeFixedLoop);
    EXPECT_EQ(Events({"start", "~start"}), g_Events);
    g_Events.clear();
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_TRUE(g_Events.empty());
    // The passes run in another order than the queuing: "fixed" was queued before these two but is
    // recorded last, so the mask decides which call runs, not its place in the queue.
    m_Calls->Update(Calls::kRunAtEndOfFrame);
    m_Calls->Update(Calls::kRunAfterLevelLoad);
    m_Calls->Update(Calls::kRunAfterFixedStep);
    EXPECT_EQ(Events({"end of frame", "~end of frame", "level load", "~level load", "fixed", "~fixed"}), g_Events);
}

TEST_F(DelayedCallTest, ACallQueuedDuringAPassWaitsForTheNextPass)
{
    // "inner" is due the moment it is queued, yet the running pass leaves it alone. Otherwise a
    // callback that queues itself with no delay could keep one pass going for ever.
    Queue("outer", 0.0f, Calls::kRunAfterUpdate, 0.0f, [this] { Queue("inner", 0.0f, Calls::kRunAfterUpdate); });
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"outer", "~outer"}), g_Events);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"outer", "~outer", "inner", "~inner"}), g_Events);
}

TEST_F(DelayedCallTest, WaitForNextFrameHoldsTheCallUntilTheNextFrame)
{
    // Brings the count to 7, so that the next frame can be asserted as 8.
    while (m_Time->GetFrameCount() < 7)
        m_Time->Update();
    // The delay is already over, so only the wait flag holds the call back. Two passes in the same
    // frame show that the frame count releases it, not the number of passes.
    Queue("yield", 0.0f, Calls::kRunAfterUpdate | Calls::kWaitForNextFrame);
    m_Calls->Update(Calls::kRunAfterUpdate);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_TRUE(g_Events.empty());

    FrameAt(m_Time->GetCurTime() + 0.02);
    ASSERT_EQ(8, m_Time->GetFrameCount());
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"yield", "~yield"}), g_Events);
}

TEST_F(DelayedCallTest, RepeatingCallCountsFromItsPreviousDueTime)
{
    m_Time->SetTime(1.0);
    // First due at 1 + 1 = 2. Counted from the previous due time, the copies fall at 3 and 4, both
    // before 4.5, and then at 5, so three passes at the same time each run it once and the fourth
    // does not. Counted from the current time, the second run would be due only at 5.5. No cleanup
    // is expected between runs, since the next copy still uses the probe.
    Queue("repeat", 1.0f, Calls::kRunAfterUpdate, 1.0f);
    m_Time->SetTime(4.5);
    m_Calls->Update(Calls::kRunAfterUpdate);
    // Nothing lies after it in the pass, so its copy due at 3 waits.
    EXPECT_EQ(Events({"repeat"}), g_Events);
    m_Calls->Update(Calls::kRunAfterUpdate);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"repeat", "repeat", "repeat"}), g_Events);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(3u, g_Events.size());
}

TEST_F(DelayedCallTest, RepeatingCallBehindTheNextPositionRunsAgainInThePass)
{
    m_Time->SetTime(1.0);
    Queue("repeat", 1.0f, Calls::kRunAfterUpdate, 1.0f);
    // Due at 2.5, between the first run and its copy at 3. Without this call the pass would end
    // after a single run, as in the previous test.
    Queue("later", 1.5f, Calls::kRunAfterUpdate);
    m_Time->SetTime(4.5);
    m_Calls->Update(Calls::kRunAfterUpdate);
    // Due 2, then "later" at 2.5; the copy due 3 was queued behind it and
    // runs too. The copy due 4 comes after the end the pass had reached.
    EXPECT_EQ(Events({"repeat", "later", "~later", "repeat"}), g_Events);
    ASSERT_EQ(1u, m_Calls->GetCallCount());
    g_Events.clear();
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"repeat"}), g_Events);
}

TEST_F(DelayedCallTest, PollingCallRunsOncePerFrameUntilItCancelsItself)
{
    int runs = 0;
    Probe* poll = MakeProbe("poll");
    // The third run cancels the very call that is running. That has to stop the repeating and
    // still lead to exactly one cleanup.
    poll->action = [&] {
        if (++runs == 3)
            m_Calls->CancelCalls(PPtr<Object>(m_Target), &RecordCall);
    };
    // A repeat rate of -1 makes the call come back once per frame instead of after an interval.
    // Five frames with two passes each could give ten runs; the frame rule halves that to five,
    // and the cancel ends it at three.
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), 0.0f, poll, -1.0f, &RecordCleanup, 10);
    for (int frame = 0; frame < 5; ++frame)
    {
        FrameAt(m_Time->GetCurTime() + 0.02);
        m_Calls->Update(Calls::kRunAfterUpdate);
        m_Calls->Update(Calls::kRunAfterUpdate);
    }
    EXPECT_EQ(Events({"poll", "poll", "poll", "~poll"}), g_Events);
}

TEST_F(DelayedCallTest, CancellingTheNextCallFromACallbackSkipsIt)
{
    // The cancelled call is the one the pass would go to next, so the pass must not keep a
    // position that refers to a removed entry. "~second" precedes "~first" because a cancel runs
    // the cleanup at once, inside the first callback, whose own cleanup waits until it has
    // returned.
    Queue("first", 0.0f, Calls::kRunAfterUpdate, 0.0f,
          [this] { m_Calls->CancelCallsOfEither(PPtr<Object>(m_Target), &OtherCall, nullptr); });
    CallDelayed(&OtherCall, PPtr<Object>(m_Target), 0.0f, MakeProbe("second"), 0.0f, &RecordCleanup,
                Calls::kRunAfterUpdate);
    Queue("third", 0.0f, Calls::kRunAfterUpdate);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"first", "~second", "~first", "third", "~third"}), g_Events);
}

TEST_F(DelayedCallTest, ACallbackMayCancelEverything)
{
    // The queue is emptied while "first" is still running. Its own cleanup nevertheless comes once
    // and after the callback, so a callback can use its user data to its end.
    Queue("first", 0.0f, Calls::kRunAfterUpdate, 0.0f, [this] { m_Calls->ClearAll(); });
    Queue("second", 0.0f, Calls::kRunAfterUpdate);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"first", "~second", "~first"}), g_Events);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallTest, CallOfADestroyedObjectIsDroppedWithItsCleanup)
{
    Queue("later", 5.0f, Calls::kRunAfterUpdate);
    Queue("now", 0.0f, Calls::kRunAfterUpdate);
    // Destroying the object leaves both calls queued. Each is dropped when it comes due: the
    // callback is skipped, but the cleanup still runs to release the user data. That is why
    // "later" is still counted after the first pass.
    Object::Destroy(m_Target);
    m_Target = nullptr;
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"~now"}), g_Events);
    EXPECT_EQ(1u, m_Calls->GetCallCount());
    m_Time->SetTime(m_Time->GetCurTime() + 6.0);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"~now", "~later"}), g_Events);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

// The first argument comes from the queued call, the second from whoever asks or cancels. Their
// types differ here, Probe and std::string, so exchanging them would misread memory.
bool SameName(void* callUserData, void* cancelUserData)
{
    return static_cast<Probe*>(callUserData)->name == *static_cast<std::string*>(cancelUserData);
}

TEST_F(DelayedCallTest, CancelWithAPredicateRemovesOnlyWhatItAccepts)
{
    Object* other = PlayerTestContext::Create(ClassID::TextAsset);
    Queue("keep", 1.0f, Calls::kRunAfterUpdate);
    Queue("drop", 2.0f, Calls::kRunAfterUpdate);
    Queue("drop", 3.0f, Calls::kRunAfterUpdate);
    CallDelayed(&RecordCall, PPtr<Object>(other), 1.0f, MakeProbe("drop"), 0.0f, &RecordCleanup,
                Calls::kRunAfterUpdate);
    CallDelayed(&OtherCall, PPtr<Object>(m_Target), 1.0f, MakeProbe("drop"), 0.0f, &RecordCleanup,
                Calls::kRunAfterUpdate);

    std::string name = "drop";
    EXPECT_TRUE(m_Calls->HasDelayedCall(PPtr<Object>(m_Target), &RecordCall, &SameName, &name));
    // Five calls are queued, four of them named "drop". One of those belongs to another object and
    // one has another callback, so two meet all three conditions and 5 - 2 = 3 stay.
    m_Calls->CancelCalls(PPtr<Object>(m_Target), &RecordCall, &SameName, &name);
    EXPECT_EQ(Events({"~drop", "~drop"}), g_Events);
    EXPECT_FALSE(m_Calls->HasDelayedCall(PPtr<Object>(m_Target), &RecordCall, &SameName, &name));
    EXPECT_TRUE(m_Calls->HasDelayedCall(PPtr<Object>(m_Target), &RecordCall));
    EXPECT_EQ(3u, m_Calls->GetCallCount());

    g_Events.clear();
    // No callback is given, so the object's RecordCall and OtherCall entries both go. Both are due
    // at 1 and leave in queuing order; the call of the other object stays.
    m_Calls->CancelAllCalls(PPtr<Object>(m_Target));
    EXPECT_EQ(Events({"~keep", "~drop"}), g_Events);
    EXPECT_EQ(1u, m_Calls->GetCallCount());
    Object::Destroy(other);
}

TEST_F(DelayedCallTest, DestroyingTheManagerRunsThePendingCleanups)
{
    Queue("a", 1.0f, Calls::kRunAfterUpdate);
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), 2.0f, MakeProbe("no cleanup"), 0.0f, nullptr,
                Calls::kRunAfterUpdate);
    // RecordCleanup would read through this null pointer, so the manager has to leave out the
    // cleanup when there is no user data. This call has the earliest due time, yet "~a" heads the
    // expected list.
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), 0.5f, nullptr, 0.0f, &RecordCleanup, Calls::kRunAfterUpdate);
    Queue("b", 3.0f, Calls::kRunAfterUpdate);
    // Besides running the cleanups, this takes the manager out of the table, as the last check
    // shows.
    Object::Destroy(m_Calls);
    m_Calls = nullptr;
    EXPECT_EQ(Events({"~a", "~b"}), g_Events);
    EXPECT_EQ(nullptr, GetManagerFromTable(kDelayedCallManagerIndex));
}

TEST_F(DelayedCallTest, QueueNodesComeFromTheSharedPool)
{
    Queue("first", 1.0f, Calls::kRunAfterUpdate);
    MemoryPool* pool = FindDelayedCallNodePool();
    ASSERT_NE(nullptr, pool);
    // A node holds a Callback and the queue's own links, so a block is larger than the Callback
    // alone.
    EXPECT_GT(pool->GetBlockSize(), int(sizeof(Calls::Callback)));
    // Integer division drops the rest of the chunk: a block size of 100, for instance, would give
    // 327 blocks.
    EXPECT_EQ(32768 / pool->GetBlockSize(), pool->GetBlocksPerChunk());

    const size_t chunks = pool->GetChunkCount();
    // "first" already holds one block, so a whole chunk's worth of further calls needs exactly one
    // more chunk. The null user data could not be passed to RecordCall, but no pass runs in this
    // test.
    for (int i = 0; i < pool->GetBlocksPerChunk(); ++i)
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), 1.0f, nullptr, 0.0f, nullptr, Calls::kRunAfterUpdate);
    EXPECT_EQ(chunks + 1, pool->GetChunkCount());
    m_Calls->ClearAll();
    // The bound is inclusive to queue as many calls as there were before ClearAll, counting
    // "first".
    for (int i = 0; i <= pool->GetBlocksPerChunk(); ++i)
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), 1.0f, nullptr, 0.0f, nullptr, Calls::kRunAfterUpdate);
    // Freed nodes are reused.
    EXPECT_EQ(chunks + 1, pool->GetChunkCount());
}
// The cases that cancelling by object through its index must get right.
class DelayedCallCancelTest : public DelayedCallTest
{
protected:
    // The fixture destroys the object at the end. A test that destroys it earlier must set its
    // entry in m_Others to null.
    Object* MakeTarget()
    {
        m_Others.push_back(PlayerTestContext::Create(ClassID::TextAsset));
        return m_Others.back();
    }
    Probe* QueueFor(Object* target, const std::string& name, float delay, std::function<void()> action = nullptr)
    {
        Probe* probe = MakeProbe(name, std::move(action));
        CallDelayed(&RecordCall, PPtr<Object>(target), delay, probe, 0.0f, &RecordCleanup, Calls::kRunAfterUpdate);
        return probe;
    }
    void TearDown() override
    {
        // Calls may still be queued for these objects when they go. The base class then destroys
        // the manager, whose cleanups read only the probes.
        for (Object* other : m_Others)
            if (other != nullptr)
                Object::Destroy(other);
        DelayedCallTest::TearDown();
    }
    std::vector<Object*> m_Others;
};

TEST_F(DelayedCallCancelTest, CancelDuringARunRemovesOnlyThatObjectsCalls)
{
    Object* other = MakeTarget();
    Object* third = MakeTarget();
    // Runs while "other next" is the next entry of the pass. The call queued for the third object
    // after its cancel must survive, since a cancel affects only what is queued at that moment; it
    // waits for the next pass.
    QueueFor(m_Target, "first", 0.0f, [&] {
        m_Calls->CancelAllCalls(PPtr<Object>(other));
        m_Calls->CancelAllCalls(PPtr<Object>(third));
        QueueFor(third, "queued after the cancel", 0.0f);
    });
    QueueFor(other, "other next", 0.0f);
    QueueFor(m_Target, "second", 0.0f);
    QueueFor(third, "third", 0.0f);
    QueueFor(other, "other later", 0.5f);
    // One second on, "other later" with its delay of 0.5 is due as well, so the cancel keeps it
    // from running, not the clock.
    m_Time->SetTime(m_Time->GetCurTime() + 1.0);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"first", "~other next", "~other later", "~third", "~first", "second", "~second"}), g_Events);
    ASSERT_EQ(1u, m_Calls->GetCallCount());
    g_Events.clear();
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"queued after the cancel", "~queued after the cancel"}), g_Events);
}

TEST_F(DelayedCallCancelTest, AnObjectsSeveralCallsLeaveInQueueOrder)
{
    Object* other = MakeTarget();
    m_Time->SetTime(1.0);
    QueueFor(m_Target, "due 4", 3.0f);
    QueueFor(other, "other due 2", 1.0f);
    QueueFor(m_Target, "due 2", 1.0f);
    QueueFor(m_Target, "due 3", 2.0f);
    QueueFor(m_Target, "due 2 again", 1.0f);
    CallDelayed(&OtherCall, PPtr<Object>(m_Target), 1.5f, MakeProbe("other callback"), 0.0f, &RecordCleanup,
                Calls::kRunAfterUpdate);

    // This call is due at 2.5, between the target's others at 2 and 3. Removing it must not lose
    // the calls on either side.
    m_Calls->CancelCalls(PPtr<Object>(m_Target), &OtherCall);
    EXPECT_EQ(Events({"~other callback"}), g_Events);
    EXPECT_TRUE(m_Calls->HasDelayedCall(PPtr<Object>(m_Target), &RecordCall));
    g_Events.clear();
    // The calls were queued with due times 4, 2, 3 and 2, but the cleanups follow the queue: both
    // due at 2 in queuing order, then 3, then 4.
    m_Calls->CancelAllCalls(PPtr<Object>(m_Target));
    EXPECT_EQ(Events({"~due 2", "~due 2 again", "~due 3", "~due 4"}), g_Events);
    EXPECT_FALSE(m_Calls->HasDelayedCall(PPtr<Object>(m_Target), &RecordCall));
    // A second cancel, and one of an ID that never had a call, find nothing.
    g_Events.clear();
    m_Calls->CancelAllCalls(PPtr<Object>(m_Target));
    m_Calls->CancelAllCalls(PPtr<Object>(123456789));
    EXPECT_TRUE(g_Events.empty());

    m_Time->SetTime(10.0);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"other due 2", "~other due 2"}), g_Events);
}

TEST_F(DelayedCallCancelTest, CancellingADestroyedObjectsCallsRunsTheirCleanups)
{
    Object* doomed = MakeTarget();
    // Read while the object exists; the cancel afterwards needs only the ID, and no pass is needed
    // to run the cleanups.
    const int doomedID = doomed->GetInstanceID();
    QueueFor(doomed, "a", 1.0f);
    QueueFor(doomed, "b", 2.0f);
    QueueFor(m_Target, "kept", 1.0f);
    Object::Destroy(doomed);
    m_Others.back() = nullptr;
    m_Calls->CancelAllCalls(PPtr<Object>(doomedID));
    EXPECT_EQ(Events({"~a", "~b"}), g_Events);
    EXPECT_EQ(1u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallCancelTest, ACallQueuedAgainFromItsOwnCallbackCanBeCancelled)
{
    // Queued again and cancelled inside its callback: the pass goes on.
    Probe* self = QueueFor(m_Target, "self", 0.0f);
    self->action = [&] {
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), 0.0f, MakeProbe("again"), 0.0f, &RecordCleanup,
                    Calls::kRunAfterUpdate);
        // Matches the new call and the running one alike. The new call is cleaned up at once, the
        // running one only after its callback has returned, and "next" of another object still
        // gets its turn.
        m_Calls->CancelCalls(PPtr<Object>(m_Target), &RecordCall);
    };
    QueueFor(MakeTarget(), "next", 0.0f);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(Events({"self", "~again", "~self", "next", "~next"}), g_Events);
    EXPECT_EQ(0u, m_Calls->GetCallCount());

    // Queued again by its callback and cancelled after the pass.
    g_Events.clear();
    int runs = 0;
    Probe* looping = MakeProbe("loop");
    // The same probe goes into every new call, so these calls have no cleanup. Each pass runs one
    // of them and leaves its successor queued: two passes, two runs.
    looping->action = [&] {
        ++runs;
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), 0.0f, looping, 0.0f, nullptr, Calls::kRunAfterUpdate);
    };
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), 0.0f, looping, 0.0f, nullptr, Calls::kRunAfterUpdate);
    m_Calls->Update(Calls::kRunAfterUpdate);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(2, runs);
    EXPECT_TRUE(m_Calls->HasDelayedCall(PPtr<Object>(m_Target), &RecordCall));
    m_Calls->CancelAllCalls(PPtr<Object>(m_Target));
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(2, runs);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallCancelTest, ManyObjectsCancelledInAnyOrderLeaveTheRestRunning)
{
    // Enough objects for the index to grow several times and for cancels to
    // empty slots that others probed past.
    std::vector<Object*> targets;
    for (int i = 0; i < 150; ++i)
        targets.push_back(MakeTarget());
    // Due times rise by a thousandth of a second per target, so the running order equals the index
    // order.
    for (int i = 0; i < 150; ++i)
        QueueFor(targets[i], std::to_string(i), 0.001f * float(i + 1));
    Events expected;
    for (int i = 0; i < 150; ++i)
    {
        // For i = 0, 3, ..., 147 this cancels targets 149, 146, ..., 2: fifty of them, from the
        // last due to the first.
        if (i % 3 == 0)
            m_Calls->CancelAllCalls(PPtr<Object>(targets[149 - i]));
    }
    // Drops the cleanups recorded by the cancels, so that the list holds only what the pass does.
    g_Events.clear();
    // Target i was cancelled when 149 - i is a multiple of 3, for example 2 (147) but not 3 (146).
    // The other hundred must run in order.
    for (int i = 0; i < 150; ++i)
        if ((149 - i) % 3 != 0)
        {
            expected.push_back(std::to_string(i));
            expected.push_back("~" + std::to_string(i));
        }
    m_Time->SetTime(m_Time->GetCurTime() + 1.0);
    m_Calls->Update(Calls::kRunAfterUpdate);
    EXPECT_EQ(expected, g_Events);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}
} // namespace
