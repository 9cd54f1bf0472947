#pragma once
// CRC-32 (the zlib polynomial) of a byte range; 0 for an empty range.

#include <cstddef>
#include <cstdint>

uint32_t ComputeCRC32(const void* data, size_t size);
