/*
 * Writes and reads the five handshake frames that peers exchange before a link carries packets.
 * Each writer puts its type byte first; the dispatcher has taken that byte before a reader runs.
 * Fields must be read in exactly the order they are written, since the stream carries no field
 * names.
 */
#include "Platform/netkit/NetKitHello.h"

void WriteHelloFrame(NetKitBitStream& stream, const NetKitHelloFrame& frame)
{
    stream.WriteUInt8(kNetKitFrameHello);
    stream.WriteGUID(frame.guid);
    stream.WriteAddress(frame.dialled);
    stream.WriteBytes(frame.publicKey, kNetKitHelloKeyBytes);
}

bool ReadHelloFrame(NetKitBitStream& stream, NetKitHelloFrame& frame)
{
    // The && chain stops at the first short field, so on false the frame may be partly filled and
    // must not be used.
    return stream.ReadGUID(frame.guid) && stream.ReadAddress(frame.dialled)
        && stream.ReadBytes(frame.publicKey, kNetKitHelloKeyBytes);
}

void WriteWelcomeFrame(NetKitBitStream& stream, const NetKitWelcomeFrame& frame)
{
    stream.WriteUInt8(kNetKitFrameWelcome);
    stream.WriteBit(frame.sealed);
    if (frame.sealed)
        stream.WriteBytes(frame.publicKey, kNetKitHelloKeyBytes);
}

bool ReadWelcomeFrame(NetKitBitStream& stream, NetKitWelcomeFrame& frame)
{
    if (!stream.ReadBit(frame.sealed))
        return false;
    // A welcome in the clear ends after its bit, so publicKey keeps what the caller had there.
    return !frame.sealed || stream.ReadBytes(frame.publicKey, kNetKitHelloKeyBytes);
}

void WriteCredentialsFrame(NetKitBitStream& stream, const NetKitCredentialsFrame& frame)
{
    stream.WriteUInt8(kNetKitFrameCredentials);
    stream.WriteString(frame.password);
    stream.WriteTime(frame.time);
}

bool ReadCredentialsFrame(NetKitBitStream& stream, NetKitCredentialsFrame& frame)
{
    return stream.ReadString(frame.password) && stream.ReadTime(frame.time);
}

void WriteAcceptFrame(NetKitBitStream& stream, const NetKitAcceptFrame& frame)
{
    stream.WriteUInt8(kNetKitFrameAccept);
    stream.WriteGUID(frame.guid);
    stream.WriteAddress(frame.seenAt);
    stream.WriteTime(frame.time);
}

bool ReadAcceptFrame(NetKitBitStream& stream, NetKitAcceptFrame& frame)
{
    return stream.ReadGUID(frame.guid) && stream.ReadAddress(frame.seenAt) && stream.ReadTime(frame.time);
}

void WriteRefuseFrame(NetKitBitStream& stream, uint8_t code)
{
    stream.WriteUInt8(kNetKitFrameRefuse);
    stream.WriteUInt8(code);
}

bool ReadRefuseFrame(NetKitBitStream& stream, uint8_t& code)
{
    if (!stream.ReadUInt8(code))
        return false;
    // A code outside this set fails the read, so the connecting side cannot be made to queue an
    // arbitrary identifier as an event.
    return code == kNetKitConnectionAttemptFailed || code == kNetKitAlreadyConnected
        || code == kNetKitNoFreeIncomingConnections || code == kNetKitInvalidPassword || code == kNetKitConnectionBanned;
}
