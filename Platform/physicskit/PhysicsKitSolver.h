#pragma once
// A scene's constraint solver (private to the kit): Bullet's sequential
// impulse solver with the kit's friction and iteration counts.
// - Each contact point takes the combined static friction while the two
//   surfaces slip slower at the point than kStaticFrictionSlipSpeed plus
//   what static friction takes away while the normal impulse stops the
//   point's approach (static coefficient x approach speed), else the
//   combined dynamic friction; a material's static friction below its
//   dynamic one counts as the dynamic one. So a body placed on a slope below
//   its static angle, which meets it after a step of falling, is held from
//   its first contact.
// - A point with an anisotropic material (kMaterialAnisotropic) on either
//   side has its two friction directions along that material's direction of
//   anisotropy (in its shape's frame) projected onto the contact plane, where
//   the second friction pair acts, and across it, where the first acts.
// - Each island of bodies is solved with the largest solver iteration count
//   of its bodies: islands come one by one, are gathered by that count and
//   solved together, one call per count, once all have come.
// Main thread of the scene's step.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <map>
#include <unordered_map>
#include <vector>

// [Units: m/s]
const float kStaticFrictionSlipSpeed = 0.05f;

class PhysicsKitSolver : public btSequentialImpulseConstraintSolver
{
public:
    // Islands are handed over one by one (a batch size of 1).
    static void PrepareSolverInfo(btContactSolverInfo& info);

    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;
    void allSolved(const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

protected:
    void convertContacts(btPersistentManifold** manifolds, int numManifolds,
                         const btContactSolverInfo& info) override;

private:
    // The coefficients of the manifold's points; true when one of them is
    // anisotropic.
    bool ChooseFriction(btPersistentManifold& manifold);
    // The first friction pair's coefficient of an anisotropic point, whose
    // first row runs along the direction of anisotropy.
    std::unordered_map<const void*, float> m_AcrossFriction;
    struct Group
    {
        std::vector<btCollisionObject*> bodies;
        std::vector<btPersistentManifold*> manifolds;
        std::vector<btTypedConstraint*> constraints;
    };
    // The islands of this step by iteration count, kept for their room.
    std::map<int, Group> m_Groups;
    btDispatcher* m_Dispatcher = nullptr;
};
