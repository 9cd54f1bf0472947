/*
 * Keeps a per-thread chain of sinks linked through m_Previous, so nested sinks must be destroyed
 * in reverse order of construction, on the thread that made them.
 */
#include "Runtime/SerializeTransfer/StreamedResourceSink.h"

#include <cstring>

namespace
{
thread_local StreamedResourceSink* g_CurrentSink = nullptr;
}

StreamedResourceSink::StreamedResourceSink(dynamic_array<uint8_t>& companion)
    : m_Companion(companion)
    , m_Previous(g_CurrentSink)
{
    g_CurrentSink = this;
}

StreamedResourceSink::~StreamedResourceSink()
{
    g_CurrentSink = m_Previous;
}

StreamedResourceSink* StreamedResourceSink::Current()
{
    return g_CurrentSink;
}

uint32_t StreamedResourceSink::Append(const uint8_t* bytes, size_t size)
{
    // Rounds up to a multiple of 16: 20 bytes held give offset 32.
    const size_t offset = (m_Companion.size() + 15) / 16 * 16;
    m_Companion.resize_filled(offset + size, 0, true);
    if (size != 0)
        std::memcpy(m_Companion.data() + offset, bytes, size);
    return uint32_t(offset);
}
