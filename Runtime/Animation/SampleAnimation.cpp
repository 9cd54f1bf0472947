/*
 * Poses a game object's hierarchy from one clip by writing curve values straight into the members
 * they are bound to. The time is wrapped once, then the rotation, position, scale and float curves
 * run in turn, each bound afresh through BindCurve into one reused BoundTarget. Direct writes to
 * members are followed by PostLoad on the owning object, while material values go through
 * WriteMaterialTarget. The service function adapts this to the engine's function pointer.
 */
#include "Runtime/Animation/SampleAnimation.h"

#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Mono/MonoScript.h"

#include <cstdint>

namespace
{
// The service passes a plain Object, so the class ID is checked before the cast; an object of
// another class is ignored.
void SampleClipService(Orrex::GameObject& gameObject, Object& clip, float time)
{
    if (clip.GetClassID() == ClassID::AnimationClip)
        SampleAnimation(gameObject, static_cast<AnimationClip&>(clip), time);
}
} // namespace

void SampleAnimation(Orrex::GameObject& gameObject, AnimationClip& clip, float time)
{
    Transform* root = gameObject.GetTransformComponent();
    if (root == nullptr)
        return;
    const std::pair<float, float> range = clip.GetTimeRange();
    const float at = AnimationState::WrapTime(time, range.first, range.second, clip.GetWrapMode());

    BoundTarget target;
    // The curve interpolates the four components separately, which does not keep unit length,
    // hence the normalising before the store.
    for (QuaternionCurve& curve : clip.GetRotationCurves())
        if (curve.curve.GetKeyCount() >= 2 &&
            BindCurve(*root, curve.path, ClassID::Transform, "m_LocalRotation", nullptr, target))
        {
            *static_cast<Quaternionf*>(target.location) = NormalizeSafe(curve.curve.Evaluate(at));
            target.targetObject->PostLoad(0);
        }
    for (Vector3Curve& curve : clip.GetPositionCurves())
        if (curve.curve.GetKeyCount() >= 2 &&
            BindCurve(*root, curve.path, ClassID::Transform, "m_LocalPosition", nullptr, target))
        {
            *static_cast<Vector3f*>(target.location) = curve.curve.Evaluate(at);
            target.targetObject->PostLoad(0);
        }
    for (Vector3Curve& curve : clip.GetScaleCurves())
        if (curve.curve.GetKeyCount() >= 2 &&
            BindCurve(*root, curve.path, ClassID::Transform, "m_LocalScale", nullptr, target))
        {
            *static_cast<Vector3f*>(target.location) = curve.curve.Evaluate(at);
            // The raw store goes round the transform's setters, so its type is refreshed by hand
            // before PostLoad.
            static_cast<Transform*>(target.targetObject)->UpdateTransformType();
            target.targetObject->PostLoad(0);
        }
    for (FloatCurve& curve : clip.GetFloatCurves())
    {
        if (curve.curve.GetKeyCount() < 2 ||
            !BindCurve(*root, curve.path, curve.classID, curve.attribute.c_str(), curve.script, target))
            continue;
        const float value = curve.curve.Evaluate(at);
        switch (BoundKindOf(target.kind))
        {
        case kBoundFloat:
            *static_cast<float*>(target.location) = value;
            target.targetObject->PostLoad(0);
            break;
        // Interpolated values rarely hit 0 exactly, so anything within 0.001 of it is false:
        // 0.0005 gives 0, -0.5 gives 1.
        case kBoundBool:
            *static_cast<uint8_t*>(target.location) = (value > 0.001f || value < -0.001f) ? 1 : 0;
            target.targetObject->PostLoad(0);
            break;
        default:
            // For these kinds location holds an integer packed into the pointer, not an address,
            // so it must not be dereferenced.
            WriteMaterialTarget(*static_cast<Renderer*>(target.targetObject),
                                static_cast<int>(reinterpret_cast<intptr_t>(target.location)), target, value);
            break;
        }
    }
}

void RegisterSampleAnimationService()
{
    GetEngineServices().sampleAnimationClip = &SampleClipService;
}
