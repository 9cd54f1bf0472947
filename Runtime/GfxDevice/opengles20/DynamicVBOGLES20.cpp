/*
 * Draws streamed chunks from client memory and lends the same CPU buffers to immediate mode.
 * BindChunk prepares GL for one chunk and UnbindChunk undoes the quad element binding afterwards;
 * only quads use a GL buffer, which holds a fixed index pattern.
 */
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"

#include <GLES2/gl2.h>

namespace
{
const uint32_t kInitialVertexBytes = 8096;
const uint32_t kInitialIndexBytes = 4096;
} // namespace

DynamicGLES2VBO::DynamicGLES2VBO() : DynamicVBOCommonGLES(kInitialVertexBytes, kInitialIndexBytes), m_QuadIndexBuffer(0)
{
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_QuadIndexBuffer != 0)
        glDeleteBuffers(1, &m_QuadIndexBuffer);
}

const void* DynamicGLES2VBO::BindChunk(const ChannelAssigns& channels)
{
    // The element buffer binding belongs to the bound vertex array object, so object 0 comes
    // first, or the binds below would change a cached object.
    AttributeArraysGLES20().BindObject(0);
    // With no array buffer bound, GL reads the channel pointers as client addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_Topology == kChunkQuads)
    {
        if (m_QuadIndexBuffer == 0)
        {
            glGenBuffers(1, &m_QuadIndexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexCount * sizeof(uint16_t), GetQuadIndices(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // BeforeDrawCall picks the generated program by whether vertex colour is
    // there.
    SetVertexColorPresentGLES20((m_LastChunkChannels & kShaderChannelMaskColor) != 0);
    GetRealGfxDevice().BeforeDrawCall(false);
    // Channels wanted but not in the chunk: a source map of 7 with 5 present leaves 2.
    uint32_t missing = channels.GetSourceMap() & ~m_LastChunkChannels;
    AttributeArraysGLES20().Setup(channels, WantedTargetsForDraw(channels, missing), m_ChannelData,
                                  m_LastChunkChannels, (int)m_LastChunkStride);
    return nullptr;
}

void DynamicGLES2VBO::UnbindChunk()
{
    if (m_Topology == kChunkQuads)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DynamicGLES2VBO::RecreateBuffers()
{
    // The name is dropped without glDeleteBuffers; 0 makes BindChunk generate and fill a new
    // buffer.
    m_QuadIndexBuffer = 0;
}

void* DynamicGLES2VBO::GetScratchBuffer(GLenum target, uint32_t bytes)
{
    uint8_t** buffer;
    uint32_t* capacity;
    if (target == GL_ARRAY_BUFFER)
    {
        buffer = &m_VertexBuffer;
        capacity = &m_VertexCapacity;
    }
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
    {
        buffer = &m_IndexBuffer;
        capacity = &m_IndexCapacity;
    }
    else
    {
        return nullptr;
    }
    if (!Grow(*buffer, *capacity, bytes))
        return nullptr;
    // Read only after Grow, which may replace the pointer.
    return *buffer;
}

void* LockScratchBuffer(GLenum target, uint32_t bytes)
{
    DynamicVBO& vbo = GetRealGfxDevice().GetDynamicVBO();
    // The device's dynamic buffer must be a DynamicGLES2VBO, as static_cast does not check it.
    return static_cast<DynamicGLES2VBO&>(vbo).GetScratchBuffer(target, bytes);
}

GLuint CommitScratchBuffer(uint32_t /*bytes*/)
{
    return 0;
}
