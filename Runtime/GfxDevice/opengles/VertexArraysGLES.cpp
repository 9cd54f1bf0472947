#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include "Runtime/GfxDevice/VertexArraySetup.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

namespace
{
uint32_t g_EnabledArrays = 0;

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
    if (input >= kVertexCompTexCoord0)
        glClientActiveTexture(GL_TEXTURE0 + (input - kVertexCompTexCoord0));
}

struct ClientArrayBackend
{
    bool HasInput(VertexComponent) const { return true; }
    void Enable(VertexComponent input)
    {
        SelectClientUnit(input);
        glEnableClientState(ClientArrayOf(input));
    }
    void Disable(VertexComponent input)
    {
        SelectClientUnit(input);
        glDisableClientState(ClientArrayOf(input));
    }
    void Point(VertexComponent input, int channel, void* data, int stride)
    {
        const VertexChannelGLFormat& format = kVertexChannelGLFormats[channel];
        switch (input)
        {
        case kVertexCompVertex: glVertexPointer(format.components, format.type, stride, data); break;
        case kVertexCompColor: glColorPointer(format.components, format.type, stride, data); break;
        case kVertexCompNormal: glNormalPointer(format.type, stride, data); break;
        default:
            SelectClientUnit(input);
            glTexCoordPointer(format.components, format.type, stride, data);
            break;
        }
    }
    void PointTexGen(int unit, void* data, int stride)
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glTexCoordPointer(3, GL_FLOAT, stride, data);
    }
};
} // namespace

void SetupVertexArraysGLES(const ChannelAssigns& channels, uint32_t wantedTargets,
                           void* const channelData[kShaderChannelCount], uint32_t presentChannels, int stride)
{
    ClientArrayBackend backend;
    g_EnabledArrays =
        SetupVertexArrays(backend, g_EnabledArrays, channels, wantedTargets, channelData, presentChannels, stride);
}

uint32_t GetEnabledVertexArraysGLES()
{
    return g_EnabledArrays;
}

void SetEnabledVertexArraysGLES(uint32_t mask)
{
    g_EnabledArrays = mask;
}

void ResetVertexArrayStateGLES()
{
    BindVertexArrayGLES(0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (int unit = 0; unit < gGraphicsCaps.maxTexImageUnits; ++unit)
    {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    g_EnabledArrays = 0;
}
