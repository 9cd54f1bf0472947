/*
 * Checks the preload manager's queue with operations that do little more than write their names
 * into a journal. The loading thread calls PerformOnLoadingThread; an operation that asks for a
 * main-thread finish is completed by FinishOnMainThread while the main thread runs the queue.
 * Tests queue operations, drive the manager with UpdateStep, Update or RunQueueUntilEmpty, and
 * compare the journal with the expected order. Each test owns one reference to every operation it
 * queues and has to release it.
 */
#include "PlayerTestContext.h"

#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// What the operations of a test did, in order, from either thread.
struct Journal
{
    // Guards lines, which the loading thread and the main thread both append to.
    std::mutex mutex;
    std::vector<std::string> lines;
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    // Returns a copy made under the lock, so the caller can compare it while operations may still
    // be adding lines.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
};

// Points to the running fixture's journal and is null between tests, so no operation may run
// outside SetUp and TearDown.
Journal* g_Journal = nullptr;
int g_Deleted = 0;

class TestOperation : public PreloadManagerOperation
{
public:
    // Creates an operation and queues it. The returned pointer carries the caller's reference and
    // the queue holds another, so the count starts at 2.
    static TestOperation* Queue(const std::string& name, int priority, bool needsFinish = false,
                                bool mustComplete = false)
    {
        TestOperation* operation = ORREX_NEW(TestOperation, kMemBaseObject)(name, needsFinish, mustComplete);
        operation->SetPriority(priority);
        GetPreloadManager().AddToQueue(operation);
        return operation;
    }

    TestOperation(const std::string& name, bool needsFinish, bool mustComplete)
        : m_Name(name), m_NeedsFinish(needsFinish), m_MustComplete(mustComplete)
    {
    }

    void PerformOnLoadingThread() override
    {
        started = true;
        onLoadingThread = !CurrentThreadIsMainThread();
        g_Journal->Add(m_Name);
        // Keeps the loading thread inside this operation until the test clears block. A test must
        // do so before it calls something that waits for the operation, or both threads wait
        // forever.
        while (block)
            Thread::Sleep(0.001);
        // An operation that needs a main-thread finish must not be done yet; FinishOnMainThread
        // marks it later.
        if (!m_NeedsFinish)
            SetFinished();
    }
    void FinishOnMainThread() override
    {
        g_Journal->Add(m_Name + ".finish");
        finishedOnMainThread = CurrentThreadIsMainThread();
        SetFinished();
    }
    bool NeedsMainThreadFinish() override { return m_NeedsFinish; }
    bool MustCompleteImmediately() override { return m_MustComplete; }

    // Atomic because one thread writes while the other polls: the test sets block, the loading
    // thread sets started. The plain flags below are read only after the operation is done.
    std::atomic<bool> block{false};
    std::atomic<bool> started{false};
    bool onLoadingThread = false;
    bool finishedOnMainThread = false;

protected:
    // Protected, so tests cannot delete an operation directly; it goes with its last Release, and
    // g_Deleted counts that.
    ~TestOperation() override { ++g_Deleted; }

private:
    std::string m_Name;
    bool m_NeedsFinish;
    bool m_MustComplete;
};

// Uses the object without a null check, which relies on the manager skipping the callback when its
// object is gone. The user data is a C string that must outlive the operation.
void RecordCallback(Object* object, void* userData)
{
    g_Journal->Add(std::string("callback:") + object->GetClassName() + ":" + static_cast<const char*>(userData));
}

void RecordCleanup(void* userData)
{
    g_Journal->Add(std::string("cleanup:") + static_cast<const char*>(userData));
}

// Gives up after 5000 sleeps of 1 ms, about five seconds or somewhat more, so a thread that never
// starts fails the test instead of hanging it.
void WaitUntil(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag; ++i)
        Thread::Sleep(0.001);
    ASSERT_TRUE(flag);
}

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Journal = &m_Journal;
        g_Deleted = 0;
        SetMainThreadID(GetCurrentThreadID());
    }
    void TearDown() override
    {
        // Releasing the manager may still finish operations, and these write through g_Journal, so
        // the pointer is cleared afterwards.
        ReleasePreloadManager();
        g_Journal = nullptr;
    }
    Journal m_Journal;
};

TEST_F(PreloadManagerTest, HighestPriorityRunsFirstAndTiesGoToTheEarlierOne)
{
    TestOperation* a = TestOperation::Queue("a", 0);
    TestOperation* b = TestOperation::Queue("b", 5);
    TestOperation* c = TestOperation::Queue("c", 5);
    TestOperation* d = TestOperation::Queue("d", -3);
    GetPreloadManager().RunQueueUntilEmpty();
    // Priorities 0, 5, 5, -3 give b, c, a, d: b and c tie at 5 and b was queued earlier, while the
    // negative priority comes after the default 0.
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a", "d"}), m_Journal.Lines());
    for (TestOperation* operation : {a, b, c, d})
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1.0f, operation->GetProgress());
        EXPECT_TRUE(operation->onLoadingThread);
        operation->Release();
    }
}

TEST_F(PreloadManagerTest, MustCompleteOperationMakesOneUpdateRunTheWholeQueue)
{
    TestOperation* first = TestOperation::Queue("background1", 0);
    TestOperation* second = TestOperation::Queue("background2", 0, true);
    // Only this operation must complete at once, but the two ahead of it have the same priority
    // and were queued earlier, so Update has to take them along.
    TestOperation* level = TestOperation::Queue("level", 0, true, true);
    GetPreloadManager().Update();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(level->IsDone());
    EXPECT_TRUE(level->finishedOnMainThread);
    EXPECT_FALSE(GetPreloadManager().IsLoading());
    for (TestOperation* operation : {first, second, level})
        operation->Release();
}

TEST_F(PreloadManagerTest, BackgroundUpdateDoesNotWaitForTheQueue)
{
    TestOperation* slow = TestOperation::Queue("slow", 0);
    slow->block = true;
    GetPreloadManager().Update();
    WaitUntil(slow->started);
    // The operation is still blocked here, and block is cleared only further down. An Update that
    // waited for the queue would never return.
    GetPreloadManager().Update();
    EXPECT_FALSE(slow->IsDone());
    EXPECT_TRUE(GetPreloadManager().IsLoading());
    slow->block = false;
    GetPreloadManager().RunQueueUntilEmpty();
    EXPECT_TRUE(slow->IsDone());
    slow->Release();
}

TEST_F(PreloadManagerTest, ReferencesAreCountedAndTheLastReleaseDeletes)
{
    TestOperation* operation = TestOperation::Queue("a", 0);
    EXPECT_EQ(2u, operation->GetReferenceCount());
    // The count goes from 2 to 3 here and back to 2 once the queue lets go, so the first Release
    // below leaves 1 and the second deletes the operation.
    operation->Retain();
    GetPreloadManager().RunQueueUntilEmpty();
    GetPreloadManager().UpdateStep(); // the queue's reference goes with the finished list
    EXPECT_EQ(2u, operation->GetReferenceCount());
    operation->Release();
    EXPECT_EQ(0, g_Deleted);
    EXPECT_EQ(1u, operation->GetReferenceCount());
    operation->Release();
    EXPECT_EQ(1, g_Deleted);
}

TEST_F(PreloadManagerTest, FinishedCallbackRunsOnceWithItsObjectThenTheCleanup)
{
    Object* target = PlayerTestContext::Create(ClassID::TextAsset);
    char name[] = "x";
    TestOperation* operation = TestOperation::Queue("a", 0, true);
    // Set after queueing but before the queue is run, so the loading thread cannot finish the
    // operation without its callback.
    operation->SetFinishedCallback(&RecordCallback, target, name, &RecordCleanup);
    GetPreloadManager().RunQueueUntilEmpty();
    GetPreloadManager().UpdateStep();
    EXPECT_FALSE(operation->HasFinishedCallback());
    // The cleanup comes last because the callback still reads the user data that a cleanup would
    // normally free.
    EXPECT_EQ((std::vector<std::string>{"a", "a.finish", "callback:TextAsset:x", "cleanup:x"}), m_Journal.Lines());
    operation->Release();
    Object::DestroyLocked(target);
}

TEST_F(PreloadManagerTest, CallbackWhoseObjectIsGoneRunsOnlyTheCleanup)
{
    Object* target = PlayerTestContext::Create(ClassID::TextAsset);
    char name[] = "y";
    TestOperation* operation = TestOperation::Queue("a", 0);
    operation->SetFinishedCallback(&RecordCallback, target, name, &RecordCleanup);
    // The target dies before the operation runs. The callback has to be skipped, yet the cleanup
    // still runs, or the user data would never be freed.
    Object::DestroyLocked(target);
    GetPreloadManager().RunQueueUntilEmpty();
    GetPreloadManager().UpdateStep();
    EXPECT_EQ((std::vector<std::string>{"a", "cleanup:y"}), m_Journal.Lines());
    operation->Release();
}

TEST_F(PreloadManagerTest, StopDropsQueuedOperationsWithTheirCleanupOnly)
{
    // Three strings of one character and its terminator, one per operation, so the journal shows
    // whose callback or cleanup ran.
    char names[3][2] = {"1", "2", "3"};
    Object* target = PlayerTestContext::Create(ClassID::TextAsset);
    // Priority 9 makes this the one operation that the loading thread has started when Stop is
    // called.
    TestOperation* running = TestOperation::Queue("running", 9, true);
    running->block = true;
    TestOperation* queued1 = TestOperation::Queue("queued1", 0);
    TestOperation* queued2 = TestOperation::Queue("queued2", 0);
    running->SetFinishedCallback(&RecordCallback, target, names[0], &RecordCleanup);
    queued1->SetFinishedCallback(&RecordCallback, target, names[1], &RecordCleanup);
    queued2->SetFinishedCallback(&RecordCallback, target, names[2], &RecordCleanup);
    GetPreloadManager().UpdateStep();
    WaitUntil(running->started);
    // Must be cleared before Stop, which waits for the running operation to end.
    running->block = false;
    GetPreloadManager().Stop();

    EXPECT_FALSE(GetPreloadManager().IsThreadRunning());
    EXPECT_FALSE(GetPreloadManager().IsLoading());
    // The started operation is completed in full, with finish, callback and cleanup. The queued
    // ones never run, so they leave only their cleanups, in queue order.
    EXPECT_EQ((std::vector<std::string>{"running", "running.finish", "callback:TextAsset:1", "cleanup:1",
                                        "cleanup:2", "cleanup:3"}),
              m_Journal.Lines());
    EXPECT_TRUE(running->IsDone());
    EXPECT_FALSE(queued1->IsDone());
    // The queue has dropped its reference and only the test's own is left.
    EXPECT_EQ(1u, queued1->GetReferenceCount());

    // New work starts the thread again.
    TestOperation* later = TestOperation::Queue("later", 0);
    GetPreloadManager().RunQueueUntilEmpty();
    EXPECT_TRUE(later->IsDone());
    for (TestOperation* operation : {running, queued1, queued2, later})
        operation->Release();
    Object::DestroyLocked(target);
}

TEST_F(PreloadManagerTest, IntegrationBudgetFollowsTheThreadPriority)
{
    struct Case
    {
        int priority;
        float seconds;
    };
    // The last two cases, 3 and -1, have no budget of their own and fall back to 0.004 s, the same
    // as for priority 1.
    const Case cases[] = {{0, 0.002f}, {1, 0.004f}, {2, 0.010f}, {4, 0.050f}, {3, 0.004f}, {-1, 0.004f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(c.seconds, PreloadManager::GetIntegrationBudget(c.priority));
    }
}

TEST_F(PreloadManagerTest, PrioritySetWhileStoppedIsReplacedWhenTheThreadStarts)
{
    PreloadManager& manager = GetPreloadManager();
    manager.SetThreadPriority(kHighPriority);
    EXPECT_EQ(kHighPriority, manager.GetThreadPriority());
    TestOperation* operation = TestOperation::Queue("a", 0);
    manager.RunQueueUntilEmpty();
    // Running the queue started the thread, and the start put this priority in place of the high
    // one set before. A priority set now, with the thread running, stays.
    EXPECT_EQ(kBelowNormalPriority, manager.GetThreadPriority());
    manager.SetThreadPriority(kNormalPriority);
    EXPECT_EQ(kNormalPriority, manager.GetThreadPriority());
    operation->Release();
}

TEST_F(PreloadManagerTest, LockLoadingKeepsTheThreadFromStartingAnOperation)
{
    PreloadManager& manager = GetPreloadManager();
    manager.LockLoading();
    TestOperation* operation = TestOperation::Queue("a", 0);
    manager.UpdateStep();
    // Longer than one poll, so the thread has had at least one chance to take the operation and
    // must have left it alone because of the lock.
    Thread::Sleep(0.15); // the idle thread polls every 0.1 s
    EXPECT_FALSE(operation->IsDone());
    // Has to come before the queue run, which would otherwise wait for an operation that may not
    // start.
    manager.UnlockLoading();
    manager.RunQueueUntilEmpty();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}
// The manager's waits bounded by half a minute each: a run that returns well
// before that was woken by the loading thread, not by the intervals.
class PreloadManagerWakeTest : public PreloadManagerTest
{
protected:
    static constexpr double kLongSeconds = 30.0;
    void SetUp() override
    {
        PreloadManagerTest::SetUp();
        PreloadWaitIntervals intervals = {kLongSeconds, kLongSeconds, kLongSeconds, kLongSeconds};
        // Set before anything is queued, so the loading thread already uses the long intervals in
        // its first wait.
        GetPreloadManager().SetWaitIntervals(intervals);
        m_Start = std::chrono::steady_clock::now();
    }
    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }
    std::chrono::steady_clock::time_point m_Start;
};

TEST_F(PreloadManagerWakeTest, FinishedOperationsEndTheQueueRunsWaits)
{
    // A plain operation, one that needs its main-thread finish, and one queued
    // while the thread idles after the first run.
    TestOperation* plain = TestOperation::Queue("plain", 0);
    TestOperation* finished = TestOperation::Queue("finished", 0, true);
    GetPreloadManager().RunQueueUntilEmpty();
    // Queued after the first run has emptied the queue, when the loading thread sits in its idle
    // wait and has to be woken by new work.
    TestOperation* later = TestOperation::Queue("later", 0);
    GetPreloadManager().RunQueueUntilEmpty();
    GetPreloadManager().UpdateStep();

    EXPECT_EQ((std::vector<std::string>{"plain", "finished", "finished.finish", "later"}), m_Journal.Lines());
    for (TestOperation* operation : {plain, finished, later})
    {
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
    EXPECT_LT(Elapsed(), kLongSeconds / 2);
}

TEST_F(PreloadManagerWakeTest, LockLoadingAndStopAreWokenByTheLoadingThread)
{
    PreloadManager& manager = GetPreloadManager();
    TestOperation* running = TestOperation::Queue("running", 0);
    running->block = true;
    manager.UpdateStep();
    WaitUntil(running->started);
    // Released from another thread while the main thread waits for the lock.
    Thread releaser;
    // The lambda captures nothing, so it can serve as a plain thread function, and the operation
    // travels as its argument. The 10 ms sleep gives the main thread time to reach LockLoading
    // first.
    releaser.Run(
        [](void* operation) -> void* {
            Thread::Sleep(0.01);
            static_cast<TestOperation*>(operation)->block = false;
            return nullptr;
        },
        running);
    // Returns only when no operation is running, so the blocked one must be done on the next line.
    manager.LockLoading();
    EXPECT_TRUE(running->IsDone());
    manager.UnlockLoading();
    // The releaser writes to the operation, so it has to be over before the test gives up its
    // reference.
    releaser.WaitForExit();
    // The thread now idles in its own long wait; Stop wakes it.
    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_LT(Elapsed(), kLongSeconds / 2);
    running->Release();
}
} // namespace
