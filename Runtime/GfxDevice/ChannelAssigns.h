#pragma once
// Which mesh channel feeds which vertex input of a shader. Every GPU program
// variant and every fixed-function pass holds one; the vertex buffers read it
// to set up the GL arrays of a draw. The shader parser keeps the bindings a
// shader text names in one as well.

#include "Runtime/GfxDevice/VertexChannels.h"

#include <cstdint>

// Vertex inputs of a shader.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4, // all texture coordinates; expanded per stage
    kVertexCompTexCoord0 = 5, // 5..12: texture coordinates 0..7
    kVertexCompTexCoord7 = 12,
    kVertexCompCount = 29
};

class ChannelAssigns
{
public:
    ChannelAssigns();

    // Binds a mesh channel to an input. Inputs beyond the table are ignored.
    void Bind(ShaderChannel source, VertexComponent target);
    void Unbind(VertexComponent target);
    // Every bound input of other overwrites that input here; both masks are
    // OR-ed in. Direct stays as it is until RecomputeDirectlyWired.
    void MergeFrom(const ChannelAssigns& other);
    // Direct becomes whether every bound pair is a default pair.
    void RecomputeDirectlyWired();
    // No input is bound.
    bool IsEmpty() const { return m_TargetMap == 0; }

    // Bit t set when input t is bound.
    uint32_t GetTargetMap() const { return m_TargetMap; }
    // Bit s set when channel s was bound since the last reset.
    uint32_t GetSourceMap() const { return m_SourceMap; }
    // True while every bound pair is a channel's natural input.
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    ShaderChannel GetSourceForTarget(VertexComponent target) const { return (ShaderChannel)m_Channels[target]; }

    // The natural input of a channel (position to vertex, normal to normal,
    // uv0 to texture coordinates 0, ...).
    static VertexComponent DefaultTargetOf(ShaderChannel source);
    // "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" in any
    // letter case; kShaderChannelNone for any other text.
    static ShaderChannel ChannelNameToSource(const char* name);

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};
