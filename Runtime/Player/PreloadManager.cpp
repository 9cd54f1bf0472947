/*
 * Runs queued operations one at a time on a loading thread and completes them on the main thread.
 * The loading thread works under m_LoadingMutex; if an operation needs the main thread, it is
 * published in m_AwaitingFinish and the loading thread blocks until UpdateStep has finished it.
 * Done operations collect in m_Finished, from which the main thread calls their callbacks and
 * drops the queue's references. The main thread must therefore keep stepping, and the waiting
 * loops in RunQueueUntilEmpty, LockLoading and Stop call UpdateStep on each pass.
 */
#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/PlayerIdleWait.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/CurrentThread.h"

namespace
{
const size_t kLoadingThreadStackSize = 0x80000;
const int kLoadingThreadProcessor = 1;

PreloadManager* g_PreloadManager = nullptr;
bool g_CompletesEachFrame = false;
} // namespace

bool PreloadManagerOperation::IsDone()
{
    return AtomicLoad(&m_Done);
}

// The loading thread writes the progress, also through LoadProgress's
// pointer, while the main thread reads it.
float PreloadManagerOperation::GetProgress()
{
    return AtomicLoad(&m_Progress);
}

void PreloadManagerOperation::SetProgress(float progress)
{
    AtomicStore(&m_Progress, progress);
}

void PreloadManagerOperation::SetFinished()
{
    // Stored before the flag, so polling code does not meet a done operation with its progress
    // below 1.
    AtomicStore(&m_Progress, 1.0f);
    AtomicStore(&m_Done, true);
}

PreloadWaitIntervals DefaultPreloadWaitIntervals()
{
    // These are upper limits in seconds; a signal can end each of the waits sooner.
    PreloadWaitIntervals intervals;
    intervals.runQueue = PlayerIdleSeconds();
    intervals.loadingIdle = 0.1;
    intervals.stop = 0.01;
    intervals.lockLoading = 0.004;
    return intervals;
}

PreloadManager::PreloadManager()
    : m_Intervals(DefaultPreloadWaitIntervals())
    , m_CurrentOperation(nullptr)
    , m_AwaitingFinish(nullptr)
    , m_ManagedDomain(nullptr)
    , m_QuitRequested(false)
    , m_LoopLeft(false)
    , m_FinishingOnMainThread(false)
    , m_LocksSkipped(0)
    , m_RunQueuePasses(0)
{
    m_Thread.SetName("OrrexPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    MutexAutoLock lock(m_QueueMutex);
    // This is the queue's own reference; ProcessFinishedList or Stop releases it. Queuing does not
    // start the thread, which is left to the next UpdateStep.
    operation->Retain();
    m_Queue.push_back(operation);
    m_WorkWake.Signal();
}

void* PreloadManager::LoadingThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->RunLoadingThread();
    return nullptr;
}

void PreloadManager::RunLoadingThread()
{
    // UpdateStep stores the domain before it starts the thread. It is null when the managed
    // runtime was not running, and the thread then neither attaches nor detaches.
    MonoDomain* domain = m_ManagedDomain;
    m_ManagedDomain = nullptr;
    const bool attached = domain != nullptr && AttachCurrentThreadToMono(domain) != 0;

    // Tested only between operations, so one that has begun runs to its end before the thread
    // leaves.
    while (!AtomicLoad(&m_QuitRequested))
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_QueueMutex.Unlock();
            m_WorkWake.Wait(m_Intervals.loadingIdle);
            continue;
        }
        // Ties go to the operation queued first.
        size_t best = 0;
        for (size_t i = 1; i < m_Queue.size(); ++i)
        {
            // Strictly greater, so priorities 0, 5, 5 pick index 1.
            if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
                best = i;
        }
        PreloadManagerOperation* operation = m_Queue[best];
        // Set under the same lock as the removal from the queue, so IsLoading cannot see a moment
        // with neither.
        m_CurrentOperation = operation;
        m_Queue.erase(m_Queue.begin() + best);
        m_QueueMutex.Unlock();
        m_MainThreadWake.Signal();

        m_LoadingMutex.Lock();
        operation->PerformOnLoadingThread();
        if (operation->NeedsMainThreadFinish())
        {
            AtomicStore(&m_AwaitingFinish, operation);
            FullMemoryBarrier();
            m_MainThreadWake.Signal();
            // m_LoadingMutex stays held during this wait, so the main-thread finish counts as
            // loading for other threads.
            m_FinishSemaphore.WaitForSignal();
        }
        // Once this lock is released the main thread may drop the last reference, so the operation
        // is not touched afterwards.
        m_QueueMutex.Lock();
        m_Finished.push_back(operation);
        m_CurrentOperation = nullptr;
        m_QueueMutex.Unlock();
        m_LoadingMutex.Unlock();
        m_MainThreadWake.Signal();
    }
    AtomicStore(&m_LoopLeft, true);
    m_MainThreadWake.Signal();

    if (attached)
        DetachCurrentThreadFromMono();
}

float PreloadManager::GetIntegrationBudget(int priority)
{
    int milliseconds;
    switch (priority)
    {
    case kLowPriority: milliseconds = 2; break;
    case kBelowNormalPriority: milliseconds = 4; break;
    case kNormalPriority: milliseconds = 10; break;
    case kHighPriority: milliseconds = 50; break;
    default: milliseconds = 4; break;
    }
    // The result is in seconds: kNormalPriority gives 10 / 1000 = 0.01. An unlisted priority gets
    // the 4 ms of kBelowNormalPriority.
    return float(milliseconds) / 1000.0f;
}

void PreloadManager::UpdateStep()
{
    // Not while Stop waits for the thread to leave.
    if (!m_Thread.IsRunning() && !AtomicLoad(&m_QuitRequested))
    {
        bool hasWork;
        {
            MutexAutoLock lock(m_QueueMutex);
            hasWork = !m_Queue.empty();
        }
        if (hasWork)
        {
            // A thread that ran before and stopped must be joined before it runs again.
            m_Thread.WaitForExit();
            m_ManagedDomain = IsManagedRuntimeStarted() ? mono_domain_get() : nullptr;
            m_Thread.SetPriority(kBelowNormalPriority);
            // Cleared before the start; left over from an earlier run, it would make Stop leave
            // its stepping loop too early.
            AtomicStore(&m_LoopLeft, false);
            if (PersistentManager* persistent = GetPersistentManager())
                persistent->SetIntegrationReadyWake(&m_MainThreadWake);
            m_Thread.Run(&LoadingThreadEntry, this, kLoadingThreadStackSize, kLoadingThreadProcessor);
        }
    }

    RunFrameStep(GetFrameSubsystems().uploadThreadLoadedTextures);

    // The budget follows the thread's priority, so SetThreadPriority also changes how long one
    // step may spend on integration.
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->IntegrateThreadedObjects(GetIntegrationBudget(m_Thread.GetPriority()));

    PreloadManagerOperation* awaiting = AtomicLoad(&m_AwaitingFinish);
    if (awaiting != nullptr)
    {
        // Cleared before the call, so an UpdateStep reached from inside the completion does not
        // finish the same operation twice.
        AtomicStore(&m_AwaitingFinish, static_cast<PreloadManagerOperation*>(nullptr));
        m_FinishingOnMainThread = true;
        awaiting->FinishOnMainThread();
        m_FinishingOnMainThread = false;
        FullMemoryBarrier();
        m_FinishSemaphore.Signal();
    }

    ProcessFinishedList();
}

void PreloadManager::ProcessFinishedList()
{
    OperationList finished;
    {
        MutexAutoLock lock(m_QueueMutex);
        // The list is swapped out so that callbacks run without the queue lock and can queue
        // further operations.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeFinishedCallback();
        operation->Release();
    }
}

void PreloadManager::Update()
{
    bool mustComplete = false;
    {
        MutexAutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteImmediately();
        if (m_CurrentOperation != nullptr)
            mustComplete = mustComplete || m_CurrentOperation->MustCompleteImmediately();
    }
    // One operation that must complete makes the whole queue run, including entries that could
    // have waited, because the loop ends only when IsLoading is false.
    if (mustComplete || g_CompletesEachFrame)
        RunQueueUntilEmpty();
    else
        UpdateStep();
}

bool PreloadManager::IsWaitingForMainThread()
{
    if (AtomicLoad(&m_AwaitingFinish) != nullptr)
        return true;
    MutexAutoLock lock(m_QueueMutex);
    return !m_Finished.empty();
}

bool PreloadManager::IsLoading()
{
    // A lock the calling thread holds itself, taken through LockLoading, does not count as
    // loading.
    if (m_LoadingMutex.IsLockedByOtherThread())
        return true;
    MutexAutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::RunQueueUntilEmpty()
{
    while (IsLoading())
    {
        ++m_RunQueuePasses;
        UpdateStep();
        // Objects that wait for integration but cannot be taken yet (the
        // loading thread still reads its batch, or the first one is not read
        // whole) are waited for like the rest: the loading thread wakes us
        // when they can be. Looking again at once would take the processor
        // from the thread we wait for (on two cores, thousands of passes a
        // level load).
        PersistentManager* persistent = GetPersistentManager();
        if (persistent == nullptr || !persistent->HasIntegrationReady())
            m_MainThreadWake.Wait(m_Intervals.runQueue);
    }
}

void PreloadManager::LockLoading()
{
    // Waiting for the lock there would never end: its holder waits for us.
    if (m_FinishingOnMainThread && CurrentThreadIsMainThread())
    {
        // Counted so that the matching UnlockLoading leaves the mutex alone: after two skipped
        // locks, the next two unlocks on the main thread only bring the count back to 0.
        ++m_LocksSkipped;
        return;
    }
    while (!m_LoadingMutex.TryLock())
    {
        // The holder may be waiting for its main-thread finish or for integration, so a plain
        // blocking lock here could wait forever.
        UpdateStep();
        m_MainThreadWake.Wait(m_Intervals.lockLoading);
    }
}

void PreloadManager::UnlockLoading()
{
    if (m_LocksSkipped > 0 && CurrentThreadIsMainThread())
    {
        --m_LocksSkipped;
        return;
    }
    m_LoadingMutex.Unlock();
}

void PreloadManager::SetThreadPriority(int priority)
{
    m_Thread.SetPriority(static_cast<ThreadPriority>(priority));
}

void PreloadManager::Stop()
{
    // While this is set, UpdateStep does not start a new thread for operations still queued.
    AtomicStore(&m_QuitRequested, true);
    m_WorkWake.Signal();
    // A loading thread waiting for its main-thread finish needs these steps to
    // reach its loop test. Past its loop it only leaves the managed runtime.
    while (m_Thread.IsRunning() && !AtomicLoad(&m_LoopLeft))
    {
        UpdateStep();
        m_MainThreadWake.Wait(m_Intervals.stop);
    }
    m_Thread.WaitForExit();
    PersistentManager* persistent = GetPersistentManager();
    // The persistent manager holds a pointer to this object's member, which must be withdrawn
    // before the object goes. A wake that someone else installed is left in place.
    if (persistent != nullptr && persistent->GetIntegrationReadyWake() == &m_MainThreadWake)
        persistent->SetIntegrationReadyWake(nullptr);
    // Reset once the thread is joined, so the manager can be used again: a later queued operation
    // starts a new thread.
    AtomicStore(&m_QuitRequested, false);
    ProcessFinishedList();

    MutexAutoLock lock(m_QueueMutex);
    // Finished operations had their callbacks just above; those never started have them cancelled
    // and only lose the queue's reference.
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CancelFinishedCallback();
        operation->Release();
    }
    m_Queue.clear();
    m_Finished.clear();
    m_ManagedDomain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    // Made on first use, also after a release; GetPreloadManagerPtr is the way to ask without
    // creating one.
    if (g_PreloadManager == nullptr)
        g_PreloadManager = ORREX_NEW(PreloadManager, kMemSerialization)();
    return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return g_PreloadManager;
}

void SetPreloadCompletesEachFrame(bool on)
{
    g_CompletesEachFrame = on;
}

void StopPreloadManager()
{
    if (g_PreloadManager != nullptr)
        g_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    if (g_PreloadManager == nullptr)
        return;
    PreloadManager* manager = g_PreloadManager;
    // Cleared before the deletion, because the destructor's Stop still runs steps and callbacks,
    // and code called from them should find no manager rather than one being destroyed.
    g_PreloadManager = nullptr;
    ORREX_DELETE(manager, kMemSerialization);
}
