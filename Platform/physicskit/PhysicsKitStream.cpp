/*
 * Carries plain values and raw bytes through a stream, with a growable memory buffer as the store.
 * The typed calls all end in the virtual Read and Write, so a stream class has to supply just
 * those two. In the memory stream, writes go on at m_WriteSize and reads at m_ReadPosition, two
 * separate positions over the same buffer.
 */
#include "Platform/physicskit/PhysicsKitStream.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
template<class T>
T ReadValue(PhysicsKitStream& stream)
{
    T value = 0;
    if (!stream.Read(&value, sizeof(value)))
        return 0;
    return value;
}
} // namespace

PhysicsKitStream::~PhysicsKitStream() {}

uint8_t PhysicsKitStream::ReadByte()
{
    return ReadValue<uint8_t>(*this);
}

uint16_t PhysicsKitStream::ReadWord()
{
    return ReadValue<uint16_t>(*this);
}

uint32_t PhysicsKitStream::ReadDword()
{
    return ReadValue<uint32_t>(*this);
}

float PhysicsKitStream::ReadFloat()
{
    return ReadValue<float>(*this);
}

double PhysicsKitStream::ReadDouble()
{
    return ReadValue<double>(*this);
}

void PhysicsKitStream::StoreByte(uint8_t value)
{
    Write(&value, sizeof(value));
}

void PhysicsKitStream::StoreWord(uint16_t value)
{
    Write(&value, sizeof(value));
}

void PhysicsKitStream::StoreDword(uint32_t value)
{
    Write(&value, sizeof(value));
}

void PhysicsKitStream::StoreFloat(float value)
{
    Write(&value, sizeof(value));
}

void PhysicsKitStream::StoreDouble(double value)
{
    Write(&value, sizeof(value));
}

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t size)
    : m_OwnsBuffer(buffer == nullptr), m_ReadPosition(0), m_WriteSize(0), m_Capacity(size),
      m_BorrowedSize(buffer != nullptr ? size : 0), m_Buffer(buffer)
{
    // With a size of 0 nothing is allocated and m_Buffer stays null; the first non-empty write
    // then makes the buffer.
    if (m_OwnsBuffer && size > 0)
        m_Buffer = static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemFile, size, 16));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        ORREX_FREE(kMemFile, m_Buffer);
}

void MemoryStream::Write(const void* data, size_t size)
{
    if (size == 0)
        return;
    // Summed in 64 bits, as m_WriteSize is only 32 wide. Reaching the capacity already grows it:
    // 4096 bytes into an empty 4096-byte buffer lead to one of 8192.
    if ((uint64_t)m_WriteSize + size >= m_Capacity)
    {
        // The increment is never smaller than the store, so growing once is enough.
        const uint64_t increment = size <= 4096 ? 4096 : 2 * (uint64_t)size;
        const uint64_t capacity = m_Capacity + increment;
        // Sizes are kept in 32 bits, so a store that would need more is dropped whole and the
        // stream stays as it was.
        if (capacity > UINT32_MAX)
            return;
        uint8_t* grown = static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemFile, (size_t)capacity, 16));
        if (m_WriteSize > 0)
            std::memcpy(grown, m_Buffer, m_WriteSize);
        // Freed only after the copy above has read it; a caller's buffer is left to the caller.
        if (m_OwnsBuffer && m_Buffer != nullptr)
            ORREX_FREE(kMemFile, m_Buffer);
        m_Buffer = grown;
        m_Capacity = (uint32_t)capacity;
        m_OwnsBuffer = true;
        m_BorrowedSize = 0;
    }
    std::memcpy(m_Buffer + m_WriteSize, data, size);
    m_WriteSize += (uint32_t)size;
}

uint32_t MemoryStream::GetReadableSize() const
{
    // A borrowed buffer holds its construction size of data; an owned one
    // only what was written (the rest of its capacity is uninitialised).
    return m_OwnsBuffer ? m_WriteSize : (m_WriteSize > m_BorrowedSize ? m_WriteSize : m_BorrowedSize);
}

bool MemoryStream::Read(void* destination, size_t size)
{
    if (size > (size_t)(GetReadableSize() - m_ReadPosition))
        return false;
    if (size > 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += (uint32_t)size;
    return true;
}
