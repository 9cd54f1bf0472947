#pragma once
// Generic vertex attributes of the OpenGL ES 2.0 vertex buffers, at fixed
// locations: 0 position, 1 colour, 2 normal, 3 + unit texture coordinates.
// One process-wide mask (bits as in a ChannelAssigns target map) remembers
// which attributes are enabled, so a draw only enables or disables the ones
// whose state changes. Main thread only.

#include "Runtime/GfxDevice/VertexChannels.h"

#include <cstdint>

class ChannelAssigns;

// The fixed attribute locations.
enum VertexAttributeGLES20
{
    kAttribPosition = 0,
    kAttribColor = 1,
    kAttribNormal = 2,
    kAttribTexCoord0 = 3, // + unit
};

// Points the wanted inputs at their source channels and disables the others.
// channelData holds, per channel, a client address or an offset into the
// bound array buffer; only channels in presentChannels are used. Units that
// generate texture coordinates from the position or normal get those.
void SetupVertexArraysGLES20(const ChannelAssigns& channels, uint32_t wantedTargets,
                             void* const channelData[kShaderChannelCount], uint32_t presentChannels, int stride);

uint32_t GetEnabledVertexArraysGLES20();
void SetEnabledVertexArraysGLES20(uint32_t mask);

// Unbinds any vertex array object and disables every attribute the buffers
// may have enabled, before another path draws from client memory.
void ResetVertexArrayStateGLES20();

// Whether the vertex data of the coming draw feeds the colour input from a
// colour channel; the device's fixed-function programs read it. The buffers
// set it before each draw, the device resets it to true with its state.
void SetVertexColorPresentGLES20(bool present);
bool IsVertexColorPresentGLES20();
