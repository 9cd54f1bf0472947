#pragma once
// The OpenGL ES 2.0 dynamic buffer: chunks live in client memory (two
// growing CPU buffers, so a chunk costs no allocation once they are big
// enough); quad chunks draw through a GL element buffer of the quad pattern,
// made on the first quad draw.

#include "Runtime/GfxDevice/VBO.h"

#include <GLES2/gl2.h>

class DynamicGLES2VBO : public DynamicVBO
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology, void** outVB,
                   void** outIB) override;
    void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels, uint32_t triangleCount) override;
    // Forgets the quad element buffer; the next quad draw makes it again.
    void RecreateBuffers() override;

    // Client memory for immediate mode: the vertex buffer for
    // GL_ARRAY_BUFFER, the index buffer for GL_ELEMENT_ARRAY_BUFFER, grown to
    // the size first (old content not kept); null for other targets.
    void* GetScratchBuffer(GLenum target, uint32_t bytes);

    uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_IndexCapacity; }
    GLuint GetQuadElementBuffer() const { return m_QuadIndexBuffer; }

private:
    bool Grow(uint8_t*& buffer, uint32_t& capacity, uint32_t bytes);

    void* m_ChannelData[kShaderChannelCount];
    ChunkTopology m_Topology;
    uint8_t* m_VertexBuffer;
    uint32_t m_VertexCapacity;
    uint8_t* m_IndexBuffer;
    uint32_t m_IndexCapacity;
    uint16_t* m_QuadIndices;
    GLuint m_QuadIndexBuffer;
};

// Streaming scratch space of the device's dynamic buffer (immediate mode).
void* LockScratchBuffer(GLenum target, uint32_t bytes);
// The data stay in client memory: no GL buffer, name 0.
GLuint CommitScratchBuffer(uint32_t bytes);
