#pragma once
// One-sided limit rows of the kit's own constraints (private to the kit):
// the inward speed a row asks for and whether it is needed this substep.
// Shared by the D6 joint's round limits and the distance joint's limits.

#include <algorithm>

// The inward speed a one-sided row asks for: beyond the limit its ERP's
// push back; short of it, no more than the rest of the way within the step;
// and at least the bounce of the speed it arrives with. excess [m or rad],
// 0 or less inside; outward: the speed away from the inside.
inline float LimitRowTarget(float excess, float outward, float restitution, float erp, float dt)
{
    const float settle = excess >= 0.0f ? erp * excess / dt : excess / dt;
    const float bounce = restitution * outward;
    return bounce > 0.0f ? std::max(settle, bounce) : settle;
}

// Whether the row is needed: beyond, or arriving within the step.
inline bool LimitRowNeeded(float excess, float outward, float dt)
{
    return excess >= 0.0f || outward * dt > -excess;
}
