#pragma once
// The kit's byte streams: the cookers write cooked meshes into one, the SDK
// reads them back to make its meshes. A stream belongs to one thread at a
// time.

#include <cstddef>
#include <cstdint>
#include <vector>

class PhysicsKitStream
{
public:
    virtual ~PhysicsKitStream();
    // Appends the bytes.
    virtual void Write(const void* data, size_t size) = 0;
    // The next size bytes, or false (destination untouched) when fewer are
    // left.
    virtual bool Read(void* destination, size_t size) = 0;
};

// A stream over a growable memory buffer: written at its end, read from its
// start on.
class MemoryStream : public PhysicsKitStream
{
public:
    MemoryStream();
    ~MemoryStream() override;

    void Write(const void* data, size_t size) override;
    bool Read(void* destination, size_t size) override;

    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    size_t GetReadPosition() const { return m_ReadPosition; }
    // Reading starts from the first byte again.
    void Rewind() { m_ReadPosition = 0; }

private:
    std::vector<uint8_t> m_Data;
    size_t m_ReadPosition;
};
