#pragma once
// A pool of "OrrexWorker" threads running groups of small jobs. The thread
// that begins a group submits its jobs and waits for it, running the group's
// remaining jobs itself while it waits. With no workers (a single-core
// device) every job runs at once inside SubmitJob.
//
// Job functions must be safe to run in parallel with each other and with the
// main thread. Each worker has its own temp allocator.

#include "Platform/posix/SystemInfo.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/SemaphoreLock.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class Thread;

typedef void* (*JobFunction)(void* userData);

struct Job
{
    JobFunction function;
    void* userData;
    // Where the result is stored; null for none.
    void** result;
};

struct JobGroup
{
    // -1 while free; otherwise 1 (the owner's guard) + jobs not yet finished.
    int outstanding;
    // Workers currently taking jobs from this group.
    int workersInside;
    int nextJob;
    int jobCount;
    dynamic_array<Job> jobs;
    Semaphore doneSemaphore;
};

class JobScheduler
{
public:
    static constexpr int kGroupCount = 4;
    static constexpr int kMaxWorkers = 128;
    // How long a thread spins before sleeping: one worker out of jobs looks
    // for the next group's (the passes of a frame come microseconds apart),
    // and the owner waits for its last jobs to end (short jobs end sooner
    // than a sleeping thread wakes).
    static constexpr double kSpinSeconds = 100e-6;

    // Starts min(processorCount - 1, 128) workers (none below 2 processors).
    explicit JobScheduler(int processorCount);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A free group sized for maxJobs submissions, or -1 (logged) when all
    // four are in use.
    int BeginGroup(int maxJobs);
    // False (logged) for an invalid group or a group already holding its
    // maximum number of jobs.
    bool SubmitJob(int group, JobFunction function, void* userData, void** result);
    // Returns once every job of the group has finished; the group is then free.
    void WaitForGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }

private:
    static void* WorkerLoop(void* scheduler);
    bool IsValidGroup(int group) const;
    bool TakeJob(int group, Job& job);
    // Whether any group holds a job not yet taken; read without the lock.
    bool AnyJobWaiting();
    void RunJob(int group, const Job& job);
    void WakeWorkers(int count);

    JobGroup m_Groups[kGroupCount];
    int m_GroupCount;
    int m_WorkerCount;
    Thread* m_Workers;
    bool m_Quit;
    SemaphoreLock m_GroupTableLock;
    Semaphore m_WakeSemaphore;
    int m_IdleWorkers;
    int m_SpinningWorkers;
    int m_ActiveGroup;
};

// The engine's scheduler, between CreateJobScheduler and DestroyJobScheduler;
// null outside them (tests, tools, a start-up that failed), when callers run
// their jobs inline.
JobScheduler* GetJobScheduler();
void CreateJobScheduler(int processorCount = GetProcessorCount());
void DestroyJobScheduler();
