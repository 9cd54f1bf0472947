// One Animation driving the local positions of 100 children (one looping
// 8-key curve per child) through UpdateAnimation, a 1/60 s frame per
// iteration. The baseline evaluates the same curves at the same times and
// writes the values into the same transforms in a plain loop.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const int kChildren = 100;
const int kKeys = 8;
const double kFrame = 1.0 / 60.0;

// Built once and shared by both benchmarks, so its setup stays outside the timed loops. They write
// the same child transforms, and the clip and its curves must stay unchanged after construction.
struct Scene
{
    Animation* animation = nullptr;
    AnimationClip* clip = nullptr;
    std::vector<Transform*> children;
    // Carries on across repeated runs of the benchmark, so the time handed to the component never
    // steps back.
    double now = 0.0;

    Scene()
    {
        StartEngineForTests();
        SetIsPlaying(true);
        // A manager is created only where its slot is still empty, so one that startup already
        // installed is kept.
        if (GetManagerPtrFromTable(kTimeManagerIndex) == nullptr)
            SetManagerInTable(kTimeManagerIndex,
                              Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        if (GetManagerPtrFromTable(kAnimationManagerIndex) == nullptr)
            SetManagerInTable(kAnimationManagerIndex, Object::CreateByClassID(ClassID::AnimationManager, 0,
                                                                              kMemBaseObject, kCreateObjectDefault));
        static const char* const kRoot[] = {"Transform", "Animation", nullptr};
        static const char* const kChild[] = {"Transform", nullptr};
        Orrex::GameObject& root = CreateGameObject("root", kRoot);
        animation = static_cast<Animation*>(root.QueryComponent(ClassID::Animation));
        clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetName("wave");
        clip->SetWrapMode(kWrapLoop);
        for (int c = 0; c < kChildren; ++c)
        {
            // The one string names both the child and the path of its curve, so the two must stay
            // equal for the curve to reach that child.
            const std::string name = "child" + std::to_string(c);
            Orrex::GameObject& child = CreateGameObject(name.c_str(), kChild);
            child.GetTransformComponent()->SetParent(root.GetTransformComponent(), 0);
            children.push_back(child.GetTransformComponent());
            AnimationCurve curve;
            // Keys at 0 to 7 s make each curve 7 s long. The child index shifts the phase: child 2
            // has sin(5) at key 3.
            for (int k = 0; k < kKeys; ++k)
                curve.AddKeyAndSmooth(float(k), std::sin(float(c + k)));
            clip->SetCurve(name, ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.y", &curve);
        }
        animation->AddClip(clip, "wave");
        animation->Play("wave", kPlayStopAll);
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void Baseline(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Pointers into the clip's own curves, taken before timing. The loop pairs curves[c] with
    // children[c], so it needs at least kChildren entries, in the order the children were made.
    std::vector<AnimationCurveVec3*> curves;
    for (Vector3Curve& curve : scene.clip->GetPositionCurves())
        curves.push_back(&curve.curve);
    const float length = float(kKeys - 1);
    float t = 0.0f;
    for (auto _ : state)
    {
        for (int c = 0; c < kChildren; ++c)
            scene.children[c]->SetLocalPosition(curves[c]->Evaluate(t));
        benchmark::DoNotOptimize(scene.children[0]->GetLocalPosition());
        t += float(kFrame);
        // One subtraction is enough because a step is far shorter than the curve: 6.99 + 0.0167
        // gives about 7.007, which wraps to 0.007.
        if (t >= length)
            t -= length;
    }
}

void UpdateAnimation(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        // The time isn't wrapped here, as the clip's loop mode does that. A double keeps the 1/60
        // s step accurate as the total grows.
        scene.now += kFrame;
        scene.animation->UpdateAnimation(scene.now);
        benchmark::DoNotOptimize(scene.children[0]->GetLocalPosition());
    }
}

BENCHMARK(Baseline)->Name("ComponentSampling/baseline");
BENCHMARK(UpdateAnimation)->Name("ComponentSampling/update_animation");
} // namespace
