#pragma once
// Block cache over a file opened for reading. It keeps at most the given
// number of blocks; locked blocks are never evicted, so the cache grows past
// its maximum while every block is locked. Eviction is least recently used,
// by a stamp counter.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/SerializeTransfer/CacheReaderBase.h"
#include "Runtime/Core/Utilities/File.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // Logs "Could not open file <path> for read" and the system's reason on
    // failure (a folder is refused too); the reader then has length 0.
    FileCacherRead(const std::string& path, size_t blockSize, size_t maximumCachedBlocks);
    ~FileCacherRead() override;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }
    bool IsOpen() const { return m_File.IsOpen(); }

    // For tests: how many blocks are held now, and whether one is.
    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(size_t block) const { return m_Blocks.count(block) != 0; }

private:
    struct CacheBlock
    {
        uint8_t* data;
        size_t block;
        int lockCount;
        uint32_t lastUse;
    };

    size_t BlockLength(size_t block) const;
    // Removes the least recently used unlocked block; its buffer is returned
    // instead of freed when keepBuffer is set. Null when every block is locked.
    uint8_t* EvictOne(bool keepBuffer);

    // The entry of the block locked or unlocked last: objects read in order
    // ask for the same block again and again (SerializedFileReadBench).
    CacheBlock* Find(size_t block);

    map_labeled<size_t, CacheBlock, kMemFile> m_Blocks;
    CacheBlock* m_LastEntry;
    std::string m_Path;
    size_t m_BlockSize;
    size_t m_MaximumCachedBlocks;
    size_t m_FileSize;
    uint32_t m_UseCounter;
    File m_File;
    char* m_StreamBuffer;
};
