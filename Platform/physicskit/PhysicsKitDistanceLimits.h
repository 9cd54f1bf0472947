#pragma once
// The distance joint's hard limits (private to the kit): a Bullet
// constraint of one-sided rows along the line between the two anchors, one
// keeping them no farther apart than the maximum distance (a rope), one no
// nearer than the minimum (a rod's push). A row is added only when the
// anchors are beyond its limit or would cross it within the substep; beyond,
// it pulls or pushes back by its ERP. Body A is actor 1, body B actor 0.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

class PhysicsKitDistanceLimits : public btTypedConstraint
{
public:
    // The anchors in each body's centre-of-mass frame.
    PhysicsKitDistanceLimits(btRigidBody& a, btRigidBody& b, const btVector3& anchorInA, const btVector3& anchorInB);

    void setAnchors(const btVector3& anchorInA, const btVector3& anchorInB);
    bool maxEnabled = false, minEnabled = false;
    float maxDistance = 0.0f, minDistance = 0.0f; // [m] [Limit: >= 0]
    float erp = 0.8f;
    // The substep the rows are made for [s] [Limit: > 0].
    float substep = 1.0f / 60.0f;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    btVector3 m_AnchorInA, m_AnchorInB;
    // The row made by getInfo1: the direction A's anchor is pulled along
    // (towards B's for the maximum, away from it for the minimum), the arms
    // and the inward speed asked for.
    btVector3 m_Direction, m_ArmA, m_ArmB;
    float m_Target;
    int m_RowCount;
};
