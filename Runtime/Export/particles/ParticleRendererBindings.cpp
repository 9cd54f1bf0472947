// The bindings of OrrexEngine.ParticleRenderer that do more than forward (the
// forwards are rows of InternalCalls.tsv): the sprite-sheet frames in and out.
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/MonoManager.h"

// Resolves the renderer first, then copies its frames in one block into a new array of the managed
// Rect class. Null comes back when there is no manager or that class is not known.
MonoArray* OrrexEngine_ParticleRenderer_get_uvTiles(MonoObject* self)
{
    const ParticleRenderer& renderer = ResolveInstance<ParticleRenderer>(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* rectClass = manager != nullptr ? manager->GetCommonClasses().rect : nullptr;
    if (rectClass == nullptr)
        return nullptr;
    const dynamic_array<Rectf>& frames = renderer.GetUVFrames();
    // The stride is the native Rectf's size, so a managed Rect has to keep the same layout.
    return NewValueArray(rectClass, frames.data(), frames.size(), sizeof(Rectf));
}

// A null array raises before self is resolved; an empty one passes a count of 0.
void OrrexEngine_ParticleRenderer_set_uvTiles(MonoObject* self, MonoArray* tiles)
{
    if (tiles == nullptr)
        RaiseNullException("(null)");
    ParticleRenderer& renderer = ResolveInstance<ParticleRenderer>(self);
    renderer.SetUVFrames(ArrayElements<Rectf>(tiles), ArrayLength(tiles));
}
