#pragma once
// What both OpenGL ES dynamic buffers share: chunks live in two growing CPU
// buffers (a chunk costs no allocation once they are big enough) and draw
// from client memory; quad chunks draw with the quad index pattern, made in
// client memory on the first quad draw. Each device binds a chunk's arrays
// and its quad indices its own way. Main thread only.

#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>

class DynamicVBOCommonGLES : public DynamicVBO
{
public:
    ~DynamicVBOCommonGLES() override;

    bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology, void** outVB,
                   void** outIB) override;
    void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    // BindChunk, then the draw by the chunk's topology: whole quads only,
    // and no more than the index pattern covers.
    void DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount) override;

    uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_IndexCapacity; }

protected:
    // The first sizes of the two buffers, in bytes.
    DynamicVBOCommonGLES(uint32_t vertexBytes, uint32_t indexBytes);

    // Sets up the last chunk's vertex arrays and calls the device's
    // BeforeDrawCall, in the order the device needs. For a quad chunk,
    // returns the indices to draw with: a client pointer, or null when an
    // element buffer of the pattern is bound.
    virtual const void* BindChunk(const ChannelAssigns& channels) = 0;
    // After the draw.
    virtual void UnbindChunk() {}
    // The quad pattern (kQuadIndexCount indices), made on first use.
    const uint16_t* GetQuadIndices();
    // At least bytes, rounded up to 1 KB, 32-byte aligned, the content kept;
    // false, the buffer unchanged, when the memory is not there.
    static bool Grow(uint8_t*& buffer, uint32_t& capacity, uint64_t bytes);

    void* m_ChannelData[kShaderChannelCount];
    ChunkTopology m_Topology;
    uint8_t* m_VertexBuffer;
    uint32_t m_VertexCapacity;
    uint8_t* m_IndexBuffer;
    uint32_t m_IndexCapacity;

private:
    uint16_t* m_QuadIndices;
};
