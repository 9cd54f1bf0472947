/*
 * Whole-file helpers that each open, use and close their own handle. The readers measure the
 * stream before reading and count a short read as failure.
 */
#include "Runtime/Utilities/FileContents.h"

#include "Runtime/Utilities/File.h"

#include <cstdio>

namespace
{
// Leaves the stream at byte 0 again, where the callers' fread starts; -1 when the end cannot be
// reached.
int64_t StreamLength(FILE* stream)
{
    if (fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    int64_t length = int64_t(ftello(stream));
    fseeko(stream, 0, SEEK_SET);
    return length;
}
} // namespace

int64_t GetFileLength(const std::string& path)
{
    FILE* stream = OpenFileRaw(path, kReadPermission);
    if (stream == nullptr)
        return 0;
    int64_t length = StreamLength(stream);
    fclose(stream);
    return length < 0 ? 0 : length;
}

// A file that cannot be opened or measured leaves output as it was; a short read empties it.
bool ReadStringFromFile(std::string* output, const std::string& path)
{
    FILE* stream = OpenFileRaw(path, kReadPermission);
    if (stream == nullptr)
        return false;
    int64_t length = StreamLength(stream);
    if (length < 0)
    {
        fclose(stream);
        return false;
    }
    output->resize(size_t(length));
    size_t read = length == 0 ? 0 : fread(&(*output)[0], 1, size_t(length), stream);
    fclose(stream);
    if (read != size_t(length))
    {
        output->clear();
        return false;
    }
    return true;
}

bool ReadFromFile(const std::string& path, void* buffer, size_t size)
{
    FILE* stream = OpenFileRaw(path, kReadPermission);
    if (stream == nullptr)
        return false;
    int64_t length = StreamLength(stream);
    // The length test comes first, so a file shorter than size leaves buffer untouched; of a
    // longer one only the first size bytes are read.
    bool ok = length >= 0 && uint64_t(length) >= size && fread(buffer, 1, size, stream) == size;
    fclose(stream);
    return ok;
}

bool WriteBytesToFile(const void* data, size_t size, const std::string& path)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    bool written = file.Write(data, size);
    // Closed even after a failed write, and a failed close fails the call.
    bool closed = file.Close();
    return written && closed;
}
