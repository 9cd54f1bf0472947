/*
 * Checks the job scheduler from taking a group to collecting its results. An owner takes one of a
 * few groups with BeginGroup, adds jobs with SubmitJob, and calls WaitForGroup, which waits for
 * them and also frees the group for reuse. The processor count is passed in, so the tests cover
 * both a scheduler without workers, where jobs run inside SubmitJob, and one with several. Job
 * data and result slots belong to the tests and must stay alive until the wait returns.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// Processor counts that give no workers and some workers, whatever the machine.
const int kSingleCore = 1;
// Gives three workers, one fewer than the processors.
const int kQuadCore = 4;

struct CountingJob
{
    int* counter;
    int value;
    ThreadID ranOn;
};

// Counts atomically because jobs on different workers share one counter. The result is the doubled
// value stored in the pointer itself, so 5 comes back as 10; the cast through intptr_t widens the
// int to pointer size.
void* Count(void* data)
{
    CountingJob* job = static_cast<CountingJob*>(data);
    AtomicIncrement(job->counter);
    job->ranOn = GetCurrentThreadID();
    return reinterpret_cast<void*>(static_cast<intptr_t>(job->value * 2));
}

void* Nothing(void*)
{
    return nullptr;
}

// Holds a worker until the test signals release, so the test can look at the fields while the job
// is still running.
struct BlockingJob
{
    Semaphore release;
    int started = 0;
    ThreadID ranOn;
    size_t tempReservedBytes = 0;
};

void* Block(void* data)
{
    BlockingJob* job = static_cast<BlockingJob*>(data);
    job->ranOn = GetCurrentThreadID();
    // Read on the thread that runs the job, because the temp allocator's reserved size depends on
    // the caller.
    job->tempReservedBytes = GetMemoryManager().GetAllocator(kMemDefaultTemp)->GetReservedBytes();
    // Set last, so that a test that sees 1 can read ranOn and tempReservedBytes, which are written
    // before it.
    AtomicStore(&job->started, 1);
    job->release.WaitForSignal();
    return nullptr;
}
} // namespace

TEST(JobScheduler, StartsOneWorkerFewerThanTheProcessorsUpTo128)
{
    struct Case
    {
        int processors;
        int workers;
    };
    // The result is clamped at both ends: 0 processors give 0 workers and not -1, 129 give exactly
    // 128, and 300 stay at 128.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}, {129, 128}, {300, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.processors);
        JobScheduler scheduler(c.processors);
        EXPECT_EQ(c.workers, scheduler.GetWorkerCount());
    }
}

TEST(JobScheduler, WithoutWorkersEveryJobRunsInsideSubmitJob)
{
    JobScheduler scheduler(kSingleCore);
    int counter = 0;
    // The maximum is 2, yet four jobs are accepted below: without workers a job is run at once and
    // the limit is not applied.
    int group = scheduler.BeginGroup(2);
    ASSERT_GE(group, 0);
    CountingJob jobs[3] = {{&counter, 5, ThreadID()}, {&counter, 6, ThreadID()}, {&counter, 7, ThreadID()}};
    void* results[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(scheduler.SubmitJob(group, &Count, &jobs[i], &results[i]));
        EXPECT_EQ(i + 1, counter) << "ran before SubmitJob returned";
        EXPECT_EQ(reinterpret_cast<void*>(static_cast<intptr_t>(jobs[i].value * 2)), results[i]);
        EXPECT_TRUE(EqualsCurrentThreadID(jobs[i].ranOn));
    }
    EXPECT_TRUE(scheduler.SubmitJob(group, &Count, &jobs[0], nullptr)) << "no result pointer is fine";
    scheduler.WaitForGroup(group);

    // Waiting freed the group: all four can be taken again.
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        EXPECT_EQ(i, scheduler.BeginGroup(1));
    // Each group taken above is waited for, even with no jobs, so that none is still held when the
    // scheduler is destroyed.
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        scheduler.WaitForGroup(i);
}

TEST(JobScheduler, AFifthGroupIsRefused)
{
    for (int processors : {kSingleCore, kQuadCore})
    {
        SCOPED_TRACE(processors);
        JobScheduler scheduler(processors);
        LogCapture log;
        int groups[JobScheduler::kGroupCount];
        for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        {
            // IDs are given out from the lowest free slot, starting at 0.
            groups[i] = scheduler.BeginGroup(8);
            EXPECT_EQ(i, groups[i]);
        }
        EXPECT_EQ(-1, scheduler.BeginGroup(8));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("JobScheduler: too many job groups", log.Entries()[0].message);
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);

        // Only group 2 is freed, so the next BeginGroup must return 2. That makes groups[2] valid
        // again for the closing loop.
        scheduler.WaitForGroup(groups[2]);
        EXPECT_EQ(2, scheduler.BeginGroup(8)) << "a waited group is free again";
        for (int group : groups)
            scheduler.WaitForGroup(group);
    }
}

TEST(JobScheduler, InvalidGroupIDsAreRefused)
{
    for (int processors : {kSingleCore, kQuadCore})
    {
        JobScheduler scheduler(processors);
        // One ID just below the valid range, one just above it and one far outside.
        for (int group : {-1, JobScheduler::kGroupCount, 1000})
        {
            SCOPED_TRACE(testing::Message() << processors << " processors, group " << group);
            LogCapture log;
            int counter = 0;
            CountingJob job = {&counter, 1, ThreadID()};
            EXPECT_FALSE(scheduler.SubmitJob(group, &Count, &job, nullptr));
            // Must return and not block on a group that does not exist. It logs its own error, so
            // two entries are expected, one from SubmitJob and one from here.
            scheduler.WaitForGroup(group);
            EXPECT_EQ(0, counter) << "the job never ran";
            ASSERT_EQ(2u, log.Count());
            EXPECT_EQ("Invalid job group ID", log.Entries()[0].message);
            EXPECT_EQ("Invalid job group ID", log.Entries()[1].message);
            EXPECT_EQ(kErrorMode, log.Entries()[1].mode);
        }
    }
}

TEST(JobScheduler, SubmittingPastTheGroupsMaximumIsRefused)
{
    JobScheduler scheduler(kQuadCore);
    LogCapture log;
    int group = scheduler.BeginGroup(2);
    EXPECT_TRUE(scheduler.SubmitJob(group, &Nothing, nullptr, nullptr));
    EXPECT_TRUE(scheduler.SubmitJob(group, &Nothing, nullptr, nullptr));
    // Refused even if the first two jobs have already finished: the maximum counts submissions
    // over the life of the group, not jobs still pending.
    EXPECT_FALSE(scheduler.SubmitJob(group, &Nothing, nullptr, nullptr));
    scheduler.WaitForGroup(group);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("JobScheduler: too many jobs for the group", log.Entries()[0].message);
}

TEST(JobScheduler, WorkersRunJobsWithTheirOwnTempAllocator)
{
    JobScheduler scheduler(kQuadCore);
    BlockingJob blocker;
    // The loop below can add up to 63 empty jobs, for tries 1 to 63; with the blocking job that is
    // exactly 64.
    int group = scheduler.BeginGroup(64);
    ASSERT_TRUE(scheduler.SubmitJob(group, &Block, &blocker, nullptr));
    // A worker that was about to sleep can miss a submission; each further
    // one wakes a worker, which takes the oldest job first.
    for (int tries = 1; AtomicLoad(&blocker.started) == 0 && tries < 64; ++tries)
    {
        Thread::Sleep(0.05);
        if (AtomicLoad(&blocker.started) == 0)
            scheduler.SubmitJob(group, &Nothing, nullptr, nullptr);
    }
    ASSERT_EQ(1, AtomicLoad(&blocker.started)) << "no worker took the job";
    EXPECT_FALSE(EqualsCurrentThreadID(blocker.ranOn));
    EXPECT_EQ(kThreadTempAllocatorSize, blocker.tempReservedBytes);
    // Has to come before the wait: the job returns only after this signal, so waiting first would
    // never end.
    blocker.release.Signal();
    scheduler.WaitForGroup(group);
}

TEST(JobScheduler, EveryJobRunsOnceAndStoresItsResult)
{
    JobScheduler scheduler(kQuadCore);
    const int kJobs = 2000;
    int counter = 0;
    // Both vectors get their full size up front, because SubmitJob is given the addresses of their
    // elements.
    std::vector<CountingJob> jobs(kJobs);
    std::vector<void*> results(kJobs, nullptr);
    // Adding the round to each value makes a result left over from an earlier round visible: job 5
    // gives 10, then 12, then 14.
    for (int round = 0; round < 3; ++round)
    {
        // A plain write is enough, as the previous WaitForGroup returned and no job is using the
        // counter.
        counter = 0;
        int group = scheduler.BeginGroup(kJobs);
        ASSERT_GE(group, 0);
        for (int i = 0; i < kJobs; ++i)
        {
            jobs[i] = {&counter, i + round, ThreadID()};
            ASSERT_TRUE(scheduler.SubmitJob(group, &Count, &jobs[i], &results[i]));
        }
        scheduler.WaitForGroup(group);
        EXPECT_EQ(kJobs, counter);
        for (int i = 0; i < kJobs; ++i)
            ASSERT_EQ(reinterpret_cast<void*>(static_cast<intptr_t>((i + round) * 2)), results[i]) << "job " << i;
    }
}

TEST(JobScheduler, AGroupWhoseJobsAlreadyFinishedReturnsAtOnceAndIsFree)
{
    JobScheduler scheduler(kQuadCore);
    int counter = 0;
    CountingJob jobs[8];
    int group = scheduler.BeginGroup(64);
    for (CountingJob& job : jobs)
    {
        job = {&counter, 1, ThreadID()};
        scheduler.SubmitJob(group, &Count, &job, nullptr);
    }
    // Polls so that the jobs are normally done before the wait begins. The number of tries is
    // limited, and the wait below still covers any job not yet finished.
    for (int tries = 0; AtomicLoad(&counter) < 8 && tries < 200; ++tries)
        Thread::Sleep(0.01);
    scheduler.WaitForGroup(group);
    EXPECT_EQ(8, counter);
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        EXPECT_EQ(i, scheduler.BeginGroup(1));
    for (int i = 0; i < JobScheduler::kGroupCount; ++i)
        scheduler.WaitForGroup(i);
}

TEST(JobScheduler, SeveralOwnersShareTheWorkers)
{
    JobScheduler scheduler(8);
    // One owner per group, each holding one at a time, so BeginGroup has no reason to refuse; a
    // refusal is counted as an error.
    const int kOwners = JobScheduler::kGroupCount;
    const int kRounds = 150;
    const int kJobs = 40;
    // Each owner writes only its own element, so no lock is needed, and the totals are read after
    // the joins.
    std::vector<int> wrongTotals(kOwners, 0);
    std::vector<std::thread> owners;
    for (int o = 0; o < kOwners; ++o)
        owners.emplace_back([&, o] {
            for (int round = 0; round < kRounds; ++round)
            {
                int counter = 0;
                CountingJob jobs[kJobs];
                void* results[kJobs] = {};
                int group = scheduler.BeginGroup(kJobs);
                if (group < 0)
                {
                    ++wrongTotals[o];
                    continue;
                }
                for (int i = 0; i < kJobs; ++i)
                {
                    jobs[i] = {&counter, o * 1000 + i, ThreadID()};
                    scheduler.SubmitJob(group, &Count, &jobs[i], &results[i]);
                }
                // The counter, jobs and results are locals of this round, so the wait must finish
                // before they go out of scope.
                scheduler.WaitForGroup(group);
                intptr_t total = 0;
                for (void* result : results)
                    total += reinterpret_cast<intptr_t>(result);
                // Each result is 2 * (o * 1000 + i), and i from 0 to 39 adds up to 780. Owner 1
                // therefore expects 2 * (40000 + 780) = 81560. The offset per owner exposes
                // results that reach the wrong group.
                intptr_t expected = 2 * (kJobs * o * 1000 + kJobs * (kJobs - 1) / 2);
                if (counter != kJobs || total != expected)
                    ++wrongTotals[o];
            }
        });
    for (std::thread& owner : owners)
        owner.join();
    for (int o = 0; o < kOwners; ++o)
        EXPECT_EQ(0, wrongTotals[o]) << "owner " << o;
}

// Jobs left to the workers while the owner waits elsewhere: each is taken
// whether the workers are spinning, just giving up their spin or asleep.
TEST(JobScheduler, AJobNotWaitedForIsTakenByAWorkerWhateverTheWorkersAreDoing)
{
    JobScheduler scheduler(kQuadCore);
    int missed = 0;
    // The pause after each round cycles through seven lengths, from 0 up to 0.00012, to catch the
    // workers in different states.
    for (int round = 0; round < 300; ++round)
    {
        int counter = 0;
        CountingJob job = {&counter, round, ThreadID()};
        const int group = scheduler.BeginGroup(1);
        ASSERT_GE(group, 0);
        ASSERT_TRUE(scheduler.SubmitJob(group, &Count, &job, nullptr));
        int waited = 0;
        // The owner only naps here and does not call WaitForGroup, so the job can be run by nobody
        // but a worker.
        for (; AtomicLoad(&counter) == 0 && waited < 2000; ++waited)
            Thread::Sleep(0.001);
        // Misses are counted, not asserted, so that the wait below still runs before counter and
        // job go out of scope.
        missed += AtomicLoad(&counter) == 0 ? 1 : 0;
        scheduler.WaitForGroup(group);
        // From back to back to well past the workers' spin.
        Thread::Sleep(0.00002 * (round % 7));
    }
    EXPECT_EQ(0, missed);
}

TEST(JobScheduler, TheEngineSchedulerFollowsTheProcessorCount)
{
    CreateJobScheduler(3);
    EXPECT_EQ(2, GetJobScheduler()->GetWorkerCount());
    DestroyJobScheduler();

    CreateJobScheduler();
    int expected = GetProcessorCount() - 1;
    // Without an argument the machine's processor count is used, under the same limits of 0 and
    // 128 workers. On a single processor the job below therefore runs inside SubmitJob, and the
    // test holds there too.
    EXPECT_EQ(expected < 0 ? 0 : (expected > 128 ? 128 : expected), GetJobScheduler()->GetWorkerCount());
    int counter = 0;
    CountingJob job = {&counter, 1, ThreadID()};
    int group = GetJobScheduler()->BeginGroup(1);
    GetJobScheduler()->SubmitJob(group, &Count, &job, nullptr);
    GetJobScheduler()->WaitForGroup(group);
    EXPECT_EQ(1, counter);
    DestroyJobScheduler();
    // Callers run their jobs inline without one.
    EXPECT_EQ(nullptr, GetJobScheduler());
}
