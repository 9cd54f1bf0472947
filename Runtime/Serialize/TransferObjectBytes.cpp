/*
 * Moves one object's fields to and from raw bytes through the binary transfers. The cache
 * functions do the work on a given cache; the byte-array functions wrap an array in a memory cache
 * and call them.
 */
#include "Runtime/Serialize/TransferObjectBytes.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/BinaryWriteTransfer.h"
#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/CachedBlockWriter.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"

bool WriteObjectToCache(Object& object, int options, CacheWriterBase& sink, size_t* writtenSize)
{
    BinaryWriteTransfer transfer(options);
    CachedBlockWriter& cursor = transfer.GetCachedWriter();
    cursor.Init(&sink);
    object.TransferWrite(transfer);
    *writtenSize = cursor.GetPosition();
    // Finishing comes last, after the position was taken, and its result decides success.
    return cursor.CompleteWriting();
}

size_t ReadObjectFromCache(Object& object, int options, CacheReaderBase& source, size_t size, bool* readOutOfBounds)
{
    BinaryReadTransfer transfer(options);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    // Limits the cursor to bytes 0 to size of the source.
    cursor.Init(&source, 0, size);
    object.TransferRead(transfer);
    // Taken before End closes the cursor.
    const bool outOfBounds = cursor.HasReadOutOfBounds();
    const size_t end = cursor.End();
    if (readOutOfBounds != nullptr)
        *readOutOfBounds = outOfBounds;
    return end;
}

bool WriteObjectToBytes(Object& object, int options, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter sink(bytes);
    size_t end = 0;
    const bool completed = WriteObjectToCache(object, options, sink, &end);
    // The array must end exactly where the cursor stopped: a cursor at 20 with 24 bytes in the
    // array is a failure.
    return completed && end == bytes.size();
}

size_t ReadObjectFromBytes(Object& object, int options, dynamic_array<uint8_t>& bytes, bool* readOutOfBounds)
{
    MemoryCacheReader source(bytes);
    return ReadObjectFromCache(object, options, source, bytes.size(), readOutOfBounds);
}
