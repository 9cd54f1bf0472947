#pragma once
// Bulk data that streams (an `m_Stream` 2 clip's bytes) is stored in the
// serialized file's "resS" companion, the object keeping only its size and
// offset there. A write with the transfer option kStreamedResourceImage lays
// objects out so; bytes go to the sink installed on the writing thread, and
// without one an object stores the range it was read from.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A TransferOptions bit.
const int kStreamedResourceImage = 0x4000000;

// Installs itself as the thread's sink for its lifetime.
class StreamedResourceSink
{
public:
    explicit StreamedResourceSink(dynamic_array<uint8_t>& companion);
    ~StreamedResourceSink();
    StreamedResourceSink(const StreamedResourceSink&) = delete;
    StreamedResourceSink& operator=(const StreamedResourceSink&) = delete;

    // Null when none is installed.
    static StreamedResourceSink* Current();
    // Appends the bytes on a 16-byte boundary; their offset in the companion.
    uint32_t Append(const uint8_t* bytes, size_t size);

private:
    dynamic_array<uint8_t>& m_Companion;
    StreamedResourceSink* m_Previous;
};
