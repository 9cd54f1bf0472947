#pragma once
// An object's stream bytes through the engine's binary transfers (persistent
// pointers as instance IDs unless the options say otherwise), its field
// layout through the type-tree transfer, and little-endian values for
// hand-written fixtures.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Support/HexBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<uint8_t> WriteObjectBytes(Object& object, int options = 0)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().Init(&sink);
    object.TransferWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct ObjectReadResult
{
    bool outOfBounds;
    // Bytes the read consumed.
    size_t consumed;
    // The read took exactly the bytes it was given.
    bool complete;
    explicit operator bool() const { return complete; }
};

// images: the file's companion files, in ResourceImageGroup order, or null.
inline ObjectReadResult ReadObjectBytes(Object& object, const std::vector<uint8_t>& stream, int options = 0,
                                        ResourceImage** images = nullptr)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(stream.data(), stream.data() + stream.size());
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(options);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.InitResourceImages(images);
    cursor.Init(&source, 0, bytes.size());
    object.TransferRead(transfer);
    ObjectReadResult result;
    result.outOfBounds = cursor.HasReadOutOfBounds();
    result.consumed = cursor.End();
    result.complete = !result.outOfBounds && result.consumed == bytes.size();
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

// "version N" of the root when not 1, then one "name type metaFlags(hex)"
// line per field of the object itself.
inline std::vector<std::string> FieldLayout(Object& object, int options = 0)
{
    TypeTree root;
    GenerateTypeTree(object, root, options);
    std::vector<std::string> lines;
    if (root.version != 1)
        lines.push_back("version " + std::to_string(root.version));
    for (const TypeTree& field : root.children)
    {
        char flags[16];
        std::snprintf(flags, sizeof(flags), "%x", field.metaFlag);
        lines.push_back(std::string(field.name.c_str()) + " " + field.type.c_str() + " " + flags);
    }
    return lines;
}

inline std::vector<uint8_t> Int32Bytes(int32_t value)
{
    const uint32_t v = uint32_t(value);
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

inline std::vector<uint8_t> FloatBytes(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return Int32Bytes(bits);
}

inline void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// Length, bytes, zero padding to 4.
inline void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    Append(bytes, Int32Bytes(int32_t(text.size())));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}
