/*
 * Keeps a table from shader input to mesh channel, with a mask of bound inputs, a mask of channels
 * used, and a flag for whether the pairs are all default ones. Bind and Unbind change table and
 * input mask together. Bind can only lower the flag and Unbind recomputes it; MergeFrom leaves it
 * alone, so RecomputeDirectlyWired has to follow a merge.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
bool IsDefaultPair(int source, int target)
{
    return source >= 0 && source < kShaderChannelCount && ChannelAssigns::DefaultTargetOf((ShaderChannel)source) == target;
}
} // namespace

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    for (int8_t& channel : m_Channels)
        channel = kShaderChannelNone;
}

VertexComponent ChannelAssigns::DefaultTargetOf(ShaderChannel source)
{
    switch (source)
    {
    case kShaderChannelVertex: return kVertexCompVertex;
    case kShaderChannelNormal: return kVertexCompNormal;
    case kShaderChannelColor: return kVertexCompColor;
    case kShaderChannelTexCoord0: return kVertexCompTexCoord0;
    case kShaderChannelTexCoord1: return (VertexComponent)(kVertexCompTexCoord0 + 1);
    // The tangent travels as texture coordinates 2, input 7, just after uv1 at input 6.
    case kShaderChannelTangent: return (VertexComponent)(kVertexCompTexCoord0 + 2);
    default: return kVertexCompNone;
    }
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    if (target < 0 || target >= kVertexCompCount || source < 0 || source >= kShaderChannelCount)
        return;
    m_Channels[target] = (int8_t)source;
    if (target < 32)
        m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
    // Only goes from true to false: rebinding a non-default input to its default channel leaves
    // the flag false until RecomputeDirectlyWired runs.
    if (m_DirectlyWired)
        m_DirectlyWired = IsDefaultPair(source, target);
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    // m_SourceMap keeps its bits, since another input may still read the same channel.
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = kShaderChannelNone;
    RecomputeDirectlyWired();
}

void ChannelAssigns::MergeFrom(const ChannelAssigns& other)
{
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if (other.m_TargetMap & (1u << target))
            m_Channels[target] = other.m_Channels[target];
    }
    m_TargetMap |= other.m_TargetMap;
    m_SourceMap |= other.m_SourceMap;
}

void ChannelAssigns::RecomputeDirectlyWired()
{
    m_DirectlyWired = true;
    for (int target = 0; target < kVertexCompCount && m_DirectlyWired; ++target)
    {
        if (m_Channels[target] != kShaderChannelNone)
            m_DirectlyWired = IsDefaultPair(m_Channels[target], target);
    }
}

ShaderChannel ChannelAssigns::ChannelNameToSource(const char* name)
{
    // The order must follow ShaderChannel, as the position found is cast to it.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
                                                            "TANGENT"};
    // Constructing a std::string from null is undefined.
    if (name == nullptr)
        return kShaderChannelNone;
    std::string upper = ToUpper(std::string(name));
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (upper == kNames[i])
            return (ShaderChannel)i;
    }
    return kShaderChannelNone;
}
