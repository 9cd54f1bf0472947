#include "Platform/physicskit/PhysicsKitStream.h"

#include <cstring>

PhysicsKitStream::~PhysicsKitStream() {}

MemoryStream::MemoryStream() : m_ReadPosition(0) {}

MemoryStream::~MemoryStream() {}

void MemoryStream::Write(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + size);
}

bool MemoryStream::Read(void* destination, size_t size)
{
    if (size > m_Data.size() - m_ReadPosition)
        return false;
    if (size > 0)
        std::memcpy(destination, m_Data.data() + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}
