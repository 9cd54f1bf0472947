/*
 * Recycles fixed-size buffers through one mutex-guarded stack, and hands queued buffers on in
 * arrival order. A free buffer is popped before a new one is allocated, and a returned one is
 * freed only when the stack is full. TakeFirst unlinks the front buffer, so its bytes then belong
 * to the caller.
 */
#include "PlatformDependent/CommonWebPlugin/WebStreamBuffers.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
struct BufferPool
{
    Mutex mutex;
    uint8_t* free[kWebStreamBufferPoolSize] = {};
    int count = 0;
};

BufferPool& Pool()
{
    // Made on first use; the language makes this initialisation thread-safe, so threads racing
    // here share one pool.
    static BufferPool pool;
    return pool;
}
} // namespace

uint8_t* TakeWebStreamBuffer()
{
    BufferPool& pool = Pool();
    {
        MutexAutoLock lock(pool.mutex);
        if (pool.count > 0)
            return pool.free[--pool.count];
    }
    // Runs after the lock is released, so a slow allocation does not hold up other threads.
    return static_cast<uint8_t*>(MallocLabeled(kWebStreamBufferSize, 16, kMemFile,
                                               kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

void ReturnWebStreamBuffer(uint8_t* buffer)
{
    if (buffer == nullptr)
        return;
    BufferPool& pool = Pool();
    {
        MutexAutoLock lock(pool.mutex);
        if (pool.count < kWebStreamBufferPoolSize)
        {
            pool.free[pool.count++] = buffer;
            return;
        }
    }
    ORREX_FREE(kMemFile, buffer);
}

int GetPooledWebStreamBufferCount()
{
    BufferPool& pool = Pool();
    MutexAutoLock lock(pool.mutex);
    return pool.count;
}

WebStreamBufferQueue::TakeResult WebStreamBufferQueue::TakeFirst(bool downloadComplete, WebStreamBuffer* buffer)
{
    MutexAutoLock lock(m_Mutex);
    if (m_Buffers.empty())
        return kQueueEmpty;
    // A front buffer of 131071 bytes still waits, since Append may top it up; once the download is
    // complete a short one is handed out.
    if (!downloadComplete && m_Buffers.front().length < int(kWebStreamBufferSize))
        return kBufferFilling;
    *buffer = m_Buffers.front();
    m_Buffers.pop_front();
    return kBufferTaken;
}

vector_labeled<int> WebStreamBufferQueue::GetLengths() const
{
    MutexAutoLock lock(m_Mutex);
    vector_labeled<int> lengths;
    for (const WebStreamBuffer& buffer : m_Buffers)
        lengths.push_back(buffer.length);
    return lengths;
}
