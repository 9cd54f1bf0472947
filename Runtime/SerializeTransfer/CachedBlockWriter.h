#pragma once
// Write cursor over a CacheWriterBase. The cursor always stays strictly
// inside the locked block: a write that fills the block moves on to the next.

#include "Runtime/SerializeTransfer/CacheWriterBase.h"

#include <cstring>

class CachedBlockWriter
{
public:
    CachedBlockWriter();
    ~CachedBlockWriter();
    CachedBlockWriter(const CachedBlockWriter&) = delete;
    CachedBlockWriter& operator=(const CachedBlockWriter&) = delete;

    void Init(CacheWriterBase* writer);

    void Write(const void* source, size_t size)
    {
        if (m_Cursor + size < m_BlockEnd)
        {
            if (size != 0)
                std::memcpy(m_Cursor, source, size);
            m_Cursor += size;
            return;
        }
        WriteAcrossBlocks(static_cast<const uint8_t*>(source), size);
    }
    // Writes zeros up to the next multiple of 4.
    void Align();
    size_t GetPosition() const;
    // Unlocks the block and completes the writer with the position reached.
    bool CompleteWriting();

private:
    void WriteAcrossBlocks(const uint8_t* source, size_t size);
    // Into a sink of contiguous blocks: the rest of the current block and
    // the whole blocks after it in one copy, moving on to the block after
    // them; source and size are advanced past what was written. Leaves
    // runs of less than two whole blocks alone.
    void WriteWholeBlocks(const uint8_t*& source, size_t& size);
    void UpdateWriteCache(const uint8_t* source, size_t size);

    uint8_t* m_Cursor;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    int64_t m_Block;
    CacheWriterBase* m_Writer;
};
