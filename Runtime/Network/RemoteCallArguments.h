#pragma once
// Remote calls on the wire, without the scripting runtime: the call header
// (view ID, mode, relay flag, target) and the arguments as native values, so
// that everything a peer sends is decoded and bounded before any managed
// object is made.
//
// Mode: the low two bits say who runs the call (0 the server, 1 the others,
// 2 everyone, 3 one player); bit 2 asks the server to buffer it.

#include "Runtime/Network/NetworkViewID.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NetKitBitStream;

enum RemoteCallMode
{
    kCallServer = 0,
    kCallOthers = 1,
    kCallAll = 2,
    kCallTarget = 3,
    kCallTargetMask = 3,
    kCallBuffered = 4,
};

// A parameter's type, as the receiver reads it.
enum RemoteCallArgumentKind
{
    kCallArgumentBool,
    kCallArgumentInt,
    kCallArgumentFloat,
    kCallArgumentString,
    kCallArgumentPlayer,
    kCallArgumentViewID,
    kCallArgumentVector3,
    kCallArgumentQuaternion,
    kCallArgumentBytes,
    // Nothing on the wire; filled in by the receiver, last parameter only.
    kCallArgumentMessageInfo,
    kCallArgumentUnsupported,
};

const char* GetCallArgumentKindName(RemoteCallArgumentKind kind);

// One argument. Only the members of its kind are used: b, i (int and
// player), f (float, Vector3, Quaternion x y z w), text, viewID, bytes.
struct RemoteCallValue
{
    RemoteCallArgumentKind kind = kCallArgumentUnsupported;
    bool b = false;
    int32_t i = 0;
    float f[4] = { 0, 0, 0, 0 };
    std::string text;
    // False for a string that could not be decoded: it arrives as null.
    bool textDecoded = true;
    NetworkViewID viewID;
    std::vector<uint8_t> bytes;
};

struct RemoteCallHeader
{
    NetworkViewID viewID;
    int mode = 0;
    // Only with mode bits 3: the server passes the call on to target.
    bool relay = false;
    int32_t target = 0;
};

// Strings longer than this many UTF-8 bytes are cut (with an error).
const size_t kMaxCallStringBytes = 4095;

// False (nothing written) for a view ID without an encoding.
bool WriteCallHeader(NetKitBitStream& stream, const RemoteCallHeader& header);
// False when the stream is too short for the header.
bool ReadCallHeader(NetKitBitStream& stream, RemoteCallHeader& header);

// False for a kind with no encoding (message info, unsupported).
bool WriteCallValue(NetKitBitStream& stream, const RemoteCallValue& value);
// Reads one value per kind, in order; a message-info kind reads nothing.
// False for an unsupported kind or a read past the end; a byte array whose
// length is negative or above the bytes left fails before any allocation.
bool ReadCallValues(NetKitBitStream& stream, const std::vector<RemoteCallArgumentKind>& kinds,
    std::vector<RemoteCallValue>& values);
