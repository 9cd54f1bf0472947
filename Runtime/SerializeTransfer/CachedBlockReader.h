#pragma once
// Read cursor over a CacheReaderBase, limited to one range of it. Reads
// within the locked block are a compare and a copy; crossings lock the next
// block and check the range. The first out-of-range access of a cursor logs
// the file's corruption message and sets the error flag; from then on every
// slow-path read delivers zeros silently.

#include "Runtime/SerializeTransfer/CacheReaderBase.h"
#include "Runtime/SerializeTransfer/ResourceImage.h"

#include <cstring>

struct ResourceImageStream
{
    size_t offset;
    size_t size;
    std::string path;
};

class CachedBlockReader
{
public:
    CachedBlockReader();
    ~CachedBlockReader();
    CachedBlockReader(const CachedBlockReader&) = delete;
    CachedBlockReader& operator=(const CachedBlockReader&) = delete;

    // The cursor may use [start, start + size) of the reader. A block still
    // locked from the last range of the same reader is kept when the new
    // range starts in it. Inline: every object read starts one.
    void Init(CacheReaderBase* reader, size_t start, size_t size)
    {
        if (reader != m_Cacher)
            SwitchReader(reader);
        m_RangeStart = start;
        m_RangeEnd = start + size;
        m_OutOfBoundsRead = 0;
        if (m_Block >= 0 && m_BlockBegin != nullptr && start >= m_BlockStart &&
            start - m_BlockStart < size_t(m_BlockDataEnd - m_BlockBegin))
            m_Cursor = m_BlockBegin + (start - m_BlockStart);
        else
            LockBlockAt(start);
        // A block kept locked from the last range is limited to this one.
        LimitBlockToRange();
    }
    // Unlocks the block and forgets the reader (before the reader goes).
    void Release();

    void Read(void* destination, size_t size)
    {
        if (m_Cursor <= m_BlockEnd && size_t(m_BlockEnd - m_Cursor) >= size)
        {
            if (size != 0)
                std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
            return;
        }
        UpdateReadCache(destination, size);
    }
    // The next size bytes where the locked block holds them all, the cursor
    // moved past them; null, the cursor left, otherwise.
    const uint8_t* TakeFromBlock(size_t size)
    {
        if (m_Cursor > m_BlockEnd || size_t(m_BlockEnd - m_Cursor) < size)
            return nullptr;
        const uint8_t* bytes = m_Cursor;
        m_Cursor += size;
        return bytes;
    }
    // For long runs: whole blocks bypass the cache.
    void ReadDirect(void* destination, size_t size);
    void Skip(size_t size);
    void SetPosition(size_t position);
    // Moves the cursor up to the next multiple of 4.
    void Align()
    {
        const size_t offset = size_t(m_Cursor - m_BlockBegin);
        m_Cursor = m_BlockBegin + ((offset + 3) & ~size_t(3));
    }
    // Unlocks the block and returns the absolute position reached.
    size_t End();
    // The position reached, the block left locked for the next range.
    size_t Finish();

    size_t GetPosition() const
    {
        if (m_Block < 0)
            return 0;
        return size_t(m_Cursor - m_BlockBegin) + m_BlockStart;
    }
    // Bytes between the cursor and the range end.
    size_t GetBytesLeft() const
    {
        const size_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }
    bool HasReadOutOfBounds() const { return m_OutOfBoundsRead != 0; }
    // For counts in the data that the bytes left cannot back: logs the
    // corruption message (once per cursor) and sets the error flag.
    void MarkCorrupted();
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // The companion files of the file being read, in ResourceImageGroup
    // order; null entries for sources without them.
    void InitResourceImages(ResourceImage* images[kResourceImageGroupCount]);
    // Chosen by a class's transfer just before an array stored in an image.
    void SetActiveResourceImage(ResourceImageGroup group);
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // Pointer to [offset, offset + size) of the active image; null (logged)
    // without one or when the range lies outside it.
    uint8_t* ReadResourceImage(size_t offset, size_t size);
    // Where streamed data lives: the range and the active image's path.
    ResourceImageStream GetResourceImageStream(size_t offset, size_t size) const;

private:
    void UpdateReadCache(void* destination, size_t size);
    // Copies size bytes from the current position block by block.
    void ReadThroughCache(uint8_t* destination, size_t size);
    void LockBlockAt(size_t position);
    void UnlockCurrentBlock();
    // Unlocks the block of the reader used so far.
    void SwitchReader(CacheReaderBase* reader);
    // Sets the block's usable end: its data, cut at the range end. The fast
    // path never checks bounds: no block may reach past the range.
    void LimitBlockToRange()
    {
        m_BlockEnd = m_BlockDataEnd;
        const size_t blockStart = m_BlockStart;
        if (m_BlockBegin != nullptr && blockStart + size_t(m_BlockEnd - m_BlockBegin) > m_RangeEnd)
            m_BlockEnd = m_BlockBegin + (m_RangeEnd > blockStart ? m_RangeEnd - blockStart : 0);
    }
    // False when the flag is set, or when [position, position + size) leaves
    // the range or the reader (logged once).
    bool CheckBounds(size_t position, size_t size);

    uint8_t* m_Cursor;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    uint8_t* m_BlockDataEnd;
    CacheReaderBase* m_Cacher;
    int64_t m_Block;
    // Where the locked block starts in the reader.
    size_t m_BlockStart;
    size_t m_CacheSize;
    size_t m_RangeStart;
    size_t m_RangeEnd;
    uint8_t m_OutOfBoundsRead;
    ResourceImage* m_ActiveResourceImage;
    ResourceImage* m_ResourceImages[kResourceImageGroupCount];
};
