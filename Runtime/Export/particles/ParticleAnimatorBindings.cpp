// The bindings of OrrexEngine.ParticleAnimator that do more than forward (the
// forwards are rows of InternalCalls.tsv): the five-colour animation, checked
// before the animator is looked up.
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
const int kAnimationColors = 5;
}

MonoArray* OrrexEngine_ParticleAnimator_get_colorAnimation(MonoObject* self)
{
    const ParticleAnimator& animator = ResolveInstance<ParticleAnimator>(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* colorClass = manager != nullptr ? manager->GetCommonClasses().color : nullptr;
    if (colorClass == nullptr)
        return nullptr;
    ColorRGBAf colors[kAnimationColors];
    animator.GetColorAnimation(colors);
    return NewValueArray(colorClass, colors, kAnimationColors, sizeof(ColorRGBAf));
}

// Stored as 32-bit colours, so a read gives the rounded channels.
void OrrexEngine_ParticleAnimator_set_colorAnimation(MonoObject* self, MonoArray* colors)
{
    if (colors == nullptr)
        RaiseNullException("(null)");
    if (ArrayLength(colors) != kAnimationColors)
        RaiseOrrexException("%s", " Array needs to contain exactly 5 Colors for colorAnimation.");
    ParticleAnimator& animator = ResolveInstance<ParticleAnimator>(self);
    animator.SetColorAnimation(ArrayElements<ColorRGBAf>(colors));
}
