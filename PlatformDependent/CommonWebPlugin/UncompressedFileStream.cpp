/*
 * Stores arriving bytes unchanged in memory blocks and keeps a count of them. Feed writes at the
 * current count and then advances it, while AddFile and ParseDirectory load that count first and
 * pass it on as the limit of what can be read.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"

#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
const char* const kOutOfMemory = "Invalid Orrex Web File (Out of memory while reading).";
}

uint32_t UncompressedFileStream::GetProcessedSize() const
{
    return AtomicLoad(&m_Processed);
}

void UncompressedFileStream::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    AddFileWithin(name, start, end, GetProcessedSize(), m_Blocks.GetBlocks());
}

void UncompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    if (m_Blocks.GetBlocks() == nullptr && !m_Blocks.Allocate(m_TotalSize))
    {
        SetError(kOutOfMemory);
        return;
    }
    // Summed in 64 bits so that it cannot wrap: 4294967280 + 32 would become 16 in 32 bits and
    // pass.
    if (uint64_t(m_Processed) + length > m_TotalSize)
    {
        ErrorString(FormatString("Processing more than expected, %d < %d", int(uint64_t(m_Processed) + length),
                                 int(m_TotalSize)));
        return;
    }
    if (!m_Blocks.Write(m_Processed, bytes, length))
    {
        SetError(kOutOfMemory);
        return;
    }
    // Stored last, so a reader that sees the new count finds its bytes written.
    AtomicStore(&m_Processed, uint32_t(m_Processed + length));
}

bool UncompressedFileStream::ParseDirectory(bool clearNewError)
{
    return ParseDirectoryFromBlocks(m_Blocks, GetProcessedSize(), clearNewError);
}
