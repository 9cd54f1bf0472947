/*
 * Wraps a process-private POSIX semaphore and remembers whether sem_init succeeded, so that calls
 * on one that failed return without touching it. Both waits start again when a signal handler
 * interrupts them and give up on other errors.
 */
#include "Runtime/Core/Threads/Semaphore.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace
{
void ReportSemaphoreFailure(const char* operation)
{
    ErrorString(FormatString("Failed to %s a semaphore (errno:%d)\n", operation, errno));
}
} // namespace

Semaphore::Semaphore() : m_Created(sem_init(&m_Semaphore, 0, 0) == 0)
{
    if (!m_Created)
        ReportSemaphoreFailure("open");
}

Semaphore::~Semaphore()
{
    if (m_Created && sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close");
}

void Semaphore::WaitForSignal()
{
    if (!m_Created)
        return;
    while (sem_wait(&m_Semaphore) != 0)
    {
        // A signal handler interrupting the wait is not a failure.
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on");
            return;
        }
    }
}

bool Semaphore::WaitForSignal(double timeoutSeconds)
{
    if (!m_Created)
        return false;
    // Written as a negated test so that NaN also becomes 0, which takes a signal already posted
    // but does not sleep.
    if (!(timeoutSeconds > 0.0))
        timeoutSeconds = 0.0;
    timespec deadline;
    // The deadline is absolute, so a retry after an interruption does not lengthen the wait.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const double whole = std::floor(timeoutSeconds);
    deadline.tv_sec += time_t(whole);
    deadline.tv_nsec += long((timeoutSeconds - whole) * 1e9);
    // Keeps tv_nsec below one second: 1.75 s from 10.5 s gives 11 s and 1250000000 ns, carried to
    // 12 s and 250000000 ns.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) != 0)
    {
        if (errno == ETIMEDOUT)
            return false;
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on");
            return false;
        }
    }
    return true;
}

void Semaphore::Signal()
{
    if (m_Created && sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to");
}
