// Arriving remote-call frames under libFuzzer, decoded as the receiver
// decodes them before any managed value exists. The first input byte picks
// the call: the engine's view-ID batch calls, instantiate and destroy, or a
// script call whose declared parameter kinds follow (one byte each, up to a
// zero). The rest is the parameter stream: its header, then the arguments.
// Whatever decodes is written again and must decode to the same values.

#include "Platform/netkit/NetKitBitStream.h"
#include "Runtime/Network/RemoteCallArguments.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool SameValue(const RemoteCallValue& a, const RemoteCallValue& b)
{
    if (a.kind != b.kind || a.b != b.b || a.i != b.i || a.viewID != b.viewID || a.bytes != b.bytes)
        return false;
    if (a.kind == kCallArgumentString && a.textDecoded && a.text != b.text)
        return false;
    return std::memcmp(a.f, b.f, sizeof a.f) == 0;
}

// The engine calls' parameters: batch number; instantiate's group, GUID,
// component, pose, count and IDs; destroy's view ID.
void EngineCall(int which, NetKitBitStream& stream)
{
    uint32_t word = 0;
    NetworkViewID id;
    switch (which)
    {
    case 0:
    case 1:
        stream.ReadUInt32(word);
        break;
    case 2:
    {
        for (int i = 0; i < 5; ++i)
            stream.ReadUInt32(word);
        uint8_t component = 0;
        stream.ReadUInt8(component);
        float pose = 0;
        for (int i = 0; i < 7; ++i)
            stream.ReadFloat(pose);
        if (!stream.ReadUInt32(word) || int32_t(word) < 0 || word > stream.GetNumberOfUnreadBits() / 16)
            return;
        std::vector<NetworkViewID> ids(word);
        for (NetworkViewID& each : ids)
            if (!each.Read(stream))
                return;
        break;
    }
    default:
        id.Read(stream);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int which = data[0] % 5;
    size_t at = 1;
    std::vector<RemoteCallArgumentKind> kinds;
    if (which == 4)
    {
        while (at < size && data[at] != 0 && kinds.size() < 16)
            kinds.push_back(RemoteCallArgumentKind((data[at++] - 1) % (kCallArgumentUnsupported + 1)));
        ++at;
    }
    if (at > size)
        return 0;
    NetKitBitStream stream(data + at, size - at);
    if (which < 4)
    {
        EngineCall(which, stream);
        return 0;
    }
    RemoteCallHeader header;
    if (!ReadCallHeader(stream, header))
        return 0;
    std::vector<RemoteCallValue> values;
    if (!ReadCallValues(stream, kinds, values))
        return 0;

    NetKitBitStream again;
    if (!WriteCallHeader(again, header))
        abort();
    for (const RemoteCallValue& value : values)
    {
        RemoteCallValue copy = value;
        if (copy.kind == kCallArgumentString && !copy.textDecoded)
            copy.text.clear();
        if (copy.kind != kCallArgumentMessageInfo && !WriteCallValue(again, copy))
            abort();
    }
    RemoteCallHeader header2;
    std::vector<RemoteCallValue> values2;
    if (!ReadCallHeader(again, header2) || header2.viewID != header.viewID || header2.mode != header.mode
        || header2.relay != header.relay || header2.target != header.target || !ReadCallValues(again, kinds, values2))
        abort();
    for (size_t i = 0; i < values.size(); ++i)
    {
        RemoteCallValue expected = values[i];
        if (expected.kind == kCallArgumentString && !expected.textDecoded)
            continue;
        if (!SameValue(expected, values2[i]))
            abort();
    }
    return 0;
}
