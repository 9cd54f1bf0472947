#pragma once
// The kit's byte streams: the cookers write cooked meshes into one, the SDK
// reads them back to make its meshes. A stream belongs to one thread at a
// time.

#include <cstddef>
#include <cstdint>

class PhysicsKitStream
{
public:
    virtual ~PhysicsKitStream();
    // The typed forms copy the value's bytes in the machine's byte order
    // through Read and Write; a typed read that fails answers 0.
    virtual uint8_t ReadByte();
    virtual uint16_t ReadWord();
    virtual uint32_t ReadDword();
    virtual float ReadFloat();
    virtual double ReadDouble();
    // The next size bytes, or false (destination untouched) when fewer are
    // left.
    virtual bool Read(void* destination, size_t size) = 0;
    virtual void StoreByte(uint8_t value);
    virtual void StoreWord(uint16_t value);
    virtual void StoreDword(uint32_t value);
    virtual void StoreFloat(float value);
    virtual void StoreDouble(double value);
    // Appends the bytes.
    virtual void Write(const void* data, size_t size) = 0;
};

// A stream over a memory buffer, written at its end and read from its start
// on. Over a caller's buffer it reads that buffer (size bytes, not owned);
// otherwise it owns a buffer of size bytes (possibly 0), 16-byte aligned
// under the memory label "File". A store that reaches the capacity grows the
// buffer by 4096 bytes, or twice the store when that is larger; the grown
// buffer is owned. Reads stop at the bytes written, or, over a caller's
// buffer, at its size.
class MemoryStream : public PhysicsKitStream
{
public:
    explicit MemoryStream(uint8_t* buffer = nullptr, uint32_t size = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    void Write(const void* data, size_t size) override;
    bool Read(void* destination, size_t size) override;

    const uint8_t* GetData() const { return m_Buffer; }
    // Bytes written.
    size_t GetSize() const { return m_WriteSize; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }
    // Reading starts from the first byte again.
    void Rewind() { m_ReadPosition = 0; }

private:
    // Where reads stop.
    uint32_t GetReadableSize() const;

    bool m_OwnsBuffer;
    uint32_t m_ReadPosition;
    uint32_t m_WriteSize;
    uint32_t m_Capacity;
    // Over a caller's buffer: its size, the end of what can be read.
    uint32_t m_BorrowedSize;
    uint8_t* m_Buffer;
};
