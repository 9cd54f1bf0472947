#include "Platform/physicskit/PhysicsKitD6Limits.h"

#include "Platform/physicskit/PhysicsKitLimitRows.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace
{
struct SwingState
{
    float excess;      // [rad]; 0 or less inside
    btVector3 normal;  // the way out of the cone, in frame A
};

// The swing of frame B's x axis away from frame A's, as the vector
// s = (0, about y, about z) of the turn that takes one to the other, against
// the ellipse (sy / a1)^2 + (sz / a2)^2 = 1. The row runs along s itself, as
// the swing came: a swing stopped at the edge stays where it met it. The
// excess is the way along s beyond the edge, |s| (r - 1) / r.
SwingState MeasureSwing(const btMatrix3x3& relative, float a1, float a2)
{
    SwingState state = {-1.0f, btVector3(0, 0, 0)};
    const btVector3 x = relative.getColumn(0);
    const float angle = std::acos(std::max(-1.0f, std::min(1.0f, x.x())));
    const float sine = std::sqrt(x.y() * x.y() + x.z() * x.z());
    if (sine < 1e-6f || angle < 1e-6f)
        return state;
    const float sy = -angle * x.z() / sine;
    const float sz = angle * x.y() / sine;
    const float r = std::sqrt(sy * sy / (a1 * a1) + sz * sz / (a2 * a2));
    state.excess = angle * (r - 1.0f) / r;
    state.normal = btVector3(0, sy, sz) / angle;
    return state;
}
} // namespace

PhysicsKitD6Limits::PhysicsKitD6Limits(btRigidBody& a, btRigidBody& b, const btTransform& frameInA,
                                       const btTransform& frameInB)
    // A type Bullet never casts to one of its own constraints by (its debug
    // drawing does so for the joint types).
    : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, a, b), m_FrameInA(frameInA), m_FrameInB(frameInB),
      m_RowCount(0)
{
}

void PhysicsKitD6Limits::setFrames(const btTransform& frameInA, const btTransform& frameInB)
{
    m_FrameInA = frameInA;
    m_FrameInB = frameInB;
}

btTransform PhysicsKitD6Limits::WorldFrameA() const
{
    return m_rbA.getCenterOfMassTransform() * m_FrameInA;
}

btTransform PhysicsKitD6Limits::WorldFrameB() const
{
    return m_rbB.getCenterOfMassTransform() * m_FrameInB;
}

float PhysicsKitD6Limits::SwingExcess() const
{
    const btMatrix3x3 relative = WorldFrameA().getBasis().transpose() * WorldFrameB().getBasis();
    return MeasureSwing(relative, swing.swing1, swing.swing2).excess;
}

float PhysicsKitD6Limits::ReachExcess() const
{
    const btTransform a = WorldFrameA();
    btVector3 offset = a.getBasis().transpose() * (WorldFrameB().getOrigin() - a.getOrigin());
    for (int axis = 0; axis < 3; ++axis)
        if (!reach.axes[axis])
            offset[axis] = 0.0f;
    return offset.length() - reach.radius;
}

bool PhysicsKitD6Limits::SwingRow(Row& row) const
{
    const btTransform a = WorldFrameA();
    const btMatrix3x3 relative = a.getBasis().transpose() * WorldFrameB().getBasis();
    const SwingState state = MeasureSwing(relative, swing.swing1, swing.swing2);
    if (state.normal.isZero())
        return false;
    const btVector3 normal = a.getBasis() * state.normal;
    const float outward = normal.dot(m_rbB.getAngularVelocity() - m_rbA.getAngularVelocity());
    if (!LimitRowNeeded(state.excess, outward, substep))
        return false;
    // Each swing's bounce by how much of the normal is its own.
    const float restitution = swing.restitution1 * state.normal.y() * state.normal.y() +
                              swing.restitution2 * state.normal.z() * state.normal.z();
    row.linearA = row.linearB = btVector3(0, 0, 0);
    row.angularA = normal;
    row.angularB = -normal;
    row.target = LimitRowTarget(state.excess, outward, restitution, swing.erp, substep);
    return true;
}

bool PhysicsKitD6Limits::ReachRow(Row& row) const
{
    const btTransform a = WorldFrameA();
    const btVector3 pointA = a.getOrigin();
    const btVector3 pointB = WorldFrameB().getOrigin();
    btVector3 offset = a.getBasis().transpose() * (pointB - pointA);
    for (int axis = 0; axis < 3; ++axis)
        if (!reach.axes[axis])
            offset[axis] = 0.0f;
    const float distance = offset.length();
    if (distance < 1e-6f)
        return false;
    const btVector3 direction = a.getBasis() * (offset / distance);
    const btVector3 armA = pointA - m_rbA.getCenterOfMassPosition();
    const btVector3 armB = pointB - m_rbB.getCenterOfMassPosition();
    const float outward =
        direction.dot(m_rbB.getVelocityInLocalPoint(armB) - m_rbA.getVelocityInLocalPoint(armA));
    const float excess = distance - reach.radius;
    if (!LimitRowNeeded(excess, outward, substep))
        return false;
    row.linearA = direction;
    row.angularA = armA.cross(direction);
    row.linearB = -direction;
    row.angularB = -armB.cross(direction);
    row.target = LimitRowTarget(excess, outward, reach.restitution, reach.erp, substep);
    return true;
}

void PhysicsKitD6Limits::getInfo1(btConstraintInfo1* info)
{
    m_RowCount = 0;
    if (swing.enabled && SwingRow(m_Rows[m_RowCount]))
        ++m_RowCount;
    if (reach.enabled && ReachRow(m_Rows[m_RowCount]))
        ++m_RowCount;
    info->m_numConstraintRows = m_RowCount;
    info->nub = 6 - m_RowCount;
}

void PhysicsKitD6Limits::getInfo2(btConstraintInfo2* info)
{
    for (int i = 0; i < m_RowCount; ++i)
    {
        const Row& row = m_Rows[i];
        const int at = i * info->rowskip;
        for (int k = 0; k < 3; ++k)
        {
            info->m_J1linearAxis[at + k] = row.linearA[k];
            info->m_J1angularAxis[at + k] = row.angularA[k];
            info->m_J2linearAxis[at + k] = row.linearB[k];
            info->m_J2angularAxis[at + k] = row.angularB[k];
        }
        info->m_constraintError[at] = row.target;
        info->cfm[at] = 0.0f;
        info->m_lowerLimit[at] = 0.0f;
        info->m_upperLimit[at] = SIMD_INFINITY;
    }
}
