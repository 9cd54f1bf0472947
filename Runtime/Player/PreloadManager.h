#pragma once
// The preload manager: one loading thread ("OrrexPreload") that runs queued
// operations in priority order, and the main-thread side that integrates
// what the thread read within a per-frame budget, finishes operations that
// need the main thread and runs their finished callbacks.
//
// Locks: the queue mutex guards the queue, the finished list and the current
// operation; the loading thread holds the loading mutex for a whole
// operation, and takes the queue mutex inside it. The main thread never holds
// the queue mutex while it calls into an operation.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Settings/AsyncOperation.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/WakeEvent.h"

// A queued operation: its work on the loading thread and, when it asks for
// it, a finish on the main thread while the loading thread waits.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation() : m_Priority(0), m_Done(false), m_Progress(0.0f) {}

    bool IsDone() override;
    float GetProgress() override;
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }

    virtual void PerformOnLoadingThread() = 0;
    virtual void FinishOnMainThread() {}
    virtual bool NeedsMainThreadFinish() { return false; }
    // While any queued or running operation answers true, the per-frame update
    // runs the whole queue to completion.
    virtual bool MustCompleteImmediately() { return false; }

protected:
    // Progress 1, a full barrier, then the done flag, so that a reader that
    // sees done also sees the final progress.
    void SetFinished();
    // The loading thread's progress target.
    float* GetProgressDestination() { return &m_Progress; }
    void SetProgress(float progress);

private:
    int m_Priority;
    bool m_Done;
    float m_Progress;
};

// The longest each of the manager's waits lasts when nothing wakes it. Each
// is a wait on the condition its loop looks at, so that only the idle time
// between two looks falls when the other thread is quick.
struct PreloadWaitIntervals
{
    // RunQueueUntilEmpty, while no read object can be integrated [Units: s]
    double runQueue;
    // The loading thread's empty queue [Units: s]
    double loadingIdle;
    // Stop, while the thread finishes [Units: s]
    double stop;
    // LockLoading, while an operation holds the loading mutex [Units: s]
    double lockLoading;
};
// PlayerIdleSeconds (0.02), 0.1, 0.01 and 0.004.
PreloadWaitIntervals DefaultPreloadWaitIntervals();

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread. The queue takes one reference.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once a frame: the whole queue when an operation must complete now (or
    // every frame under SetPreloadCompletesEachFrame), else one UpdateStep.
    void Update();
    // Starts the thread when work waits, uploads textures the thread read,
    // integrates within the budget, finishes the operation that waits for the
    // main thread and runs the finished callbacks.
    void UpdateStep();
    // Returns once nothing is queued or running; the last operation's
    // callback may still wait for the next UpdateStep. Between two steps it
    // waits for the loading thread (at most the run-queue interval) unless
    // read objects can be integrated at once.
    void RunQueueUntilEmpty();
    // How many steps RunQueueUntilEmpty has made since the manager was made.
    unsigned GetRunQueuePasses() const { return m_RunQueuePasses; }
    bool IsLoading();
    // Whether an operation waits for its main-thread finish, or finished
    // operations wait for their callbacks: the next UpdateStep moves on.
    bool IsWaitingForMainThread();

    // Holds off the loading thread between two operations. Inside an
    // operation's main-thread finish the loading thread waits in that
    // operation already: there the pair does nothing.
    void LockLoading();
    void UnlockLoading();

    // 0 low, 1 below normal, 2 normal, 4 high; starting the thread sets 1.
    void SetThreadPriority(int priority);
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    // Seconds of main-thread integration per frame for a thread priority.
    static float GetIntegrationBudget(int priority);

    // Lets the thread finish its operation and exit; queued operations are
    // dropped with their clean-up callbacks. New work restarts the thread.
    void Stop();

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    void SetWaitIntervals(const PreloadWaitIntervals& intervals) { m_Intervals = intervals; }

private:
    typedef vector_labeled<PreloadManagerOperation*, kMemSerialization> OperationList;

    static void* LoadingThreadEntry(void* manager);
    void RunLoadingThread();
    void ProcessFinishedList();

    Thread m_Thread;
    Semaphore m_FinishSemaphore;
    // Wakes the idle loading thread: a queued operation or the quit request.
    WakeEvent m_WorkWake;
    // Wakes the main thread's waits: the loading thread took or finished an
    // operation, awaits its main-thread finish, allowed integration or left
    // its loop.
    WakeEvent m_MainThreadWake;
    PreloadWaitIntervals m_Intervals;
    Mutex m_QueueMutex;
    Mutex m_LoadingMutex;
    OperationList m_Queue;
    OperationList m_Finished;
    PreloadManagerOperation* m_CurrentOperation;
    PreloadManagerOperation* m_AwaitingFinish;
    MonoDomain* m_ManagedDomain;
    bool m_QuitRequested;
    // Raised by the loading thread once it will take no further operation.
    bool m_LoopLeft;
    // Main thread only: inside FinishOnMainThread, and the LockLoading calls
    // made there that took no lock.
    bool m_FinishingOnMainThread;
    int m_LocksSkipped;
    unsigned m_RunQueuePasses;
};

// Made on first use.
PreloadManager& GetPreloadManager();
// Null when none was made.
PreloadManager* GetPreloadManagerPtr();
// On: each Update runs the queue until it is empty, so that a load takes the
// same frames in every run, however fast the loading thread is (the
// player's fixed-frame-time runs repeat exactly). Off by default.
void SetPreloadCompletesEachFrame(bool on);
void StopPreloadManager();
// Stops and destroys the manager; the next GetPreloadManager makes a new one.
void ReleasePreloadManager();
