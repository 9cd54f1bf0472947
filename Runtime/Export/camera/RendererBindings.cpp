// Bindings of OrrexEngine.Renderer that do more than forward.
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

// The game object's renderer is this one, so its bounds are the object's.
AABB OrrexEngine_Renderer_get_bounds(MonoObject* self)
{
    AABB bounds;
    ResolveInstance<Renderer>(self).GetWorldAABB(bounds);
    return bounds;
}

void OrrexEngine_Renderer_SetSubsetIndex(MonoObject* self, int index, int subset)
{
    Renderer& renderer = ResolveInstance<Renderer>(self);
    // A negative index would write before the list.
    if (index < 0)
    {
        ErrorString(FormatString("SetSubsetIndex: the material index %d is negative", index));
        return;
    }
    renderer.SetMaterialCount(std::max(index + 1, renderer.GetMaterialCount()));
    renderer.SetSubsetIndex(index, subset);
}
