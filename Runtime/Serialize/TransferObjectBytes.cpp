#include "Runtime/Serialize/TransferObjectBytes.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

bool WriteObjectToBytes(Object& object, int options, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(options);
    CachedBlockWriter& cursor = transfer.GetCachedWriter();
    cursor.Init(&sink);
    object.TransferWrite(transfer);
    const size_t end = cursor.GetPosition();
    const bool completed = cursor.CompleteWriting();
    return completed && end == bytes.size();
}

size_t ReadObjectFromBytes(Object& object, int options, dynamic_array<uint8_t>& bytes, bool* readOutOfBounds)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(options);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.Init(&source, 0, bytes.size());
    object.TransferRead(transfer);
    const bool outOfBounds = cursor.HasReadOutOfBounds();
    const size_t end = cursor.End();
    if (readOutOfBounds != nullptr)
        *readOutOfBounds = outOfBounds;
    return end;
}
