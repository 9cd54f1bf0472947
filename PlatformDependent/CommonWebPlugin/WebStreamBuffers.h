#pragma once
// The 128 KB buffers web streams queue their bytes in: the process-wide pool
// of up to 4 free ones that streams share (any thread), and one stream's
// queue of filled buffers, which its producer and its processing thread share
// under the queue's mutex.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>

const size_t kWebStreamBufferSize = 0x20000;
const int kWebStreamBufferPoolSize = 4;

// A pooled buffer, else a new labelled, 16-byte-aligned one; null when none
// can be allocated.
uint8_t* TakeWebStreamBuffer();
// Back into the pool while it holds 3 or fewer, else freed.
void ReturnWebStreamBuffer(uint8_t* buffer);
// Free buffers in the pool, for tests.
int GetPooledWebStreamBufferCount();

struct WebStreamBuffer
{
    int length;
    uint8_t* bytes;
};

class WebStreamBufferQueue
{
public:
    enum TakeResult
    {
        kBufferTaken,
        kQueueEmpty,
        // The first buffer is still being filled.
        kBufferFilling,
    };

    // Appends the bytes in arrival order: the last buffer is topped up to
    // 131072 bytes first, then new buffers from obtain() are filled. The bytes
    // inside a buffer are written only while it is off the queue. When obtain
    // gives null the rest is dropped. Returns the bytes placed.
    template<class Obtain>
    size_t Append(const uint8_t* bytes, size_t length, Obtain obtain);
    // The first buffer, when it is full or the download is complete.
    TakeResult TakeFirst(bool downloadComplete, WebStreamBuffer* buffer);
    // Empties the queue, handing every buffer to release.
    template<class Release>
    void Clear(Release release);
    // For tests: the byte counts of the queued buffers, first to last.
    vector_labeled<int> GetLengths() const;

private:
    mutable Mutex m_Mutex;
    std::list<WebStreamBuffer, STLAllocator<WebStreamBuffer, kMemFile>> m_Buffers;
};

template<class Obtain>
size_t WebStreamBufferQueue::Append(const uint8_t* bytes, size_t length, Obtain obtain)
{
    size_t placed = 0;
    while (placed < length)
    {
        WebStreamBuffer buffer = {0, nullptr};
        m_Mutex.Lock();
        if (m_Buffers.empty() || m_Buffers.back().length == int(kWebStreamBufferSize))
        {
            m_Mutex.Unlock();
            buffer.bytes = obtain();
            if (buffer.bytes == nullptr)
                break;
        }
        else
        {
            buffer = m_Buffers.back();
            m_Buffers.pop_back();
            m_Mutex.Unlock();
        }
        const size_t room = kWebStreamBufferSize - size_t(buffer.length);
        const size_t count = length - placed < room ? length - placed : room;
        std::memcpy(buffer.bytes + buffer.length, bytes + placed, count);
        buffer.length += int(count);
        placed += count;
        MutexAutoLock lock(m_Mutex);
        m_Buffers.push_back(buffer);
    }
    return placed;
}

template<class Release>
void WebStreamBufferQueue::Clear(Release release)
{
    MutexAutoLock lock(m_Mutex);
    for (WebStreamBuffer& buffer : m_Buffers)
        release(buffer.bytes);
    m_Buffers.clear();
}
