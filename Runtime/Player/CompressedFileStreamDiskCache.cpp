/*
 * Sends decoded data from the step buffer to a cache writer at the offset already decoded. The
 * entry is committed in Finish when the processed size equals the total size.
 */
#include "Runtime/Player/CompressedFileStreamDiskCache.h"

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& address, int version)
    : m_Writer(address, version), m_Finished(false)
{
}

void CompressedFileStreamDiskCache::WriteDecoded(size_t length)
{
    if (HasError())
        return;
    const uint32_t decoded = GetDecodedUnlocked();
    std::string error;
    if (decoded == 0)
    {
        if (!m_Writer.ReserveSpace(GetTotalSize(), &error))
        {
            SetError(error);
            return;
        }
        if (!ReadDirectory(GetStepBuffer(), length))
            return;
    }
    // Cuts a step that runs past the end: with 100 bytes in total and 90 decoded, 20 becomes 10.
    // The 64-bit sum keeps the test from wrapping.
    if (uint64_t(decoded) + length > GetTotalSize())
        length = GetTotalSize() - decoded;
    m_Writer.Write(GetDirectory(), decoded, GetStepBuffer(), length, &error);
    if (!error.empty())
        SetError(error);
}

void CompressedFileStreamDiskCache::Finish()
{
    if (!m_Finished && !HasError() && GetProcessedSize() == GetTotalSize())
    {
        // Set before the commit, so a second call does not commit again even if this one failed.
        m_Finished = true;
        std::string error;
        if (!m_Writer.Commit(GetDirectory(), &error))
            SetError(error);
    }
    CompressedFileStream::Finish();
}
