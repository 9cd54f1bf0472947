/*
 * Copies incoming bytes through one fixed buffer into a cache entry writer and counts what was
 * stored. The first piece must hold the whole directory, because space is reserved only once it is
 * read and the writer needs it for every write. An error stops later feeding, and Finish commits
 * at most once, when the count equals the total size.
 */
#include "Runtime/Player/UncompressedFileStreamDiskCache.h"

#include <cstring>

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& address, int version)
    : m_Writer(address, version), m_CommittedDirectory(false), m_Piece(kDiskCachePieceSize), m_Processed(0),
      m_Finished(false)
{
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t start, uint32_t end)
{
    m_Directory.push_back(FileStreamEntry{name, start, end, nullptr});
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* bytes, size_t length)
{
    while (length > 0 && !HasError())
    {
        const uint32_t processed = m_Processed.load();
        if (processed >= GetTotalSize())
            return;
        size_t piece = length < kDiskCachePieceSize ? length : kDiskCachePieceSize;
        // The 64-bit sum cannot wrap. With a total of 300000 and 262144 already stored, a piece of
        // 262144 is cut to 37856.
        if (uint64_t(processed) + piece > GetTotalSize())
            piece = GetTotalSize() - processed;
        std::memcpy(m_Piece.data(), bytes, piece);
        std::string error;
        if (!m_CommittedDirectory)
        {
            if (!ReadDirectory(m_Piece.data(), piece))
                return;
            if (!m_Writer.ReserveSpace(GetTotalSize(), &error))
            {
                SetError(error);
                return;
            }
            m_CommittedDirectory = true;
        }
        m_Writer.Write(GetDirectory(), processed, m_Piece.data(), piece, &error);
        if (!error.empty())
        {
            SetError(error);
            return;
        }
        // Moves on only after a write without an error, so a failed piece is never counted.
        m_Processed.store(uint32_t(processed + piece));
        bytes += piece;
        length -= piece;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (m_Finished || HasError() || GetProcessedSize() != GetTotalSize())
        return;
    // Set before the commit, so a failed commit is not tried again.
    m_Finished = true;
    std::string error;
    if (!m_Writer.Commit(GetDirectory(), &error))
        SetError(error);
}
