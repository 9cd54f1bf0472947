#pragma once
// The OpenGL ES 2.0 dynamic buffer (DynamicVBOCommonGLES.h): quad chunks
// draw through a GL element buffer of the quad pattern, made on the first
// quad draw. Its CPU buffers are also immediate mode's scratch space.

#include "Runtime/GfxDevice/DynamicVBOCommonGLES.h"

#include <GLES2/gl2.h>

class DynamicGLES2VBO : public DynamicVBOCommonGLES
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    // Forgets the quad element buffer; the next quad draw makes it again.
    void RecreateBuffers() override;

    // Client memory for immediate mode: the vertex buffer for
    // GL_ARRAY_BUFFER, the index buffer for GL_ELEMENT_ARRAY_BUFFER, grown to
    // the size first; null for other targets.
    void* GetScratchBuffer(GLenum target, uint32_t bytes);

    GLuint GetQuadElementBuffer() const { return m_QuadIndexBuffer; }

private:
    const void* BindChunk(const ChannelAssigns& channels) override;
    void UnbindChunk() override;

    GLuint m_QuadIndexBuffer;
};

// Streaming scratch space of the device's dynamic buffer (immediate mode).
void* LockScratchBuffer(GLenum target, uint32_t bytes);
// The data stay in client memory: no GL buffer, name 0.
GLuint CommitScratchBuffer(uint32_t bytes);
