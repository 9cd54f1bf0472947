/*
 * Holds what the stream kinds share: directory parsing, the list of files and the error text.
 * ReadDirectory walks the entries and passes each to the virtual AddFile, which in the memory
 * streams can use AddFileWithin to keep only files already complete. The error has its own mutex,
 * so it can be set and tested from different threads. The two functions at the end choose the
 * concrete class by GetKind.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlocks.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebDataCursor.h"

namespace
{
const char* const kDirectoryError = "Invalid Orrex Web File (Can't read Directory).";
}

void FileStream::AddFile(const std::string&, uint32_t, uint32_t)
{
}

void FileStream::Feed(const uint8_t*, size_t)
{
}

bool FileStream::ReadDirectory(const uint8_t* bytes, size_t length)
{
    std::string error;
    if (ReadDirectory(bytes, length, &error))
        return true;
    SetError(error);
    return false;
}

bool FileStream::ReadDirectory(const uint8_t* bytes, size_t length, std::string* error)
{
    // Each parse rebuilds the list from nothing, so repeating it adds no duplicates. If it fails
    // partway, the entries added before the failure remain.
    m_Directory.clear();
    WebDataCursor cursor(bytes, bytes + length);
    uint32_t count = 0;
    if (!cursor.ReadU32(&count))
    {
        *error = kDirectoryError;
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!cursor.ReadString(&name) || !cursor.ReadU32(&offset) || !cursor.ReadU32(&size))
        {
            *error = kDirectoryError;
            return false;
        }
        // An end past 4 GB lies beyond any decoded size: never listed.
        const uint64_t end = uint64_t(offset) + size;
        // For example, offset 4294967290 with size 10 ends at 4294967300 and is passed on as
        // 4294967295 instead of wrapping to 4.
        AddFile(name, offset, end > UINT32_MAX ? UINT32_MAX : uint32_t(end));
    }
    return true;
}

bool FileStream::ParseDirectoryFromBlocks(const FileStreamBlocks& blocks, uint32_t produced, bool clearNewError)
{
    uint8_t* const* array = blocks.GetBlocks();
    // No blocks yet means nothing to parse, which is not an error; the list stays as it was.
    if (array == nullptr)
        return true;
    // Only block 0 is parsed, so the directory has to fit within the first kBlockSize bytes.
    const size_t length = produced < FileStreamBlocks::kBlockSize ? produced : FileStreamBlocks::kBlockSize;
    // Block 0 exists once anything was produced.
    static const uint8_t kNothing = 0;
    const uint8_t* bytes = length != 0 ? array[0] : &kNothing;
    const bool hadError = HasError();
    std::string error;
    if (ReadDirectory(bytes, length, &error))
        return true;
    // The new error is never published while it would be cleared again: the
    // processing thread stops at any error it sees.
    if (!clearNewError || hadError)
        SetError(error);
    return false;
}

void FileStream::AddFileWithin(const std::string& name, uint32_t start, uint32_t end, uint32_t produced,
                               uint8_t* const* blocks)
{
    // The end is exclusive: a file from 100 to 500 is listed at 500 produced bytes but not at 499.
    if (end > produced)
        return;
    FileStreamEntry entry = {name, start, end, blocks};
    m_Directory.push_back(entry);
}

std::string FileStream::GetError() const
{
    MutexAutoLock lock(m_ErrorMutex);
    return m_Error;
}

bool FileStream::HasError() const
{
    MutexAutoLock lock(m_ErrorMutex);
    // The text doubles as the flag: a stream has failed when it is not empty.
    return !m_Error.empty();
}

void FileStream::SetError(const std::string& error)
{
    MutexAutoLock lock(m_ErrorMutex);
    m_Error = error;
}

bool ParseFileStreamDirectory(FileStream& stream, bool clearNewError)
{
    // The casts rely on GetKind naming the real class. Kinds without memory blocks have nothing to
    // parse and report success.
    switch (stream.GetKind())
    {
    case kCompressedMemoryStream: return static_cast<CompressedFileStreamMemory&>(stream).ParseDirectory(clearNewError);
    case kUncompressedMemoryStream: return static_cast<UncompressedFileStream&>(stream).ParseDirectory(clearNewError);
    default: return true;
    }
}

const FileStreamBlocks* GetFileStreamBlocks(const FileStream& stream)
{
    switch (stream.GetKind())
    {
    case kCompressedMemoryStream: return &static_cast<const CompressedFileStreamMemory&>(stream).GetBlocks();
    case kUncompressedMemoryStream: return &static_cast<const UncompressedFileStream&>(stream).GetBlocks();
    // Callers must expect null for kinds that keep no memory blocks.
    default: return nullptr;
    }
}
