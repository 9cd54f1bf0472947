/*
 * Encodes and decodes remote calls: a header first, then the argument values one after another. No
 * argument kinds are put on the wire, so the reader must supply the same kinds in the same order
 * as the writer, or later values are read from the wrong bits. Most values pass through a
 * NetworkBitStream wrapped around the kit stream, made for writing in WriteCallValue and for
 * reading in ReadCallValue; failures come back as false.
 */
#include "Runtime/Network/RemoteCallArguments.h"

#include "Platform/netkit/NetKitBitStream.h"
#include "Runtime/Network/NetworkBitStream.h"

// These are managed type names, so a float is called Single.
const char* GetCallArgumentKindName(RemoteCallArgumentKind kind)
{
    switch (kind)
    {
    case kCallArgumentBool: return "Boolean";
    case kCallArgumentInt: return "Int32";
    case kCallArgumentFloat: return "Single";
    case kCallArgumentString: return "String";
    case kCallArgumentPlayer: return "NetworkPlayer";
    case kCallArgumentViewID: return "NetworkViewID";
    case kCallArgumentVector3: return "Vector3";
    case kCallArgumentQuaternion: return "Quaternion";
    case kCallArgumentBytes: return "Byte[]";
    case kCallArgumentMessageInfo: return "NetworkMessageInfo";
    case kCallArgumentUnsupported: break;
    }
    return "unsupported";
}

bool WriteCallHeader(NetKitBitStream& stream, const RemoteCallHeader& header)
{
    if (!header.viewID.Write(stream))
        return false;
    // Three bits hold the target and the buffer flag. Mode 7 is one player, buffered: 7 & 3 is 3,
    // so the relay flag follows. Mode 5 gives 1 and ends the header here.
    stream.WriteBits(uint32_t(header.mode) & 7u, 3);
    if ((header.mode & kCallTargetMask) == kCallTarget)
    {
        stream.WriteBit(header.relay);
        if (header.relay)
            stream.WriteUInt32(uint32_t(header.target));
    }
    return true;
}

bool ReadCallHeader(NetKitBitStream& stream, RemoteCallHeader& header)
{
    // Start from defaults, so that a header without a relay flag or target does not keep values
    // from an earlier read.
    header = RemoteCallHeader();
    uint32_t mode = 0;
    if (!header.viewID.Read(stream) || !stream.ReadBits(mode, 3))
        return false;
    header.mode = int(mode);
    if ((header.mode & kCallTargetMask) != kCallTarget)
        return true;
    if (!stream.ReadBit(header.relay))
        return false;
    // Stays 0 when the call is not relayed, since the writer sends a target only after a set relay
    // flag.
    uint32_t target = 0;
    if (header.relay && !stream.ReadUInt32(target))
        return false;
    header.target = int32_t(target);
    return true;
}

bool WriteCallValue(NetKitBitStream& kit, const RemoteCallValue& value)
{
    NetworkBitStream stream(kit, false);
    // The Serialize methods work in both directions and so need a variable they can change; the
    // caller's value is const.
    RemoteCallValue copy = value;
    switch (value.kind)
    {
    case kCallArgumentBool:
        stream.SerializeBool(copy.b);
        return true;
    case kCallArgumentInt:
    case kCallArgumentPlayer:
        stream.SerializeInt(copy.i);
        return true;
    case kCallArgumentFloat:
        stream.SerializeFloat(copy.f[0]);
        return true;
    case kCallArgumentVector3:
    case kCallArgumentQuaternion:
        for (int i = 0; i < (value.kind == kCallArgumentVector3 ? 3 : 4); ++i)
            stream.SerializeFloat(copy.f[i]);
        return true;
    case kCallArgumentString:
        stream.SerializeString(copy.text);
        return true;
    case kCallArgumentViewID:
        stream.SerializeViewID(copy.viewID);
        // A view ID may have no encoding, so this case reports the stream's state and not plain
        // success.
        return stream.IsOk();
    case kCallArgumentBytes:
    {
        // The length goes first, as the reader needs it to size its array.
        int32_t length = int32_t(value.bytes.size());
        stream.SerializeInt(length);
        kit.WriteBytes(value.bytes.data(), value.bytes.size());
        return true;
    }
    case kCallArgumentMessageInfo:
    case kCallArgumentUnsupported:
        break;
    }
    return false;
}

namespace
{
bool ReadCallValue(NetKitBitStream& kit, RemoteCallValue& value)
{
    NetworkBitStream stream(kit, true);
    switch (value.kind)
    {
    case kCallArgumentBool:
        stream.SerializeBool(value.b);
        break;
    case kCallArgumentInt:
    case kCallArgumentPlayer:
        stream.SerializeInt(value.i);
        break;
    case kCallArgumentFloat:
        stream.SerializeFloat(value.f[0]);
        break;
    case kCallArgumentVector3:
    case kCallArgumentQuaternion:
        for (int i = 0; i < (value.kind == kCallArgumentVector3 ? 3 : 4); ++i)
            stream.SerializeFloat(value.f[i]);
        break;
    case kCallArgumentString:
        // Read from the kit stream itself, so that a decoding failure is kept with the value in
        // textDecoded.
        value.textDecoded = kit.ReadString(value.text);
        break;
    case kCallArgumentViewID:
        stream.SerializeViewID(value.viewID);
        break;
    case kCallArgumentBytes:
    {
        int32_t length = 0;
        stream.SerializeInt(length);
        // With 640 bits unread, a length of 80 passes and 81 fails. The sign is tested before the
        // cast to size_t, where a negative length would turn into a huge one.
        if (!stream.IsOk() || length < 0 || size_t(length) > kit.GetNumberOfUnreadBits() / 8)
            return false;
        value.bytes.resize(size_t(length));
        return kit.ReadBytes(value.bytes.data(), value.bytes.size());
    }
    case kCallArgumentMessageInfo:
        // The slot stays in the list, so that values keep matching parameters by index.
        return true;
    case kCallArgumentUnsupported:
        return false;
    }
    return stream.IsOk();
}
} // namespace

bool ReadCallValues(NetKitBitStream& stream, const std::vector<RemoteCallArgumentKind>& kinds,
    std::vector<RemoteCallValue>& values)
{
    values.clear();
    values.resize(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        // The kind must be set first, because ReadCallValue chooses what to read by it.
        values[i].kind = kinds[i];
        // On failure the list keeps its full size, with the values after this one still at their
        // defaults, so the caller must go by the return value.
        if (!ReadCallValue(stream, values[i]))
            return false;
    }
    return true;
}
