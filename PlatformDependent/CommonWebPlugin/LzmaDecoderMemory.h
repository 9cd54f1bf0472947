#pragma once
// The memory every compressed stream's LZMA decoder allocates through
// (liblzma's lzma_allocator). A request for exactly 8 MB, the dictionary of
// the usual preset, is served from one block that is allocated on first use
// and kept for the life of the process, so that stream after stream reuses
// it; while it is lent out, another 8 MB request gets a block of its own.
// Every other request is a labelled, 16-byte-aligned allocation. Any thread.

#include <lzma.h>

#include <cstddef>
#include <cstdint>

const size_t kLzmaCachedDictionarySize = 0x800000;

const lzma_allocator* GetLzmaDecoderAllocator();

// Counts since process start, for tests and memory reports.
struct LzmaDictionaryStatistics
{
    // 0 or 1: the kept block.
    uint32_t cachedBlocksAllocated;
    // 8 MB blocks allocated while the kept one was lent out.
    uint32_t separateBlocksAllocated;
    bool cachedBlockLent;
};
LzmaDictionaryStatistics GetLzmaDictionaryStatistics();
