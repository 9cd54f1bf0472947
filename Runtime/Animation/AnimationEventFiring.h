#pragma once
// Calls an animation event's function on every script of the animated game
// object that has it, with at most one argument taken from the event.

class Animation;
class AnimationState;
struct AnimationEvent;

// False when the component's game object is inactive (nothing is called).
bool FireAnimationEventOnScripts(AnimationEvent& event, AnimationState& state, Animation& animation);
