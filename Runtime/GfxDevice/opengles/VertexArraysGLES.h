#pragma once
// The fixed client arrays of the OpenGL ES 1.1 vertex buffers: vertex,
// colour, normal and one texture-coordinate array per unit. One process-wide
// mask (bits as in a ChannelAssigns target map) remembers which arrays are
// enabled, so a draw only switches the ones whose state changes. Main thread
// only.

#include "Runtime/GfxDevice/VertexChannels.h"

#include <cstdint>

class ChannelAssigns;

// Points the wanted inputs at their source channels and disables the others.
// channelData holds, per channel, a client address or an offset into the
// bound array buffer; only channels in presentChannels are used. Units that
// generate texture coordinates from the position or normal get those.
void SetupVertexArraysGLES(const ChannelAssigns& channels, uint32_t wantedTargets,
                           void* const channelData[kShaderChannelCount], uint32_t presentChannels, int stride);

uint32_t GetEnabledVertexArraysGLES();
void SetEnabledVertexArraysGLES(uint32_t mask);

// Unbinds any vertex array object and disables every array the buffers may
// have enabled, before another path draws from client memory.
void ResetVertexArrayStateGLES();
