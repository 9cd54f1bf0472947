/*
 * Turns a view ID into log text and into a compact bit form, and reads that form back. The leading
 * bits say whether the form is long and whether the ID is allocated, so Read can choose field
 * widths before it reads a field. Write and Read must keep the same widths and order, and
 * HasEncoding guards Write so that no field is cut.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "Platform/netkit/NetKitBitStream.h"

#include <cstdio>

std::string NetworkViewID::ToString() const
{
    // The longest text, a scene ID with two ten-digit numbers, takes 44 characters and the
    // terminator.
    char text[64];
    if (IsSceneID())
        std::snprintf(text, sizeof text, "SceneID: %lu Level Prefix: %lu", (unsigned long)m_ID, (unsigned long)m_LevelPrefix);
    else
        std::snprintf(text, sizeof text, "AllocatedID: %ld", (long)m_ID);
    return text;
}

bool NetworkViewID::HasEncoding() const
{
    // The allocated forms have no prefix field, so a nonzero prefix would be lost on the wire.
    if (m_Type == kAllocated)
        return m_LevelPrefix == 0 && m_ID <= kMaxAllocatedNumber;
    if (m_Type == kScene)
        return m_ID <= kMaxSceneNumber && m_LevelPrefix <= kMaxLevelPrefix;
    return false;
}

bool NetworkViewID::Write(NetKitBitStream& stream) const
{
    if (!HasEncoding())
        return false;
    if (IsSceneID())
    {
        // Scene 5 with prefix 2 fits in 16 bits: 00, 0010, 0000000101. Number 1024 or prefix 16
        // needs the 32-bit form.
        if (m_ID < 1024 && m_LevelPrefix < 16)
        {
            stream.WriteBits(0, 2);
            stream.WriteBits(m_LevelPrefix, 4);
            stream.WriteBits(m_ID, 10);
        }
        else
        {
            stream.WriteBits(4, 3); // 1, 0, 0
            stream.WriteBits(m_LevelPrefix, 15);
            stream.WriteBits(m_ID, 14);
        }
    }
    else if (m_ID < 16384)
    {
        stream.WriteBits(1, 2); // 0, 1
        stream.WriteBits(m_ID, 14);
    }
    else
    {
        stream.WriteBits(5, 3); // 1, 0, 1
        stream.WriteBits(m_ID, 29);
    }
    return true;
}

bool NetworkViewID::Read(NetKitBitStream& stream)
{
    *this = Unassigned();
    // The shortest form is 16 bits, so this one check covers the short reads below.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool isLong = false, isWide = false, isAllocated = false;
    stream.ReadBit(isLong);
    if (isLong)
    {
        stream.ReadBit(isWide);
        // A 64-bit form has no fields we read, but its length must be there.
        if (stream.GetNumberOfUnreadBits() < (isWide ? 62u : 30u))
            return false;
    }
    stream.ReadBit(isAllocated);
    uint32_t type = isAllocated ? kAllocated : kScene;
    uint32_t prefix = 0, number = 0;
    if (isWide)
    {
        *this = NetworkViewID(0, 0, type);
        return true;
    }
    if (isLong)
    {
        if (!isAllocated)
            stream.ReadBits(prefix, 15);
        stream.ReadBits(number, isAllocated ? 29 : 14);
    }
    else
    {
        if (!isAllocated)
            stream.ReadBits(prefix, 4);
        stream.ReadBits(number, isAllocated ? 14 : 10);
    }
    *this = NetworkViewID(prefix, number, type);
    return true;
}
