#pragma once
// The OpenGL ES 2.0 vertex buffer: interleaved vertices in one GL array
// buffer (three rotating ones in dynamic mode, so a buffer is not rewritten
// while the GPU may still read it), 16-bit indices in an element buffer, and
// vertex array objects cached per source channel set. The first 32 bytes of
// every array buffer are unused; vertices start at 32. No copy of the
// vertices is kept: after a context loss the buffer needs its vertex data
// again (NeedsVertexData) and its owner hands them anew, as it does for a
// changed mesh.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexArrayObjectsGLES.h"

#include <GLES2/gl2.h>

class GLES2VBO : public VBO
{
public:
    enum
    {
        kVertexLead = 32,
        kRotatingBuffers = 3,
    };

    GLES2VBO();
    ~GLES2VBO() override;

    void SetVertexData(const VertexBufferData& buffer) override;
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

    // Inspection for tests and statistics.
    GLuint GetArrayBuffer(int index) const { return m_VertexBufferID[index]; }
    GLuint GetElementBuffer() const { return m_IndexBufferID; }
    int GetCurrentBufferIndex() const { return m_CurrentBufferIndex; }
    int GetCachedVAOCount() const;

private:
    typedef VertexArrayObjectCacheGLES VAOCache;
    enum VAOCacheKind
    {
        kVAOElementBuffer = 0,
        kVAONoElementBuffer = 1,
        kVAOCallerIndices = 2,
        kVAOCacheCount = 3
    };

    void DrawInternal(const ChannelAssigns& channels, const void* indices, GLuint elementBuffer, VAOCacheKind cacheKind,
                      uint32_t indexCount, int topology, uint32_t triangleCount, uint32_t vertexCount,
                      uint32_t missingChannels);
    void SetupArrays(const ChannelAssigns& channels, uint32_t missingChannels);
    void ClearVAOCaches();
    void UploadArrayBuffers(const uint8_t* vertices, bool fullUpload);

    VertexBufferData m_CurrentBuffer; // channel pointers are offsets from the buffer start
    IndexBufferData m_IndexBuffer;    // pointer 0 once the element buffer holds the indices
    GLuint m_VertexBufferID[kRotatingBuffers];
    int m_CurrentBufferIndex;
    GLuint m_IndexBufferID;
    GLenum m_Usage;
    // Where a locked stream is written when buffers cannot be mapped: the
    // next rotating buffer's bytes, sent at unlock. Null until needed.
    uint8_t* m_LockStaging;
    int m_VertexByteSize;
    int m_IndexByteSize;
    VAOCache m_VAOCaches[kVAOCacheCount];
    bool m_VAOAllowed;
    const void* m_OwnerIndexData;
    uint32_t m_Channels; // channels present in the upload
};
