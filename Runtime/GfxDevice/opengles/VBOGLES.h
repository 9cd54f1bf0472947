#pragma once
// The OpenGL ES 1.1 vertex buffer: interleaved vertices in one GL array
// buffer drawn through the fixed client arrays, or, in dynamic mode, straight
// from the kept copy in client memory. Indices stay with the owner.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexArrayObjectsGLES.h"

#include <GLES/gl.h>

class GLESVBO : public VBO
{
public:
    GLESVBO();
    ~GLESVBO() override;

    void SetVertexData(const VertexBufferData& buffer) override;
    // Keeps the record; the indices are read from the owner's memory.
    void SetIndexData(const IndexBufferData& buffer) override;
    void DrawIndexed(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, int topology,
                     uint32_t triangleCount, uint32_t firstVertex, uint32_t vertexCount,
                     uint32_t missingChannels) override;
    void DrawWithIndices(const ChannelAssigns& channels, const uint16_t* indices, uint32_t indexCount, int topology,
                         uint32_t triangleCount, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                         uint32_t vertexCount, uint32_t missingChannels) override;
    void RecreateBuffers() override;
    bool LockVertexStream(VertexBufferData& outData) override;
    void UnlockVertexStream() override;
    bool NeedsVertexData() const override;
    int GetMemorySize() const override;
    void ReleaseBuffers() override;

    GLuint GetArrayBuffer() const { return m_VertexBufferID; }
    int GetCachedVAOCount() const { return (int)m_VAOCache.size(); }
    const uint8_t* GetKeptVertexCopy() const { return m_VertexCopy; }

private:
    typedef VertexArrayObjectCacheGLES VAOCache;

    void DrawInternal(const ChannelAssigns& channels, const void* indices, uint32_t indexCount, int topology,
                      uint32_t triangleCount, uint32_t vertexCount, uint32_t missingChannels);
    void SetupArrays(const ChannelAssigns& channels, uint32_t missingChannels);
    void ClearVAOCache();
    void UploadKeptCopy();

    VertexBufferData m_CurrentBuffer; // offsets into the GL buffer, or addresses in the copy (dynamic)
    IndexBufferData m_IndexBuffer;
    GLuint m_VertexBufferID;
    int m_VertexByteSize;
    uint8_t* m_VertexCopy;
    VAOCache m_VAOCache;
    uint32_t m_Channels; // channels present in the upload
};
