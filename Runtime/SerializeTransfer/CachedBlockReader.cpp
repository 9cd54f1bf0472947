/*
 * Carries the slow paths of the read cursor. A read that does not fit the locked block is checked
 * against the range and the source's length, then copied block by block, with the whole blocks of
 * a long run taken straight from the source. At most one block is locked at a time, and m_Block is
 * its number or -1 for none. Init comes before any read; End or Release must come before the
 * reader is destroyed, since unlocking goes through it.
 */
#include "Runtime/SerializeTransfer/CachedBlockReader.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

// Block -1 keeps the destructor from unlocking through the null reader, and that null makes the
// first Init take its reader in through SwitchReader.
CachedBlockReader::CachedBlockReader()
    : m_Cursor(nullptr)
    , m_BlockBegin(nullptr)
    , m_BlockEnd(nullptr)
    , m_BlockDataEnd(nullptr)
    , m_Cacher(nullptr)
    , m_Block(-1)
    , m_BlockStart(0)
    , m_CacheSize(0)
    , m_RangeStart(0)
    , m_RangeEnd(0)
    , m_OutOfBoundsRead(0)
    , m_ActiveResourceImage(nullptr)
    , m_ResourceImages{nullptr, nullptr, nullptr}
{
}

CachedBlockReader::~CachedBlockReader()
{
    UnlockCurrentBlock();
}

void CachedBlockReader::SwitchReader(CacheReaderBase* reader)
{
    // The block belongs to the old reader, so it is given back before m_Cacher changes.
    UnlockCurrentBlock();
    m_Cacher = reader;
    m_CacheSize = reader->GetCacheSize();
}

void CachedBlockReader::Release()
{
    UnlockCurrentBlock();
    m_Cacher = nullptr;
}

void CachedBlockReader::UnlockCurrentBlock()
{
    if (m_Block >= 0)
        m_Cacher->UnlockCacheBlock(size_t(m_Block));
    m_Block = -1;
}

void CachedBlockReader::LockBlockAt(size_t position)
{
    // Every object read locks its first block: a 32-bit division where it
    // does (SerializedFileReadBench).
    const size_t block = (position | m_CacheSize) >> 32 == 0 ? uint32_t(position) / uint32_t(m_CacheSize)
                                                             : position / m_CacheSize;
    // With 256-byte blocks, position 600 lies in block 2, which starts at 512, so the cursor ends
    // up 88 bytes into it.
    size_t blockStart = block * m_CacheSize;
    if (m_Block != int64_t(block))
    {
        UnlockCurrentBlock();
        m_Cacher->LockCacheBlock(block, &m_BlockBegin, &m_BlockDataEnd);
        m_Block = int64_t(block);
        m_BlockStart = blockStart;
        LimitBlockToRange();
    }
    // A block without data gives a null cursor, which ReadThroughCache takes as nothing available.
    m_Cursor = m_BlockBegin == nullptr ? nullptr : m_BlockBegin + (position - blockStart);
}

bool CachedBlockReader::CheckBounds(size_t position, size_t size)
{
    // Once set, the flag refuses every later check until Init clears it, so one bad read is not
    // followed by data taken out of step.
    if (m_OutOfBoundsRead)
        return false;
    size_t length = m_Cacher->GetFileLength();
    // Sizes are compared with the room left instead of adding position and size, which could wrap
    // for a huge size. The position test before each subtraction keeps it from going below zero.
    bool outside = position > length || size > length - position || position > m_RangeEnd ||
                   size > m_RangeEnd - position || position < m_RangeStart;
    if (!outside)
        return true;
    MarkCorrupted();
    return false;
}

void CachedBlockReader::MarkCorrupted()
{
    if (m_OutOfBoundsRead)
        return;
    ErrorString("The file '" + (m_Cacher != nullptr ? m_Cacher->GetPathName() : std::string()) +
                "' is corrupted! Remove it and launch orrex again!\n[Position out of bounds!]");
    m_OutOfBoundsRead = 1;
}

void CachedBlockReader::ReadThroughCache(uint8_t* destination, size_t size)
{
    size_t position = GetPosition();
    while (size > 0)
    {
        // When a block is used up, position is the first byte of the next one, so this call moves
        // on to it.
        LockBlockAt(position);
        size_t available = m_Cursor != nullptr && m_Cursor < m_BlockEnd ? size_t(m_BlockEnd - m_Cursor) : 0;
        if (available == 0)
        {
            // Only a source shorter than its reported length gets here.
            std::memset(destination, 0, size);
            return;
        }
        size_t part = std::min(size, available);
        std::memcpy(destination, m_Cursor, part);
        m_Cursor += part;
        destination += part;
        position += part;
        size -= part;
    }
}

void CachedBlockReader::UpdateReadCache(void* destination, size_t size)
{
    if (!CheckBounds(GetPosition(), size))
    {
        std::memset(destination, 0, size);
        return;
    }
    ReadThroughCache(static_cast<uint8_t*>(destination), size);
}

void CachedBlockReader::ReadDirect(void* destination, size_t size)
{
    if (m_Cursor <= m_BlockEnd && size_t(m_BlockEnd - m_Cursor) >= size)
    {
        Read(destination, size);
        return;
    }
    size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        std::memset(destination, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t end = position + size;

    // Three parts: up to the next block boundary, whole blocks, the rest. With 256-byte blocks,
    // 700 bytes at 200 split into 56 through the cache, 512 direct and 132 through the cache.
    size_t offsetInBlock = position % m_CacheSize;
    if (offsetInBlock != 0)
    {
        size_t head = std::min(size, m_CacheSize - offsetInBlock);
        ReadThroughCache(out, head);
        out += head;
        position += head;
    }

    size_t directEnd = std::min(m_Cacher->GetFileLength(), end);
    size_t wholeBlocks = directEnd > position ? (directEnd - position) / m_CacheSize * m_CacheSize : 0;
    if (wholeBlocks > 0)
    {
        m_Cacher->DirectRead(out, position, wholeBlocks);
        out += wholeBlocks;
        position += wholeBlocks;
    }

    // DirectRead does not move the cursor, and ReadThroughCache starts from it. With nothing left
    // to copy, this still puts the cursor at the end of the run.
    LockBlockAt(position);
    ReadThroughCache(out, end - position);
}

void CachedBlockReader::Skip(size_t size)
{
    if (m_Cursor <= m_BlockEnd && size_t(m_BlockEnd - m_Cursor) >= size)
    {
        m_Cursor += size;
        return;
    }
    SetPosition(GetPosition() + size);
}

void CachedBlockReader::SetPosition(size_t position)
{
    // A refused position leaves the cursor where it was, with the error flag set. Size 0 allows a
    // position exactly at the range end.
    if (!CheckBounds(position, 0))
        return;
    LockBlockAt(position);
}

size_t CachedBlockReader::End()
{
    // The position must be taken before unlocking: GetPosition gives 0 when no block is locked.
    const size_t position = Finish();
    UnlockCurrentBlock();
    return position;
}

size_t CachedBlockReader::Finish()
{
    // Align moves the cursor without a check, so a range of [0, 10) read to its end and aligned
    // stands at 12; the test below catches that.
    size_t position = GetPosition();
    // Within the range, which lies in the reader: nothing to check further.
    // A range that ends in the locked block's data lies in the reader
    // without asking it (one virtual call less per object).
    if (m_OutOfBoundsRead || position < m_RangeStart || position > m_RangeEnd ||
        ((m_Block < 0 || m_RangeEnd > m_BlockStart + size_t(m_BlockDataEnd - m_BlockBegin)) &&
         m_RangeEnd > m_Cacher->GetFileLength()))
        CheckBounds(position, 0);
    return position;
}

void CachedBlockReader::InitResourceImages(ResourceImage* images[kResourceImageGroupCount])
{
    for (int i = 0; i < kResourceImageGroupCount; ++i)
        m_ResourceImages[i] = images != nullptr ? images[i] : nullptr;
    // The active pointer may refer to an image of the previous set, so it is dropped along with
    // it.
    m_ActiveResourceImage = nullptr;
}

void CachedBlockReader::SetActiveResourceImage(ResourceImageGroup group)
{
    // A group outside the table selects no image, and the arrays that follow are read from the
    // stream again.
    m_ActiveResourceImage = group >= 0 && group < kResourceImageGroupCount ? m_ResourceImages[group] : nullptr;
}

uint8_t* CachedBlockReader::ReadResourceImage(size_t offset, size_t size)
{
    const ResourceImage* image = m_ActiveResourceImage;
    // Offsets come from the file: a corrupted one must not point outside the image.
    if (image == nullptr || image->data == nullptr || offset > image->size || size > image->size - offset)
    {
        ErrorString("Resource image for '" + (m_Cacher != nullptr ? m_Cacher->GetPathName() : std::string()) +
                    "' couldn't be loaded!");
        return nullptr;
    }
    return image->data + offset;
}

ResourceImageStream CachedBlockReader::GetResourceImageStream(size_t offset, size_t size) const
{
    ResourceImageStream stream;
    stream.offset = offset;
    stream.size = size;
    // Only describes the place and loads nothing; without an active image the path stays empty.
    if (m_ActiveResourceImage != nullptr)
        stream.path = m_ActiveResourceImage->path;
    return stream;
}
