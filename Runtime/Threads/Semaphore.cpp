#include "Runtime/Threads/Semaphore.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <cerrno>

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

void Semaphore::Signal()
{
    if (m_Created && sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to");
}
