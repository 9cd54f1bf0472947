#include "Runtime/SerializeTransfer/FileCacherRead.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
const size_t kStreamBufferSize = 64 * 1024;
}

FileCacherRead::FileCacherRead(const std::string& path, size_t blockSize, size_t maximumCachedBlocks)
    : m_LastEntry(nullptr)
    , m_Path(path)
    , m_BlockSize(blockSize == 0 ? 1 : blockSize)
    , m_MaximumCachedBlocks(maximumCachedBlocks)
    , m_FileSize(0)
    , m_UseCounter(0)
    , m_StreamBuffer(nullptr)
{
    if (!m_File.Open(path, kReadPermission, kSilentReturnOnOpenFail))
    {
        ErrorString(FormatString("Could not open file %s for read\n%s", path.c_str(), std::strerror(errno)));
        return;
    }
    // The length of the file we hold open, not of whatever the path names later.
    struct stat info;
    int reason = fstat(fileno(m_File.GetStream()), &info) != 0 ? errno : 0;
    // A folder opens for reading here, but holds no bytes to read.
    if (reason == 0 && S_ISDIR(info.st_mode))
        reason = EISDIR;
    if (reason != 0)
    {
        m_File.Close();
        ErrorString(FormatString("Could not open file %s for read\n%s", path.c_str(), std::strerror(reason)));
        return;
    }
    m_FileSize = size_t(info.st_size);
    // Blocks are small (7168 bytes for serialized files) and mostly read in
    // order: a larger stream buffer turns two read calls per block into one
    // per nine blocks. CachedBlockReaderBench: 4 KB cursor reads of a 64 MB
    // file went from about 4x to about 2x the time of one fread. The buffer
    // must be our own: glibc ignores the size when setvbuf is given none.
    m_StreamBuffer = static_cast<char*>(ORREX_MALLOC(kMemFile, kStreamBufferSize));
    setvbuf(m_File.GetStream(), m_StreamBuffer, _IOFBF, kStreamBufferSize);
}

FileCacherRead::~FileCacherRead()
{
    for (auto& entry : m_Blocks)
        FreeLabeled(entry.second.data, kMemFile);
    m_File.Close();
    if (m_StreamBuffer != nullptr)
        FreeLabeled(m_StreamBuffer, kMemFile);
}

size_t FileCacherRead::BlockLength(size_t block) const
{
    size_t start = block * m_BlockSize;
    if (start >= m_FileSize)
        return 0;
    size_t left = m_FileSize - start;
    return left < m_BlockSize ? left : m_BlockSize;
}

FileCacherRead::CacheBlock* FileCacherRead::Find(size_t block)
{
    if (m_LastEntry != nullptr && m_LastEntry->block == block)
        return m_LastEntry;
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
        return nullptr;
    m_LastEntry = &found->second;
    return m_LastEntry;
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    CacheBlock* cached = Find(block);
    if (cached == nullptr)
    {
        // The evicted block's buffer is reused for the new one.
        uint8_t* data = m_Blocks.size() >= m_MaximumCachedBlocks ? EvictOne(true) : nullptr;
        CacheBlock entry;
        entry.data = data != nullptr ? data : static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemFile, m_BlockSize, 16));
        entry.block = block;
        entry.lockCount = 0;
        entry.lastUse = 0;
        size_t length = BlockLength(block);
        size_t read = 0;
        if (length > 0 && m_File.IsOpen())
            read = m_File.Read(int64_t(block * m_BlockSize), entry.data, length);
        // A failed or short read must not hand out stale heap bytes.
        if (read < length)
            std::memset(entry.data + read, 0, length - read);
        cached = &m_Blocks.insert(std::make_pair(block, entry)).first->second;
        m_LastEntry = cached;
    }
    CacheBlock& entry = *cached;
    entry.lastUse = ++m_UseCounter;
    ++entry.lockCount;
    *begin = entry.data;
    *end = entry.data + BlockLength(block);
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    CacheBlock* found = Find(block);
    if (found == nullptr)
        return;
    int previous = found->lockCount--;
    if (previous == 1 && m_Blocks.size() > m_MaximumCachedBlocks)
        EvictOne(false);
}

uint8_t* FileCacherRead::EvictOne(bool keepBuffer)
{
    auto victim = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
    {
        // Strictly smaller keeps the first in index order on a tie.
        if (it->second.lockCount == 0 && (victim == m_Blocks.end() || it->second.lastUse < victim->second.lastUse))
            victim = it;
    }
    if (victim == m_Blocks.end())
        return nullptr;
    uint8_t* data = victim->second.data;
    if (m_LastEntry == &victim->second)
        m_LastEntry = nullptr;
    m_Blocks.erase(victim);
    if (keepBuffer)
        return data;
    FreeLabeled(data, kMemFile);
    return nullptr;
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    size_t available = position < m_FileSize ? m_FileSize - position : 0;
    if (available < size)
        LogMessageString("m_FileSize - position < size", 0, __FILE__, __LINE__, kErrorMode | kAssertMode);
    size_t read = 0;
    if (size > 0 && m_File.IsOpen())
        read = m_File.Read(int64_t(position), destination, size);
    if (read < size)
        std::memset(static_cast<uint8_t*>(destination) + read, 0, size - read);
}
