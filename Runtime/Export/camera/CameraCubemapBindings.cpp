// The cube-map renders of OrrexEngine.Camera. The target is looked at before
// the camera: a missing one is logged even for a destroyed camera.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Core/Utilities/LogAssert.h"

MonoBoolean OrrexEngine_Camera_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    Cubemap* target = ConvertWrapper<Cubemap>(cubemap);
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return ResolveInstance<Camera>(self).RenderToCubemap(target, faceMask);
}

MonoBoolean OrrexEngine_Camera_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    RenderTexture* target = ConvertWrapper<RenderTexture>(cubemap);
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return ResolveInstance<Camera>(self).RenderToCubemap(target, faceMask);
}
