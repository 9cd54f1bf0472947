/*
 * Reads and writes whole files in single calls. The readers share OpenFileForReading, which hands
 * over a stream the caller must close and the length measured at that moment; a read succeeds only
 * when all the bytes expected from it arrive. Writing goes through File directly onto the name,
 * and opening it empties the old content first.
 */
#include "Runtime/Core/Utilities/FileContents.h"

#include "Runtime/Core/Utilities/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
void SetError(std::string* error, int number)
{
    if (error != nullptr)
        *error = std::strerror(number != 0 ? number : EIO);
}

// The open file and its length. A folder opens for reading on this system
// and seeks to a nonsense length, so it is refused here.
FILE* OpenFileForReading(const std::string& path, int64_t* length, std::string* error)
{
    FILE* stream = OpenFileRaw(path, kReadPermission);
    if (stream == nullptr)
    {
        SetError(error, errno);
        return nullptr;
    }
    struct stat info;
    // Measured on the open stream, not the path, so the length belongs to the very file that will
    // be read.
    if (fstat(fileno(stream), &info) != 0)
    {
        const int number = errno;
        fclose(stream);
        SetError(error, number);
        return nullptr;
    }
    if (S_ISDIR(info.st_mode))
    {
        fclose(stream);
        SetError(error, EISDIR);
        return nullptr;
    }
    *length = int64_t(info.st_size);
    return stream;
}
} // namespace

// A result of 0 stands for a failure as well as for an empty file.
int64_t GetFileLength(const std::string& path)
{
    int64_t length = 0;
    FILE* stream = OpenFileForReading(path, &length, nullptr);
    if (stream == nullptr)
        return 0;
    fclose(stream);
    return length;
}

bool ReadStringFromFile(std::string* output, const std::string& path, std::string* error)
{
    output->clear();
    int64_t length = 0;
    FILE* stream = OpenFileForReading(path, &length, error);
    if (stream == nullptr)
        return false;
    output->resize(size_t(length));
    size_t read = length == 0 ? 0 : fread(&(*output)[0], 1, size_t(length), stream);
    // Taken before fclose, which ends the stream and may change errno.
    const int number = ferror(stream) ? errno : 0;
    fclose(stream);
    if (read != size_t(length))
    {
        output->clear();
        // A file that shrank while it was read reports no system error.
        SetError(error, number);
        return false;
    }
    return true;
}

bool ReadFromFile(const std::string& path, void* buffer, size_t size)
{
    int64_t length = 0;
    FILE* stream = OpenFileForReading(path, &length, nullptr);
    if (stream == nullptr)
        return false;
    // A longer file is accepted and only its first size bytes are read; a shorter one fails before
    // the buffer is touched.
    bool ok = uint64_t(length) >= size && fread(buffer, 1, size, stream) == size;
    fclose(stream);
    return ok;
}

bool WriteBytesToFile(const void* data, size_t size, const std::string& path, std::string* error)
{
    File file;
    if (!file.Open(path, kWritePermission))
    {
        SetError(error, errno);
        return false;
    }
    bool written = file.Write(data, size);
    // Close runs even after a failed write and may change errno, so the write's reason is kept and
    // takes precedence.
    const int writeError = errno;
    bool closed = file.Close();
    if (!written || !closed)
        SetError(error, !written ? writeError : errno);
    return written && closed;
}
