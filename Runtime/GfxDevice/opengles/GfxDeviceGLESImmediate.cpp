// Immediate-mode geometry of the OpenGL ES 1.1 device: vertices queued one by
// one and drawn from client memory, at ImmediateEnd or whenever about 252 are
// queued.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>

namespace
{
uint8_t ColorByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}
} // namespace

void GfxDeviceGLES::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateMode = type;
    // m_ImmediateCurrent is left alone, so a colour or normal set before ImmediateBegin still
    // applies to the first vertex.
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    const size_t primitive = m_ImmediateMode == kPrimitiveTriangles ? 3 : 4;
    // Tested before the new vertex is added, and only at a multiple of primitive, so a batch of
    // separate shapes ends on a whole one: triangles are cut at a multiple of 3, and four line
    // vertices are two lines.
    if (count > kImmediateFlushVertices && count % primitive == 0)
    {
        const GfxPrimitiveType mode = m_ImmediateMode;
        ImmediateEnd();
        ImmediateBegin(mode);
    }
    m_ImmediateCurrent.position[0] = x;
    m_ImmediateCurrent.position[1] = y;
    m_ImmediateCurrent.position[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceGLES::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateCurrent.color[0] = ColorByte(r);
    m_ImmediateCurrent.color[1] = ColorByte(g);
    m_ImmediateCurrent.color[2] = ColorByte(b);
    m_ImmediateCurrent.color[3] = ColorByte(a);
}

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float /*z*/)
{
    for (float* coords : m_ImmediateCurrent.texCoords)
    {
        coords[0] = x;
        coords[1] = y;
    }
}

void GfxDeviceGLES::ImmediateTexCoord(int unit, float x, float y, float /*z*/)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateCurrent.texCoords[unit][0] = x;
    m_ImmediateCurrent.texCoords[unit][1] = y;
}

void GfxDeviceGLES::ImmediateEnd()
{
    const GLsizei count = GLsizei(m_ImmediateVertices.size());
    if (count == 0)
        return;
    GLenum primitive = 0;
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangles: primitive = GL_TRIANGLES; break;
    case kPrimitiveTriangleStripDeprecated: primitive = GL_TRIANGLE_STRIP; break;
    case kPrimitiveQuads: primitive = GL_TRIANGLES; break;
    case kPrimitiveLines: primitive = GL_LINES; break;
    default:
        ClientArraysGLES().Reset();
        m_ImmediateVertices.clear();
        return;
    }

    // With a buffer bound, GL would read the pointers below as offsets into it; binding 0 makes
    // them client addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLsizei stride = GLsizei(sizeof(ImmediateVertexGLES));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(m_ImmediateVertices.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ImmediateVertexGLES, position));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, base + offsetof(ImmediateVertexGLES, normal));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ImmediateVertexGLES, color));
    // The vertex has room for eight coordinate pairs. Each is two floats, hence 8 * unit bytes:
    // unit 2 starts 16 bytes into texCoords.
    const int units = std::min(gGraphicsCaps.maxTexImageUnits, 8);
    for (int unit = 0; unit < units; ++unit)
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ImmediateVertexGLES, texCoords) + 8 * unit);
    }
    glClientActiveTexture(GL_TEXTURE0);

    BeforeDrawCall(true);

    int primitives = 0;
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangles:
        glDrawArrays(GL_TRIANGLES, 0, count);
        primitives = count / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        // A strip of n vertices makes n - 2 triangles; a lone vertex counts as 0, not -1.
        primitives = std::max(count - 2, 0);
        break;
    case kPrimitiveQuads:
    {
        // Whole quads only, six indices each; a flush never queues more
        // than the index list covers.
        const int quads = std::min(int(count / 4), int(kImmediateQuads));
        if (m_QuadIndices != nullptr && quads > 0)
            glDrawElements(primitive, quads * 6, GL_UNSIGNED_SHORT, m_QuadIndices);
        primitives = quads * 2;
        break;
    }
    default:
        glDrawArrays(GL_LINES, 0, count);
        primitives = count / 2;
        break;
    }
    AddDrawCall(primitives, count, 0, -1);
    // The pointers set above lead into m_ImmediateVertices and must not be drawn from once it is
    // cleared or grows.
    ClientArraysGLES().Reset();
    m_ImmediateVertices.clear();
}
