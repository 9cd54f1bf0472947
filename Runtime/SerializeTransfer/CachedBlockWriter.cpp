/*
 * Copies a stream of bytes into the fixed-size blocks of a CacheWriterBase, holding one block
 * locked at a time. Init locks block 0, writes that reach the block's end come through
 * WriteAcrossBlocks, and CompleteWriting hands over the final length. A sink whose blocks lie back
 * to back takes long runs in one copy, with the remainder going through UpdateWriteCache.
 */
#include "Runtime/SerializeTransfer/CachedBlockWriter.h"

#include <algorithm>

CachedBlockWriter::CachedBlockWriter()
    : m_Cursor(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_Block(-1), m_Writer(nullptr)
{
}

CachedBlockWriter::~CachedBlockWriter()
{
    if (m_Block >= 0)
        m_Writer->UnlockCacheBlock(size_t(m_Block));
}

void CachedBlockWriter::Init(CacheWriterBase* writer)
{
    if (m_Block >= 0)
        m_Writer->UnlockCacheBlock(size_t(m_Block));
    m_Writer = writer;
    m_Block = 0;
    m_Writer->LockCacheBlock(0, &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

size_t CachedBlockWriter::GetPosition() const
{
    return size_t(m_Cursor - m_BlockBegin) + size_t(m_Block) * m_Writer->GetCacheSize();
}

void CachedBlockWriter::WriteAcrossBlocks(const uint8_t* source, size_t size)
{
    size_t blockSize = m_Writer->GetCacheSize();
    if (m_Writer->HasContiguousBlocks())
        WriteWholeBlocks(source, size);
    while (size > 0)
    {
        // At most one block per step, so UpdateWriteCache crosses no more than one block boundary.
        size_t piece = std::min(size, blockSize);
        UpdateWriteCache(source, piece);
        source += piece;
        size -= piece;
    }
}

void CachedBlockWriter::WriteWholeBlocks(const uint8_t*& source, size_t& size)
{
    // Block by block, a long run pays a lock, an unlock and a short copy for
    // every 256 bytes, which cost as much again as the copy itself.
    const size_t blockSize = m_Writer->GetCacheSize();
    const size_t head = size_t(m_BlockEnd - m_Cursor);
    // With 256-byte blocks, 56 bytes left and a size of 1000, whole is 944 / 256 = 3, and 176
    // bytes remain for the caller's loop. The subtraction cannot wrap, since only writes of at
    // least head bytes get here.
    const size_t whole = (size - head) / blockSize;
    if (whole < 2)
        return;
    std::memcpy(m_Cursor, source, head);
    m_Writer->UnlockCacheBlock(size_t(m_Block));
    const size_t first = size_t(m_Block) + 1;
    // Locking the block after the run makes the sink hold all of it.
    m_Block = int64_t(first + whole);
    m_Writer->LockCacheBlock(size_t(m_Block), &m_BlockBegin, &m_BlockEnd);
    m_Cursor = m_BlockBegin;
    // The address is fetched after the lock, because growing the sink may move its memory.
    std::memcpy(m_Writer->GetAddressOfMemory() + first * blockSize, source + head, whole * blockSize);
    source += head + whole * blockSize;
    size -= head + whole * blockSize;
}

void CachedBlockWriter::UpdateWriteCache(const uint8_t* source, size_t size)
{
    size_t fits = std::min(size, size_t(m_BlockEnd - m_Cursor));
    std::memcpy(m_Cursor, source, fits);
    m_Cursor += fits;
    if (m_Cursor < m_BlockEnd)
        return;
    // The block is full: the rest (less than a block) starts the next one.
    m_Writer->UnlockCacheBlock(size_t(m_Block));
    ++m_Block;
    m_Writer->LockCacheBlock(size_t(m_Block), &m_BlockBegin, &m_BlockEnd);
    size_t rest = size - fits;
    if (rest != 0)
        std::memcpy(m_BlockBegin, source + fits, rest);
    m_Cursor = m_BlockBegin + rest;
}

void CachedBlockWriter::Align()
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    size_t offset = size_t(m_Cursor - m_BlockBegin);
    // Offset 5 gives 3 bytes of padding; offset 8 gives 4, which the outer mask turns into 0.
    size_t padding = (4 - (offset & 3)) & 3;
    if (padding != 0)
        Write(kZeros, padding);
}

bool CachedBlockWriter::CompleteWriting()
{
    // Taken first, since the position is computed from m_Block.
    size_t position = GetPosition();
    m_Writer->UnlockCacheBlock(size_t(m_Block));
    // Tells the destructor and Init that no block is left to unlock.
    m_Block = -1;
    return m_Writer->CompleteWriting(position);
}
