#include "Runtime/Core/Threads/JobScheduler.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <new>

namespace
{
JobScheduler* g_JobScheduler = nullptr;

int RoundUpTo256(int count)
{
    return (count + 255) & ~255;
}

// Pauses until done() holds or seconds have passed; the clock is read every
// 16 pauses. True when done() held.
template<class Done>
bool SpinFor(double seconds, const Done& done)
{
    const double start = GetTimeSinceStartup();
    for (int spin = 1;; ++spin)
    {
        if (done())
            return true;
        CpuRelax();
        if ((spin & 15) == 0 && GetTimeSinceStartup() - start > seconds)
            return done();
    }
}
} // namespace

JobScheduler::JobScheduler(int processorCount)
    : m_GroupCount(kGroupCount), m_WorkerCount(0), m_Workers(nullptr), m_Quit(false), m_IdleWorkers(0),
      m_SpinningWorkers(0), m_ActiveGroup(0)
{
    for (JobGroup& group : m_Groups)
    {
        group.outstanding = -1;
        group.workersInside = 0;
        group.nextJob = 0;
        group.jobCount = 0;
    }

    int workers = processorCount - 1;
    if (workers > kMaxWorkers)
        workers = kMaxWorkers;
    if (workers < 1)
        return;
    m_Workers = static_cast<Thread*>(MallocLabeled(sizeof(Thread) * workers, alignof(Thread) > 16 ? alignof(Thread) : 16,
                                                   kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Workers == nullptr)
        return;
    m_WorkerCount = workers;
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        Thread* worker = new (&m_Workers[i]) Thread();
        worker->SetName("OrrexWorker");
        worker->Run(&JobScheduler::WorkerLoop, this, 0, -1);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount == 0)
        return;
    AtomicStore(&m_Quit, true);
    FullMemoryBarrier();
    for (int i = 0; i < m_WorkerCount; ++i)
        m_WakeSemaphore.Signal();
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].WaitForExit(true);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~Thread();
    FreeLabeled(m_Workers, kMemDefault);
}

bool JobScheduler::IsValidGroup(int group) const
{
    if (group >= 0 && group < m_GroupCount)
        return true;
    ErrorString("Invalid job group ID");
    return false;
}

int JobScheduler::BeginGroup(int maxJobs)
{
    m_GroupTableLock.Lock();
    int index = -1;
    for (int i = 0; i < m_GroupCount && index < 0; ++i)
        if (AtomicLoad(&m_Groups[i].outstanding) == -1)
            index = i;
    if (index < 0)
    {
        m_GroupTableLock.Unlock();
        ErrorString("JobScheduler: too many job groups");
        return -1;
    }

    JobGroup& group = m_Groups[index];
    AtomicStore(&group.outstanding, 1);
    // Workers may still be leaving the group from its previous use, which
    // they do without the lock; none can enter while it is held.
    while (AtomicLoad(&group.workersInside) != 0)
        CpuRelax();
    AtomicStore(&group.jobCount, 0);
    AtomicStore(&group.nextJob, 0);
    if (maxJobs < 0)
        maxJobs = 0;
    group.jobs.reserve((size_t)RoundUpTo256(maxJobs));
    group.jobs.resize_uninitialized((size_t)maxJobs);
    m_GroupTableLock.Unlock();
    return index;
}

bool JobScheduler::SubmitJob(int group, JobFunction function, void* userData, void** result)
{
    // Checked even without workers, so that a bad ID is never reported as
    // a success.
    if (!IsValidGroup(group))
        return false;
    if (m_WorkerCount == 0)
    {
        void* value = function(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }

    JobGroup& jobGroup = m_Groups[group];
    // Only the owner submits, so the count cannot change under us.
    int index = AtomicLoad(&jobGroup.jobCount);
    if ((size_t)index >= jobGroup.jobs.size())
    {
        ErrorString("JobScheduler: too many jobs for the group");
        return false;
    }
    AtomicIncrement(&jobGroup.outstanding);
    Job& job = jobGroup.jobs[(size_t)index];
    job.function = function;
    job.userData = userData;
    job.result = result;
    int count = AtomicIncrement(&jobGroup.jobCount);

    WakeWorkers(count - AtomicLoad(&jobGroup.nextJob));
    return true;
}

void JobScheduler::WakeWorkers(int count)
{
    count -= AtomicLoad(&m_SpinningWorkers);
    for (int woken = 0; woken < count && AtomicLoad(&m_IdleWorkers) > 0; ++woken)
    {
        if (AtomicDecrement(&m_IdleWorkers) < 0)
        {
            AtomicIncrement(&m_IdleWorkers);
            return;
        }
        m_WakeSemaphore.Signal();
    }
}

bool JobScheduler::TakeJob(int group, Job& job)
{
    JobGroup& jobGroup = m_Groups[group];
    for (;;)
    {
        int next = AtomicLoad(&jobGroup.nextJob);
        int count = AtomicLoad(&jobGroup.jobCount);
        if (next >= count)
            return false;
        if (AtomicCompareExchange(&jobGroup.nextJob, next + 1, next))
        {
            job = jobGroup.jobs[(size_t)next];
            return true;
        }
    }
}

bool JobScheduler::AnyJobWaiting()
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (AtomicLoad(&m_Groups[i].nextJob) < AtomicLoad(&m_Groups[i].jobCount))
            return true;
    return false;
}

void JobScheduler::RunJob(int group, const Job& job)
{
    void* value = job.function(job.userData);
    if (job.result != nullptr)
    {
        FullMemoryBarrier();
        *job.result = value;
    }
    JobGroup& jobGroup = m_Groups[group];
    if (AtomicDecrement(&jobGroup.outstanding) == 0)
        jobGroup.doneSemaphore.Signal();
}

void* JobScheduler::WorkerLoop(void* argument)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(argument);
    int current = -1;
    while (!AtomicLoad(&scheduler->m_Quit))
    {
        Job job;
        bool found = current != -1 && current == AtomicLoad(&scheduler->m_ActiveGroup) && scheduler->TakeJob(current, job);
        if (!found)
        {
            // Done with the group's job array: leaving needs no lock, so the
            // group's next owner does not wait for this worker to get it.
            if (current != -1)
                AtomicDecrement(&scheduler->m_Groups[current].workersInside);
            current = -1;
            scheduler->m_GroupTableLock.Lock();
            int active = AtomicLoad(&scheduler->m_ActiveGroup);
            for (int i = 0; i < scheduler->m_GroupCount && !found; ++i)
            {
                int candidate = (active + i) % scheduler->m_GroupCount;
                // Counted inside before touching the group's job array.
                AtomicIncrement(&scheduler->m_Groups[candidate].workersInside);
                if (scheduler->TakeJob(candidate, job))
                {
                    found = true;
                    current = candidate;
                    AtomicStore(&scheduler->m_ActiveGroup, candidate);
                }
                else
                    AtomicDecrement(&scheduler->m_Groups[candidate].workersInside);
            }
            scheduler->m_GroupTableLock.Unlock();
        }
        if (found)
        {
            scheduler->RunJob(current, job);
            continue;
        }
        // One worker at a time spins, standing in for a sleeper that
        // SubmitJob would otherwise wake; more would only crowd the lock
        // when the job comes.
        if (AtomicCompareExchange(&scheduler->m_SpinningWorkers, 1, 0))
        {
            const bool waiting = SpinFor(kSpinSeconds, [scheduler] {
                return AtomicLoad(&scheduler->m_Quit) || scheduler->AnyJobWaiting();
            });
            AtomicDecrement(&scheduler->m_SpinningWorkers);
            if (waiting)
                continue;
        }
        AtomicIncrement(&scheduler->m_IdleWorkers);
        // A job submitted as the spin ended may have counted on this worker:
        // take it out of the idle count again, unless a waker already has,
        // whose signal is then this worker's.
        if (scheduler->AnyJobWaiting())
        {
            if (AtomicDecrement(&scheduler->m_IdleWorkers) >= 0)
                continue;
            AtomicIncrement(&scheduler->m_IdleWorkers);
        }
        scheduler->m_WakeSemaphore.WaitForSignal();
    }
    return nullptr;
}

void JobScheduler::WaitForGroup(int group)
{
    if (!IsValidGroup(group))
        return;
    JobGroup& jobGroup = m_Groups[group];
    if (AtomicDecrement(&jobGroup.outstanding) != 0)
    {
        AtomicStore(&m_ActiveGroup, group);
        Job job;
        while (TakeJob(group, job))
            RunJob(group, job);
        // The last job's end signals the semaphore; a wait that starts after
        // it takes no sleep.
        SpinFor(kSpinSeconds, [&jobGroup] { return AtomicLoad(&jobGroup.outstanding) == 0; });
        jobGroup.doneSemaphore.WaitForSignal();
    }
    AtomicDecrement(&jobGroup.outstanding);
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}

void CreateJobScheduler(int processorCount)
{
    if (g_JobScheduler == nullptr)
        g_JobScheduler = ORREX_NEW(JobScheduler, kMemDefault)(processorCount);
}

void DestroyJobScheduler()
{
    ORREX_DELETE(g_JobScheduler, kMemDefault);
    g_JobScheduler = nullptr;
}
