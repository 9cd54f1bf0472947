#pragma once
// What renderers and the scene know of an animation that plays only while
// it is seen (culling by renderers, or by bounds): the animation subsystem
// implements it, so rendering needs nothing of animation itself.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>

class Renderer;

class VisibilityCulledAnimation
{
public:
    // The animation plays again when visible, and stops updating when not.
    virtual void SetVisible(bool visible) = 0;
    // Asks its renderers again: visible when any of them is in view.
    virtual void CheckRendererVisibility() = 0;
    // A watched renderer going away.
    virtual void RemoveCullingRenderer(Renderer* renderer) = 0;
    // Bounds culling: the box a camera must see, in world space, and the
    // layer of the animated game object.
    virtual AABB GetWorldCullingBounds() = 0;
    virtual uint32_t GetCullingLayer() const = 0;

protected:
    ~VisibilityCulledAnimation() = default;
};

// An animation's membership of the scene's list of bounds-culled
// animations; visible is set once a camera saw it this frame.
struct AnimationCullingRecord
{
    explicit AnimationCullingRecord(VisibilityCulledAnimation* owner) : animation(owner), node(this) {}

    VisibilityCulledAnimation* animation;
    ListNode<AnimationCullingRecord> node;
    uint8_t visible = 0;
};
