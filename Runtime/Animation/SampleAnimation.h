#pragma once
// One clip posed onto a game object at one time, without an Animation or
// states: every curve of two or more keys writes its value straight to its
// target. GameObject.SampleAnimation reaches it through the engine services.

namespace Orrex
{
class GameObject;
}
class AnimationClip;

// time is wrapped by the clip's own wrap mode over its range.
void SampleAnimation(Orrex::GameObject& gameObject, AnimationClip& clip, float time);

// Fills the engine service GameObject.SampleAnimation calls.
void RegisterSampleAnimationService();
