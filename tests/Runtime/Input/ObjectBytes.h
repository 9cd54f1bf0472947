/*
 * Turns an object into the bytes its own TransferWrite produces and feeds bytes back through its
 * TransferRead, with hex forms on top so that tests can state stored data as text. The functions
 * assert nothing themselves; a failed read shows only in the result they return.
 */
#pragma once
// An object's stored data through its own binary transfer entry points, as a
// serialized file holds it (file-relative pointers off).

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/HexBytes.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> WriteObjectBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().Init(&sink);
    object.TransferWrite(transfer);
    // The bytes go through a cached writer, so it is completed before they are copied out.
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A read that fits the data has outOfBounds false and consumed equal to the input size. Check
// both: a read that stops early leaves outOfBounds false.
struct ObjectReadResult
{
    bool outOfBounds;
    // Bytes the read consumed.
    size_t consumed;
};

inline ObjectReadResult ReadObjectBytes(Object& object, const std::vector<uint8_t>& data)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data.data(), data.data() + data.size());
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.InitResourceImages(nullptr);
    cursor.Init(&source, 0, bytes.size());
    object.TransferRead(transfer);
    ObjectReadResult result;
    result.outOfBounds = cursor.HasReadOutOfBounds();
    result.consumed = cursor.End();
    return result;
}

inline ObjectReadResult ReadObjectHex(Object& object, const std::string& hex)
{
    return ReadObjectBytes(object, FromHex(hex));
}

inline std::string WriteObjectHex(Object& object)
{
    return ToHex(WriteObjectBytes(object));
}
