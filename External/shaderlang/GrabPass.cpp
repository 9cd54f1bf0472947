#include "External/shaderlang/GrabPass.h"

namespace ShaderLang
{
namespace
{
RenderTexturesEnabledQuery g_RenderTexturesEnabled = nullptr;
}

void SetRenderTexturesEnabledQuery(RenderTexturesEnabledQuery query)
{
    g_RenderTexturesEnabled = query;
}

bool AreRenderTexturesEnabled()
{
    return g_RenderTexturesEnabled != nullptr && g_RenderTexturesEnabled();
}

// No pool hands out textures yet, so no grab holds one.
void ReleaseGrabTextures() {}
void ForgetGrabTextures() {}
} // namespace ShaderLang
