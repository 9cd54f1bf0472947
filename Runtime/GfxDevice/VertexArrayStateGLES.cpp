/*
 * Keeps the mask of enabled vertex inputs in step with GL. Setup passes the old mask to the shared
 * set-up and stores the one returned, so the mask must describe the object bound at that moment.
 * Reset returns both GL and the mask to nothing enabled.
 */
#include "Runtime/GfxDevice/VertexArrayStateGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexArraySetup.h"

VertexArrayStateGLES::VertexArrayStateGLES(VertexArrayBackendGLES& backend, const bool* hasObjects)
    : m_Backend(backend), m_Calls(), m_CallsLoaded(false), m_HasObjects(hasObjects), m_Enabled(0)
{
}

const VertexArrayObjectCallsGLES& VertexArrayStateGLES::ObjectCalls()
{
    if (!m_CallsLoaded)
    {
        LoadVertexArrayObjectCallsGLES(m_Calls);
        m_CallsLoaded = true;
    }
    return m_Calls;
}

bool VertexArrayStateGLES::HasObjects()
{
    // The flag is tested first, so without the capability the entry points are not even fetched.
    return *m_HasObjects && ObjectCalls().genVertexArrays != nullptr;
}

void VertexArrayStateGLES::Setup(const ChannelAssigns& channels, uint32_t wantedTargets,
                                 void* const channelData[kShaderChannelCount], uint32_t presentChannels, int stride)
{
    m_Enabled = SetupVertexArrays(m_Backend, m_Enabled, channels, wantedTargets, channelData, presentChannels, stride);
}

bool MayDrawThroughVertexArrayObjectGLES(const ChannelAssigns& channels, const GfxDevice& device)
{
    return channels.IsDirectlyWired() && !device.IsPositionRequiredForAnyTexGen() &&
           !device.IsNormalRequiredForAnyTexGen();
}

void VertexArrayStateGLES::BindObject(uint32_t array)
{
    if (*m_HasObjects && ObjectCalls().bindVertexArray != nullptr)
        ObjectCalls().bindVertexArray(array);
}

void VertexArrayStateGLES::Reset()
{
    // Enabled arrays belong to the bound object, so object 0 comes first; otherwise the disables
    // below would alter a cached object.
    BindObject(0);
    // Disabled without consulting m_Enabled, which may no longer match GL.
    m_Backend.Disable(kVertexCompVertex);
    m_Backend.Disable(kVertexCompColor);
    m_Backend.Disable(kVertexCompNormal);
    for (int unit = 0; unit < gGraphicsCaps.maxTexImageUnits; ++unit)
    {
        const VertexComponent input = VertexComponent(kVertexCompTexCoord0 + unit);
        if (m_Backend.HasInput(input))
            m_Backend.Disable(input);
    }
    m_Backend.FinishReset();
    m_Enabled = 0;
}
