#include "Platform/physicskit/PhysicsKitDistanceLimits.h"

#include "Platform/physicskit/PhysicsKitLimitRows.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

PhysicsKitDistanceLimits::PhysicsKitDistanceLimits(btRigidBody& a, btRigidBody& b, const btVector3& anchorInA,
                                                   const btVector3& anchorInB)
    // A type Bullet never casts to one of its own constraints by.
    : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, a, b), m_AnchorInA(anchorInA), m_AnchorInB(anchorInB),
      m_Direction(0, 0, 0), m_ArmA(0, 0, 0), m_ArmB(0, 0, 0), m_Target(0.0f), m_RowCount(0)
{
}

void PhysicsKitDistanceLimits::setAnchors(const btVector3& anchorInA, const btVector3& anchorInB)
{
    m_AnchorInA = anchorInA;
    m_AnchorInB = anchorInB;
}

void PhysicsKitDistanceLimits::getInfo1(btConstraintInfo1* info)
{
    m_RowCount = 0;
    const btVector3 pointA = m_rbA.getCenterOfMassTransform() * m_AnchorInA;
    const btVector3 pointB = m_rbB.getCenterOfMassTransform() * m_AnchorInB;
    const btVector3 line = pointB - pointA;
    const float distance = line.length();
    // Anchors on each other name no direction to hold them apart by.
    if (distance > 1e-6f)
    {
        const btVector3 towards = line / distance;
        m_ArmA = pointA - m_rbA.getCenterOfMassPosition();
        m_ArmB = pointB - m_rbB.getCenterOfMassPosition();
        const float separating =
            towards.dot(m_rbB.getVelocityInLocalPoint(m_ArmB) - m_rbA.getVelocityInLocalPoint(m_ArmA));
        // The two limits cannot both be near unless they are one: the
        // maximum's row first.
        if (maxEnabled && LimitRowNeeded(distance - maxDistance, separating, substep))
        {
            m_Direction = towards;
            m_Target = LimitRowTarget(distance - maxDistance, separating, 0.0f, erp, substep);
            m_RowCount = 1;
        }
        else if (minEnabled && LimitRowNeeded(minDistance - distance, -separating, substep))
        {
            m_Direction = -towards;
            m_Target = LimitRowTarget(minDistance - distance, -separating, 0.0f, erp, substep);
            m_RowCount = 1;
        }
    }
    info->m_numConstraintRows = m_RowCount;
    info->nub = 6 - m_RowCount;
}

void PhysicsKitDistanceLimits::getInfo2(btConstraintInfo2* info)
{
    if (m_RowCount == 0)
        return;
    // The row's velocity is A's anchor along the direction less B's: it
    // may only grow, towards the inside.
    const btVector3 angularA = m_ArmA.cross(m_Direction);
    const btVector3 angularB = m_ArmB.cross(m_Direction);
    for (int k = 0; k < 3; ++k)
    {
        info->m_J1linearAxis[k] = m_Direction[k];
        info->m_J1angularAxis[k] = angularA[k];
        info->m_J2linearAxis[k] = -m_Direction[k];
        info->m_J2angularAxis[k] = -angularB[k];
    }
    info->m_constraintError[0] = m_Target;
    info->cfm[0] = 0.0f;
    info->m_lowerLimit[0] = 0.0f;
    info->m_upperLimit[0] = SIMD_INFINITY;
}
