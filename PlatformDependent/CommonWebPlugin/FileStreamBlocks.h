#pragma once
// The decoded bytes of a memory file stream, in fixed blocks of
// SerializedFile::kMemoryBlockSize (102400) bytes, so that the persistent
// manager reads serialized files straight from them. The block array is
// sized once for the whole declared size; each block is allocated when it is
// first written, so a large declared size costs nothing up front and blocks
// never move once entries point into them.
//
// One writer thread; readers on other threads may read the bytes below a
// count the writer published after writing them.

#include <cstddef>
#include <cstdint>

class FileStreamBlocks
{
public:
    static const size_t kBlockSize = 102400;

    FileStreamBlocks() : m_Blocks(nullptr), m_BlockCount(0) {}
    ~FileStreamBlocks();
    FileStreamBlocks(const FileStreamBlocks&) = delete;
    FileStreamBlocks& operator=(const FileStreamBlocks&) = delete;

    // Sizes the array for totalSize bytes (totalSize / 102400 + 1 blocks).
    // False, after printing "Could not allocate decompress buffer blocks
    // array (size %d)", when it cannot be allocated.
    bool Allocate(uint32_t totalSize);
    // Null until Allocate succeeded. Any thread.
    uint8_t* const* GetBlocks() const;
    size_t GetBlockCount() const { return m_BlockCount; }

    // Copies into the blocks from position, splitting at block boundaries and
    // allocating blocks on first use. False, after printing "Could not
    // allocate small decompress buffer block (size %d)", when a block cannot
    // be had; the bytes before it are written. The range must fit the array.
    bool Write(size_t position, const uint8_t* bytes, size_t length);
    // Copies written bytes out.
    void Read(size_t position, uint8_t* out, size_t length) const;

private:
    uint8_t** m_Blocks;
    size_t m_BlockCount;
};
