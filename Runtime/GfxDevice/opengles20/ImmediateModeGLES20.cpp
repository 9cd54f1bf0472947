/*
 * Collects vertices in memory and draws them in chunks. ImmediateBegin sets the primitive type and
 * empties the list; the normal, colour and coordinate calls change only the current vertex, and
 * ImmediateVertex appends a copy of it. ImmediateEnd hands the list to DrawImmediate, and
 * ImmediateVertex triggers the same path itself when a chunk is full. Attributes therefore have to
 * be set before the vertex they belong to, and they persist until changed or invalidated.
 */
#include "Runtime/GfxDevice/opengles20/ImmediateModeGLES20.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t PackComponent(float value)
{
    // The clamp keeps the result within 8 bits, so the shifts in PackImmediateColor cannot
    // overlap. A value of 0.5 becomes 127.
    return (uint32_t)(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}
} // namespace

uint32_t PackImmediateColor(float r, float g, float b, float a)
{
    return PackComponent(r) | (PackComponent(g) << 8) | (PackComponent(b) << 16) | (PackComponent(a) << 24);
}

ImmediateModeGLES20::ImmediateModeGLES20()
    : vertices(kMemImmediateGeometry), mode(kPrimitiveTriangles), quadIndices(nullptr), quadIndexBuffer(0)
{
    std::memset(&current, 0, sizeof(current));
    // This copy in memory outlives Invalidate, so the element buffer can be filled from it again.
    quadIndices = (uint16_t*)ORREX_MALLOC(kMemImmediateGeometry, kQuadIndexCount * sizeof(uint16_t));
    FillQuadIndices(quadIndices, kQuadCount);
}

ImmediateModeGLES20::~ImmediateModeGLES20()
{
    ORREX_FREE(kMemImmediateGeometry, quadIndices);
}

void ImmediateModeGLES20::Invalidate()
{
    vertices.clear();
    std::memset(&current, 0, sizeof(current));
    // Zero makes the next quad draw create and fill a new buffer.
    quadIndexBuffer = 0;
}

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate.mode = type;
    // The current vertex is not reset, so a colour or normal set before ImmediateBegin still
    // applies.
    m_Immediate.vertices.clear();
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeGLES20& im = m_Immediate;
    size_t count = im.vertices.size();
    // Lines and quads both split on multiples of 4, which keeps line pairs whole too. Quads flush
    // at 2044 vertices (511 quads) and triangles at 2046, because 2043 is not above the limit.
    int primitive = im.mode == kPrimitiveTriangles ? 3 : 4;
    if (count > ImmediateModeGLES20::kChunkVertices && count % primitive == 0)
    {
        GfxPrimitiveType mode = im.mode;
        // Neither call touches the current vertex, so its normal, colour and coordinates carry
        // over into the new chunk.
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    im.current.position[0] = x;
    im.current.position[1] = y;
    im.current.position[2] = z;
    im.vertices.push_back(im.current);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    m_Immediate.current.normal[0] = x;
    m_Immediate.current.normal[1] = y;
    m_Immediate.current.normal[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate.current.color = PackImmediateColor(r, g, b, a);
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // texCoords has eight sets; another index would write outside the vertex.
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* coords = m_Immediate.current.texCoords[unit];
    coords[0] = x;
    coords[1] = y;
    coords[2] = z;
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    int units = std::min(gGraphicsCaps.maxTexCoords, 8);
    for (int unit = 0; unit < units; ++unit)
    {
        float* coords = m_Immediate.current.texCoords[unit];
        coords[0] = x;
        coords[1] = y;
        coords[2] = z;
    }
}

void GfxDeviceGLES20::ImmediateEnd()
{
    if (m_Immediate.vertices.empty())
        return;
    DrawImmediate();
    m_Immediate.vertices.clear();
}

void GfxDeviceGLES20::DrawImmediate()
{
    ImmediateModeGLES20& im = m_Immediate;
    uint32_t count = (uint32_t)im.vertices.size();
    uint32_t bytes = count * (uint32_t)sizeof(ImmediateVertexGLES20);
    AttributeArraysGLES20().Reset();

    // The probe always reports dynamic geometry in client memory here, so the
    // block is the dynamic buffer's scratch memory and no array buffer is bound.
    GetDynamicVBO();
    uint8_t* base = (uint8_t*)LockScratchBuffer(GL_ARRAY_BUFFER, bytes);
    // When the lock fails the chunk is not drawn, and ImmediateEnd still clears its vertices.
    if (base == nullptr)
        return;
    std::memcpy(base, im.vertices.data(), bytes);
    glBindBuffer(GL_ARRAY_BUFFER, CommitScratchBuffer(bytes));

    if (im.mode == kPrimitiveQuads)
    {
        if (im.quadIndexBuffer == 0)
        {
            glGenBuffers(1, &im.quadIndexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.quadIndexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, ImmediateModeGLES20::kQuadBufferQuads * 6 * sizeof(uint16_t),
                         im.quadIndices, GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.quadIndexBuffer);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    const GLsizei stride = (GLsizei)sizeof(ImmediateVertexGLES20);
    const int maxAttributes = gGraphicsCaps.gles20.maxAttributes;
    glEnableVertexAttribArray(kAttribPosition);
    // With no array buffer bound, GL takes these pointers as memory addresses and reads them at
    // the draw call, so the block must stay valid until then.
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base + 0);
    glEnableVertexAttribArray(kAttribNormal);
    glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, base + 12);
    glEnableVertexAttribArray(kAttribColor);
    // Normalized, so the bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24);
    int units = std::min(gGraphicsCaps.maxTexImageUnits, 8);
    // Each set takes 12 bytes from offset 28; the eighth starts at 112 and ends at 124, exactly
    // the stride.
    for (int unit = 0; unit < units && kAttribTexCoord0 + unit < maxAttributes; ++unit)
    {
        glEnableVertexAttribArray(kAttribTexCoord0 + unit);
        glVertexAttribPointer(kAttribTexCoord0 + unit, 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * unit);
    }
    // The immediate vertices always carry a colour.
    SetVertexColorPresentGLES20(true);

    BeforeDrawCall(true);

    int primitives = 0;
    switch (im.mode)
    {
    case kPrimitiveTriangles:
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)count);
        primitives = (int)count / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, (GLsizei)count);
        primitives = (int)count - 2;
        break;
    case kPrimitiveQuads:
        // Four vertices become six indices, so 2044 vertices give 3066. The null pointer is offset
        // 0 in the bound element buffer.
        glDrawElements(GL_TRIANGLES, (GLsizei)(count / 2 * 3), GL_UNSIGNED_SHORT, nullptr);
        // Two triangles are counted for each quad.
        primitives = (int)count / 2;
        break;
    case kPrimitiveLines:
        glDrawArrays(GL_LINES, 0, (GLsizei)count);
        primitives = (int)count / 2;
        break;
    }
    AddDrawCall(primitives, (int)count, 0, 0);

    // A buffer left bound would turn later memory addresses into buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    AttributeArraysGLES20().Reset();
}
