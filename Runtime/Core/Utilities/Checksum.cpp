/*
 * Feeds the range to zlib in steps of at most 1 GiB, carrying the running crc from one step into
 * the next.
 */
#include "Runtime/Core/Utilities/Checksum.h"

#include <zlib.h>

uint32_t ComputeCRC32(const void* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const Bytef* bytes = static_cast<const Bytef*>(data);
    // zlib takes the length as a 32-bit uInt.
    while (size > 0)
    {
        const uInt step = size > 0x40000000u ? 0x40000000u : uInt(size);
        crc = crc32(crc, bytes, step);
        bytes += step;
        size -= step;
    }
    return uint32_t(crc);
}
