// Bindings of OrrexEngine.Renderer: any renderer component. Transform
// references from script are stored as the instance ID the wrapper carries,
// unchecked, so a stale one reads back as null.
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <algorithm>

namespace
{
Renderer& ResolveRenderer(MonoObject* self)
{
    return ResolveInstance<Renderer>(self);
}

PPtr<Transform> StoredReference(MonoObject* wrapper)
{
    return PPtr<Transform>(wrapper != nullptr ? GetInstanceIDOfWrapper(wrapper) : 0);
}

MonoObject* WrapperOfReference(PPtr<Transform> reference)
{
    return GetOrCreateManagedWrapper(static_cast<Transform*>(reference));
}
} // namespace

MonoBoolean OrrexEngine_Renderer_get_enabled(MonoObject* self)
{
    return ResolveRenderer(self).GetEnabled();
}

void OrrexEngine_Renderer_set_enabled(MonoObject* self, MonoBoolean value)
{
    ResolveRenderer(self).SetEnabled(value != 0);
}

MonoBoolean OrrexEngine_Renderer_get_castShadows(MonoObject* self)
{
    return ResolveRenderer(self).GetCastShadows();
}

void OrrexEngine_Renderer_set_castShadows(MonoObject* self, MonoBoolean value)
{
    ResolveRenderer(self).SetCastShadows(value != 0);
}

MonoBoolean OrrexEngine_Renderer_get_receiveShadows(MonoObject* self)
{
    return ResolveRenderer(self).GetReceiveShadows();
}

void OrrexEngine_Renderer_set_receiveShadows(MonoObject* self, MonoBoolean value)
{
    ResolveRenderer(self).SetReceiveShadows(value != 0);
}

MonoBoolean OrrexEngine_Renderer_get_useLightProbes(MonoObject* self)
{
    return ResolveRenderer(self).GetUseLightProbes();
}

void OrrexEngine_Renderer_set_useLightProbes(MonoObject* self, MonoBoolean value)
{
    ResolveRenderer(self).SetUseLightProbes(value != 0);
}

MonoObject* OrrexEngine_Renderer_get_lightProbeAnchor(MonoObject* self)
{
    return WrapperOfReference(ResolveRenderer(self).GetLightProbeAnchor());
}

void OrrexEngine_Renderer_set_lightProbeAnchor(MonoObject* self, MonoObject* value)
{
    ResolveRenderer(self).SetLightProbeAnchor(StoredReference(value));
}

MonoObject* OrrexEngine_Renderer_get_staticBatchRootTransform(MonoObject* self)
{
    return WrapperOfReference(ResolveRenderer(self).GetStaticBatchRoot());
}

void OrrexEngine_Renderer_set_staticBatchRootTransform(MonoObject* self, MonoObject* value)
{
    ResolveRenderer(self).SetStaticBatchRoot(StoredReference(value));
}

int OrrexEngine_Renderer_get_lightmapIndex(MonoObject* self)
{
    return ResolveRenderer(self).GetLightmapIndex();
}

void OrrexEngine_Renderer_set_lightmapIndex(MonoObject* self, int value)
{
    ResolveRenderer(self).SetLightmapIndex(value);
}

void OrrexEngine_Renderer_INTERNAL_get_lightmapTilingOffset(MonoObject* self, Vector4f* value)
{
    *value = ResolveRenderer(self).GetLightmapTilingOffset();
}

void OrrexEngine_Renderer_INTERNAL_set_lightmapTilingOffset(MonoObject* self, Vector4f* value)
{
    ResolveRenderer(self).SetLightmapTilingOffset(*value);
}

MonoBoolean OrrexEngine_Renderer_get_isVisible(MonoObject* self)
{
    return ResolveRenderer(self).IsVisibleInScene();
}

// The game object's renderer is this one, so its bounds are the object's.
AABB OrrexEngine_Renderer_get_bounds(MonoObject* self)
{
    AABB bounds;
    ResolveRenderer(self).GetWorldAABB(bounds);
    return bounds;
}

void OrrexEngine_Renderer_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveRenderer(self).GetLocalToWorldMatrix();
}

void OrrexEngine_Renderer_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveRenderer(self).GetWorldToLocalMatrix();
}

MonoBoolean OrrexEngine_Renderer_get_isPartOfStaticBatch(MonoObject* self)
{
    return ResolveRenderer(self).GetStaticBatchIndex() != 0;
}

int OrrexEngine_Renderer_get_staticBatchIndex(MonoObject* self)
{
    return ResolveRenderer(self).GetStaticBatchIndex();
}

void OrrexEngine_Renderer_SetSubsetIndex(MonoObject* self, int index, int subset)
{
    Renderer& renderer = ResolveRenderer(self);
    // A negative index would write before the list.
    if (index < 0)
    {
        ErrorString(FormatString("SetSubsetIndex: the material index %d is negative", index));
        return;
    }
    renderer.SetMaterialCount(std::max(index + 1, renderer.GetMaterialCount()));
    renderer.SetSubsetIndex(index, subset);
}
