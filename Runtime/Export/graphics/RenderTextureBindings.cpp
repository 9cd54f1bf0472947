// Bindings of OrrexEngine.RenderTexture that do more than forward: creation
// from script, the active target, the surface handles scripts hold and the
// texel offset.
#include "Runtime/Export/graphics/RenderTextureScripting.h"
#include "Runtime/Export/graphics/ScriptObjectCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Mono/BindingConversions.h"

// No surfaces yet: they come with Create, the first activation or a buffer
// asked for.
void OrrexEngine_RenderTexture_Internal_CreateRenderTexture(MonoObject* rt)
{
    CreateObjectForScript<RenderTexture>(
        rt, [](RenderTexture& made) { made.SetCreatedFromScript(true); }, [](RenderTexture&) { return true; });
}

// Null, or a destroyed texture, is the screen.
void OrrexEngine_RenderTexture_set_active(MonoObject* value)
{
    RenderTexture* texture = ConvertWrapper<RenderTexture>(value);
    RenderTexture::SetActive(texture);
    RenderTexture::SetSRGBWrite(texture);
}

// Setting it changes nothing: the size decides.
void OrrexEngine_RenderTexture_set_isPowerOfTwo(MonoObject*, MonoBoolean)
{
}

namespace
{
// A texture without surfaces makes them first; none gives handle 0.
ScriptingRenderBuffer BufferOf(MonoObject* self, RenderSurfaceBase* (RenderTexture::*surface)())
{
    RenderTexture* texture = ConvertWrapper<RenderTexture>(self);
    ScriptingRenderBuffer buffer = {texture != nullptr ? texture->GetInstanceID() : 0, nullptr};
    if (texture != nullptr)
        buffer.m_BufferPtr = (texture->*surface)();
    return buffer;
}
} // namespace

void OrrexEngine_RenderTexture_GetColorBuffer(MonoObject* self, ScriptingRenderBuffer* res)
{
    *res = BufferOf(self, &RenderTexture::GetColorBuffer);
}

void OrrexEngine_RenderTexture_GetDepthBuffer(MonoObject* self, ScriptingRenderBuffer* res)
{
    *res = BufferOf(self, &RenderTexture::GetDepthBuffer);
}

// Only a device that samples at half-pixel offsets looks at the texture.
void OrrexEngine_RenderTexture_Internal_GetTexelOffset(MonoObject* self, Vector2f* output)
{
    if (!GetGfxDevice().UsesHalfTexelOffset())
    {
        *output = Vector2f(0.0f, 0.0f);
        return;
    }
    const RenderTexture& texture = ResolveInstance<RenderTexture>(self);
    *output = Vector2f(texture.GetTexelSizeX() * 0.5f, texture.GetTexelSizeY() * 0.5f);
}
