/*
 * Connects the shared vertex array state to the generic attributes of OpenGL ES 2.0 by translating
 * each vertex input to its fixed location. It also holds the flag that tells whether the coming
 * draw has vertex colours.
 */
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

#include <GLES2/gl2.h>

namespace
{
bool g_VertexColorPresent = true;

GLuint AttributeOf(VertexComponent input)
{
    switch (input)
    {
    case kVertexCompVertex: return kAttribPosition;
    case kVertexCompColor: return kAttribColor;
    case kVertexCompNormal: return kAttribNormal;
    // Whatever is not named above is taken for a texture coordinate: kVertexCompTexCoord0 + 2
    // gives location 5.
    default: return kAttribTexCoord0 + (input - kVertexCompTexCoord0);
    }
}

bool AttributeExists(GLuint location)
{
    // With 8 attributes the last location is 7, which is texture unit 4.
    return (int)location < gGraphicsCaps.gles20.maxAttributes;
}

class AttributeBackend final : public VertexArrayBackendGLES
{
public:
    bool HasInput(VertexComponent input) const override { return AttributeExists(AttributeOf(input)); }
    void Enable(VertexComponent input) override { glEnableVertexAttribArray(AttributeOf(input)); }
    void Disable(VertexComponent input) override { glDisableVertexAttribArray(AttributeOf(input)); }
    void Point(VertexComponent input, int channel, void* data, int stride) override
    {
        const VertexChannelGLFormat& format = kVertexChannelGLFormats[channel];
        glVertexAttribPointer(AttributeOf(input), format.components, format.type, format.normalized ? GL_TRUE : GL_FALSE,
                              stride, data);
    }
    // Takes three floats per vertex whatever the channel formats say.
    void PointTexGen(int unit, void* data, int stride) override
    {
        glVertexAttribPointer(kAttribTexCoord0 + unit, 3, GL_FLOAT, GL_FALSE, stride, data);
    }
};

} // namespace

VertexArrayStateGLES& AttributeArraysGLES20()
{
    static AttributeBackend backend;
    // One state serves all buffers, since enabled arrays belong to the context and not to a
    // buffer.
    static VertexArrayStateGLES state(backend, &gGraphicsCaps.gles20.hasVertexArrayObject);
    return state;
}

void SetVertexColorPresentGLES20(bool present)
{
    g_VertexColorPresent = present;
}

bool IsVertexColorPresentGLES20()
{
    return g_VertexColorPresent;
}
