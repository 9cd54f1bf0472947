#include "Runtime/Export/graphics/ScriptSetPass.h"

#include "Runtime/ShaderAssets/Shader.h"

namespace
{
PPtr<Shader> g_Shader;
// A copy: the pass that gave it may be freed with its shader.
ChannelAssigns g_Channels;
bool g_HasChannels = false;
} // namespace

void RecordScriptSetPass(PPtr<Shader> shader, const ChannelAssigns* channels)
{
    g_Shader = shader;
    g_HasChannels = channels != nullptr;
    if (channels != nullptr)
        g_Channels = *channels;
}

Shader* GetScriptSetPassShader()
{
    return g_Shader;
}

const ChannelAssigns* GetScriptSetPassChannels()
{
    return g_HasChannels ? &g_Channels : nullptr;
}
