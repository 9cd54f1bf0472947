// The engine's bit stream and view-ID reader under libFuzzer. The input is a
// value-kind script, a previous state and the bytes of a received message:
// every kind is read from the message (with delta compression when the
// script says so), then what was read is written again and read back, which
// must give the same values.

#include "Platform/netkit/NetKitBitStream.h"
#include "Runtime/Network/NetworkBitStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Value
{
    int kind = 0;
    bool b = false;
    char c = 0;
    int16_t s = 0;
    int32_t i = 0;
    float f = 0;
    NetworkViewID id;
    std::string text;
};

const int kKindCount = 7;

void Serialize(NetworkBitStream& stream, Value& value)
{
    switch (value.kind)
    {
    case 0: stream.SerializeBool(value.b); break;
    case 1: stream.SerializeChar(value.c); break;
    case 2: stream.SerializeShort(value.s); break;
    case 3: stream.SerializeInt(value.i); break;
    case 4: stream.SerializeFloat(value.f, 0.01f); break;
    case 5: stream.SerializeViewID(value.id); break;
    default: stream.SerializeString(value.text); break;
    }
}

bool Same(const Value& a, const Value& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind)
    {
    case 0: return a.b == b.b;
    case 1: return a.c == b.c;
    case 2: return a.s == b.s;
    case 3: return a.i == b.i;
    case 4: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
    case 5: return a.id == b.id;
    default: return a.text == b.text;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    size_t scriptLength = data[0] % 32;
    size_t previousLength = data[1];
    bool delta = (data[2] & 1) != 0;
    data += 3;
    size -= 3;
    scriptLength = scriptLength < size ? scriptLength : size;
    std::vector<Value> values(scriptLength);
    for (size_t i = 0; i < scriptLength; ++i)
        values[i].kind = data[i] % kKindCount;
    data += scriptLength;
    size -= scriptLength;
    previousLength = previousLength < size ? previousLength : size;
    std::vector<uint8_t> previous(data, data + previousLength);
    data += previousLength;
    size -= previousLength;

    NetKitBitStream message(data, size);
    std::vector<uint8_t> readState;
    NetworkBitStream reader = delta ? NetworkBitStream(message, readState, previous.data(), previous.size(), true)
                                    : NetworkBitStream(message, true);
    for (Value& value : values)
        Serialize(reader, value);
    if (!reader.IsOk())
        return 0;

    // What was read travels again without delta and must come back the same.
    NetKitBitStream wire;
    NetworkBitStream writer(wire, false);
    for (Value& value : values)
        Serialize(writer, value);
    if (!writer.IsOk())
        return 0; // a view ID without an encoding (a wide form read as number 0 has one)
    NetKitBitStream again(wire.GetData(), wire.GetNumberOfBytesUsed());
    NetworkBitStream rereader(again, true);
    for (const Value& value : values)
    {
        Value copy;
        copy.kind = value.kind;
        Serialize(rereader, copy);
        if (!Same(copy, value))
            std::abort();
    }
    if (!rereader.IsOk())
        std::abort();
    return 0;
}
