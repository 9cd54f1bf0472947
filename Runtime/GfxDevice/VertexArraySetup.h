#pragma once
// The array set-up of a vertex-buffer draw, shared by both GL ES versions;
// the Backend issues the GL calls of its version:
//   bool HasInput(VertexComponent)            the input has a GL array here
//   void Enable(VertexComponent), Disable(VertexComponent)
//   void Point(VertexComponent, int channel, void* data, int stride)
//   void PointTexGen(int unit, void* data, int stride)   3 floats
// Inputs go in the order vertex, colour, normal, texture coordinates 0 to 7
// (units 2 to 7 only with more than two texture image units); only arrays
// whose state changes are switched. Returns the new enabled-array mask.

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

template<class Backend>
uint32_t SetupVertexArrays(Backend& backend, uint32_t enabledMask, const ChannelAssigns& channels,
                           uint32_t wantedTargets, void* const channelData[kShaderChannelCount],
                           uint32_t presentChannels, int stride)
{
    VertexComponent inputs[3 + kMaxTexCoordUnits] = {kVertexCompVertex, kVertexCompColor, kVertexCompNormal};
    int inputCount = 3;
    int units = gGraphicsCaps.maxTexImageUnits > 2 ? kMaxTexCoordUnits : 2;
    for (int unit = 0; unit < units; ++unit)
        inputs[inputCount++] = (VertexComponent)(kVertexCompTexCoord0 + unit);

    uint32_t newMask = 0;
    for (int i = 0; i < inputCount; ++i)
    {
        VertexComponent input = inputs[i];
        uint32_t bit = 1u << input;
        ShaderChannel source = channels.GetSourceForTarget(input);
        bool wanted = (wantedTargets & bit) && source >= 0 && (presentChannels & (1u << source)) &&
                      backend.HasInput(input);
        if (wanted)
        {
            if (!(enabledMask & bit))
                backend.Enable(input);
            newMask |= bit;
            backend.Point(input, source, channelData[source], stride);
        }
        else if (enabledMask & bit)
        {
            backend.Disable(input);
        }
    }

    // Units that generate their coordinates from the position or the normal
    // read that channel as three-component texture coordinates.
    const GfxDevice& device = GetRealGfxDevice();
    struct TexGenSource
    {
        int channel;
        bool any;
    } sources[2] = {
        {kShaderChannelVertex, device.IsPositionRequiredForAnyTexGen()},
        {kShaderChannelNormal, device.IsNormalRequiredForAnyTexGen()},
    };
    for (const TexGenSource& source : sources)
    {
        uint32_t mask = 1u << source.channel;
        if (!source.any || !(channels.GetSourceMap() & mask) || !(presentChannels & mask))
            continue;
        for (int unit = 0; unit < gGraphicsCaps.maxTexImageUnits && unit < kMaxTexCoordUnits; ++unit)
        {
            VertexComponent input = (VertexComponent)(kVertexCompTexCoord0 + unit);
            bool needed = source.channel == kShaderChannelVertex ? device.IsPositionRequiredForTexGen(unit)
                                                                 : device.IsNormalRequiredForTexGen(unit);
            if (!needed || !backend.HasInput(input))
                continue;
            uint32_t bit = 1u << input;
            // Not in the new mask: either never enabled or just disabled above.
            if (!(newMask & bit))
                backend.Enable(input);
            newMask |= bit;
            backend.PointTexGen(unit, channelData[source.channel], stride);
        }
    }
    return newMask;
}
