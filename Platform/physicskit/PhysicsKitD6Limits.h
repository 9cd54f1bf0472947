#pragma once
// The D6 joint's round limits (private to the kit), a Bullet constraint of
// its own beside the joint's main one: the elliptical swing cone (two
// limited swings) and the spherical linear limit (two or three limited
// linear axes). Each is one one-sided row, added only when the joint is
// beyond its limit or would cross it within the step: beyond, it pushes back
// by the stop's ERP; arriving, it stops the joint at the limit or, with a
// bounce, sends it back at the bounce times the speed it came with. Frames
// as the 6-DoF constraint's: body A is actor 1, body B actor 0.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

struct PhysicsKitEllipticalSwing
{
    bool enabled = false;
    float swing1 = 0.0f, swing2 = 0.0f;         // half angles about y and z [rad] [Limit: > 0]
    float restitution1 = 0.0f, restitution2 = 0.0f;
    float erp = 0.8f;                           // beyond the limit
};

struct PhysicsKitSphericalReach
{
    bool enabled = false;
    bool axes[3] = {false, false, false};       // the limited linear axes of actor 1's frame
    float radius = 0.0f;                        // [m]
    float restitution = 0.0f;
    float erp = 0.8f;
};

class PhysicsKitD6Limits : public btTypedConstraint
{
public:
    PhysicsKitD6Limits(btRigidBody& a, btRigidBody& b, const btTransform& frameInA, const btTransform& frameInB);

    void setFrames(const btTransform& frameInA, const btTransform& frameInB);
    PhysicsKitEllipticalSwing swing;
    PhysicsKitSphericalReach reach;
    // The substep the rows are made for [s] [Limit: > 0].
    float substep = 1.0f / 60.0f;

    // How far beyond each limit the joint is now: the swing in angle units
    // [rad] along the cone's normal, the reach [m]; 0 or less inside.
    float SwingExcess() const;
    float ReachExcess() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    struct Row
    {
        btVector3 linearA, angularA, linearB, angularB;
        float target; // the inward speed the row asks for
    };
    bool SwingRow(Row& row) const;
    bool ReachRow(Row& row) const;
    btTransform WorldFrameA() const;
    btTransform WorldFrameB() const;

    btTransform m_FrameInA, m_FrameInB;
    Row m_Rows[2];
    int m_RowCount;
};
