#pragma once
// The OpenGL ES 1.1 dynamic buffer: chunks live in two growing CPU buffers
// and draw from client memory; quad chunks use a client index array of the
// quad pattern, made on the first quad draw.

#include "Runtime/GfxDevice/VBO.h"

class DynamicGLESVBO : public DynamicVBO
{
public:
    DynamicGLESVBO();
    ~DynamicGLESVBO() override;

    bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology, void** outVB,
                   void** outIB) override;
    void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount) override;

    uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    void* m_ChannelData[kShaderChannelCount];
    ChunkTopology m_Topology;
    uint8_t* m_VertexBuffer;
    uint32_t m_VertexCapacity;
    uint8_t* m_IndexBuffer;
    uint32_t m_IndexCapacity;
    uint16_t* m_QuadIndices;
};
