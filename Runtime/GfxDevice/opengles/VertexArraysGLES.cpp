/*
 * Maps vertex array requests onto the fixed client arrays of ES 1.1. ClientArraysGLES hands out
 * one state object for the whole program, and the backend given to it turns enable, disable and
 * pointer requests into GL calls. Texture coordinates are the special case, as their calls act on
 * the selected client unit.
 */
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

#include <GLES/gl.h>

namespace
{
GLenum ClientArrayOf(VertexComponent input)
{
    switch (input)
    {
    case kVertexCompVertex: return GL_VERTEX_ARRAY;
    case kVertexCompColor: return GL_COLOR_ARRAY;
    case kVertexCompNormal: return GL_NORMAL_ARRAY;
    default: return GL_TEXTURE_COORD_ARRAY;
    }
}

// Texture-coordinate arrays need their unit selected first.
void SelectClientUnit(VertexComponent input)
{
    // Relies on the texture coordinates being the last, consecutive inputs: kVertexCompTexCoord0 +
    // 1 selects GL_TEXTURE1.
    if (input >= kVertexCompTexCoord0)
        glClientActiveTexture(GL_TEXTURE0 + (input - kVertexCompTexCoord0));
}

class ClientArrayBackend final : public VertexArrayBackendGLES
{
public:
    bool HasInput(VertexComponent) const override { return true; }
    void Enable(VertexComponent input) override
    {
        SelectClientUnit(input);
        glEnableClientState(ClientArrayOf(input));
    }
    void Disable(VertexComponent input) override
    {
        SelectClientUnit(input);
        glDisableClientState(ClientArrayOf(input));
    }
    void Point(VertexComponent input, int channel, void* data, int stride) override
    {
        const VertexChannelGLFormat& format = kVertexChannelGLFormats[channel];
        switch (input)
        {
        case kVertexCompVertex: glVertexPointer(format.components, format.type, stride, data); break;
        case kVertexCompColor: glColorPointer(format.components, format.type, stride, data); break;
        // This call takes no component count; GL reads three per normal.
        case kVertexCompNormal: glNormalPointer(format.type, stride, data); break;
        default:
            SelectClientUnit(input);
            glTexCoordPointer(format.components, format.type, stride, data);
            break;
        }
    }
    void PointTexGen(int unit, void* data, int stride) override
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        // Fixed at three floats per vertex, without consulting the channel format table.
        glTexCoordPointer(3, GL_FLOAT, stride, data);
    }
    void FinishReset() override { glClientActiveTexture(GL_TEXTURE0); }
};

} // namespace

VertexArrayStateGLES& ClientArraysGLES()
{
    // The backend is built first because the state refers to it. The flag goes in by address, as
    // VertexArrayObjectsWork gets here before ProbeCapsGLES11 has stored it.
    static ClientArrayBackend backend;
    static VertexArrayStateGLES state(backend, &gGraphicsCaps.gles.hasVertexArrayObject);
    return state;
}
