#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"

#include "Runtime/GfxDevice/VertexArraySetup.h"
#include "Runtime/GfxDevice/opengles20/ExtensionsGLES20.h"

namespace
{
uint32_t g_EnabledArrays = 0;
bool g_VertexColorPresent = true;

GLuint AttributeOf(VertexComponent input)
{
    switch (input)
    {
    case kVertexCompVertex: return kAttribPosition;
    case kVertexCompColor: return kAttribColor;
    case kVertexCompNormal: return kAttribNormal;
    default: return kAttribTexCoord0 + (input - kVertexCompTexCoord0);
    }
}

bool AttributeExists(GLuint location)
{
    return (int)location < gGraphicsCaps.gles20.maxAttributes;
}

struct AttributeBackend
{
    bool HasInput(VertexComponent input) const { return AttributeExists(AttributeOf(input)); }
    void Enable(VertexComponent input) { glEnableVertexAttribArray(AttributeOf(input)); }
    void Disable(VertexComponent input) { glDisableVertexAttribArray(AttributeOf(input)); }
    void Point(VertexComponent input, int channel, void* data, int stride)
    {
        const VertexChannelGLFormat& format = kVertexChannelGLFormats[channel];
        glVertexAttribPointer(AttributeOf(input), format.components, format.type, format.normalized ? GL_TRUE : GL_FALSE,
                              stride, data);
    }
    void PointTexGen(int unit, void* data, int stride)
    {
        glVertexAttribPointer(kAttribTexCoord0 + unit, 3, GL_FLOAT, GL_FALSE, stride, data);
    }
};
} // namespace

void SetupVertexArraysGLES20(const ChannelAssigns& channels, uint32_t wantedTargets,
                             void* const channelData[kShaderChannelCount], uint32_t presentChannels, int stride)
{
    AttributeBackend backend;
    g_EnabledArrays =
        SetupVertexArrays(backend, g_EnabledArrays, channels, wantedTargets, channelData, presentChannels, stride);
}

uint32_t GetEnabledVertexArraysGLES20()
{
    return g_EnabledArrays;
}

void SetEnabledVertexArraysGLES20(uint32_t mask)
{
    g_EnabledArrays = mask;
}

void ResetVertexArrayStateGLES20()
{
    BindVertexArrayGLES20(0);
    glDisableVertexAttribArray(kAttribPosition);
    glDisableVertexAttribArray(kAttribColor);
    glDisableVertexAttribArray(kAttribNormal);
    for (int unit = 0; unit < gGraphicsCaps.maxTexImageUnits; ++unit)
    {
        if (AttributeExists(kAttribTexCoord0 + unit))
            glDisableVertexAttribArray(kAttribTexCoord0 + unit);
    }
    g_EnabledArrays = 0;
}

void SetVertexColorPresentGLES20(bool present)
{
    g_VertexColorPresent = present;
}

bool IsVertexColorPresentGLES20()
{
    return g_VertexColorPresent;
}
