#include "Platform/physicskit/PhysicsKitSolver.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitObjectShapes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace
{
// A friction pair of one material: dynamic, and static no lower than it.
struct FrictionPair
{
    float dynamic;
    float stat;
};

FrictionPair Primary(const PhysicsKitMaterial& m)
{
    return {m.getDynamicFriction(), std::max(m.getStaticFriction(), m.getDynamicFriction())};
}

bool IsAnisotropic(const PhysicsKitMaterial& m)
{
    return (m.getFlags() & kMaterialAnisotropic) != 0;
}

// Along the direction of anisotropy: the second pair of an anisotropic
// material, the first of another.
FrictionPair Along(const PhysicsKitMaterial& m)
{
    if (!IsAnisotropic(m))
        return Primary(m);
    return {m.getDynamicFrictionV(), std::max(m.getStaticFrictionV(), m.getDynamicFrictionV())};
}

float Combine(const PhysicsKitMaterial& a, float va, const PhysicsKitMaterial& b, float vb)
{
    return CombineMaterialValues(va, a.getFrictionCombineMode(), vb, b.getFrictionCombineMode());
}

const PhysicsKitMaterial& MaterialOf(const PhysicsKitShape& shape)
{
    const PhysicsKitScene& scene = shape.getActor().getScene();
    const PhysicsKitMaterial* material = scene.getMaterialFromIndex(shape.getMaterial());
    return material != nullptr ? *material : *scene.getMaterialFromIndex(0);
}

btVector3 VelocityAt(const btCollisionObject& object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(&object);
    if (body == nullptr)
        return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// Whether static friction holds the point: its slip is slower than the slip
// speed, or slow enough that the static friction of the impulse stopping its
// approach along the normal takes it away (a body placed on a slope falls
// onto it for a step first, and meets it with slip / approach = tan of the
// slope). along: the unit direction of anisotropy in the contact plane, or
// zero; the static coefficients along it and across it.
bool Sticks(const btVector3& slip, const btVector3& along, float approach, float staticAlong, float staticAcross)
{
    const float speed = slip.length();
    if (speed < kStaticFrictionSlipSpeed)
        return true;
    float coefficient = staticAcross;
    if (along.length2() > 0.0f)
    {
        // Between the two coefficients by the direction of the slip.
        const float a = along.dot(slip) / speed;
        const float c2 = std::max(0.0f, 1.0f - a * a);
        coefficient = std::sqrt(staticAlong * staticAlong * a * a + staticAcross * staticAcross * c2);
    }
    return speed < kStaticFrictionSlipSpeed + coefficient * approach;
}

// Whether a friction row of the last step stayed below its cap, so that its
// point ended the step at rest on the surface. The cap was the static or the
// dynamic one: an impulse at the dynamic cap may have slid.
bool HeldLastStep(float normalImpulse, float frictionImpulse, float staticFriction, float dynamicFriction)
{
    if (!(normalImpulse > 0.0f))
        return false;
    const float impulse = std::fabs(frictionImpulse);
    const float dynamicCap = dynamicFriction * normalImpulse, staticCap = staticFriction * normalImpulse;
    return impulse < 0.99f * dynamicCap || (impulse > 1.01f * dynamicCap && impulse < 0.99f * staticCap);
}

bool IsActorObject(const btCollisionObject& object)
{
    return object.getUserIndex() != kTriggerObjectIndex && object.getUserIndex() != kClothObjectIndex &&
           object.getUserPointer() != nullptr;
}
} // namespace

void PhysicsKitSolver::PrepareSolverInfo(btContactSolverInfo& info)
{
    info.m_minimumSolverBatchSize = 1;
    // Friction directions a point was given are kept; islands of
    // anisotropic points get a second direction (allSolved).
    info.m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
}

btScalar PhysicsKitSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                      int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                      const btContactSolverInfo&, btIDebugDraw*, btDispatcher* dispatcher)
{
    int iterations = 1;
    for (int i = 0; i < numBodies; ++i)
        if (IsActorObject(*bodies[i]))
            iterations =
                std::max(iterations, static_cast<const PhysicsKitActor*>(bodies[i]->getUserPointer())->getSolverIterationCount());
    Group& group = m_Groups[iterations];
    group.bodies.insert(group.bodies.end(), bodies, bodies + numBodies);
    group.manifolds.insert(group.manifolds.end(), manifolds, manifolds + numManifolds);
    group.constraints.insert(group.constraints.end(), constraints, constraints + numConstraints);
    m_Dispatcher = dispatcher;
    return 0.0f;
}

void PhysicsKitSolver::allSolved(const btContactSolverInfo& info, btIDebugDraw* debugDrawer)
{
    for (auto& entry : m_Groups)
    {
        Group& group = entry.second;
        if (group.bodies.empty() && group.manifolds.empty() && group.constraints.empty())
            continue;
        btContactSolverInfo groupInfo = info;
        groupInfo.m_numIterations = entry.first;
        // Two friction rows a point only where a direction of anisotropy
        // needs them: they cost a sixth more of a step of resting boxes.
        m_AcrossFriction.clear();
        bool anisotropic = false;
        for (btPersistentManifold* manifold : group.manifolds)
            anisotropic = ChooseFriction(*manifold) || anisotropic;
        if (anisotropic)
            groupInfo.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        btSequentialImpulseConstraintSolver::solveGroup(group.bodies.data(), (int)group.bodies.size(),
                                                        group.manifolds.data(), (int)group.manifolds.size(),
                                                        group.constraints.data(), (int)group.constraints.size(),
                                                        groupInfo, debugDrawer, m_Dispatcher);
        group.bodies.clear();
        group.manifolds.clear();
        group.constraints.clear();
    }
    btSequentialImpulseConstraintSolver::allSolved(info, debugDrawer);
}

void PhysicsKitSolver::convertContacts(btPersistentManifold** manifolds, int numManifolds,
                                       const btContactSolverInfo& info)
{
    btSequentialImpulseConstraintSolver::convertContacts(manifolds, numManifolds, info);
    if (m_AcrossFriction.empty())
        return;
    // A contact row names its point and its first friction row; the second,
    // across the direction, follows it.
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i)
    {
        const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[i];
        const auto found = m_AcrossFriction.find(contact.m_originalContactPoint);
        if (found == m_AcrossFriction.end() || contact.m_frictionIndex + 1 >= m_tmpSolverContactFrictionConstraintPool.size())
            continue;
        btSolverConstraint& across = m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex + 1];
        across.m_friction = found->second;
        across.m_lowerLimit = -found->second;
        across.m_upperLimit = found->second;
    }
}

bool PhysicsKitSolver::ChooseFriction(btPersistentManifold& manifold)
{
    const btCollisionObject& object0 = *manifold.getBody0();
    const btCollisionObject& object1 = *manifold.getBody1();
    if (!IsActorObject(object0) || !IsActorObject(object1))
        return false;
    bool anisotropicPoint = false;
    for (int p = 0; p < manifold.getNumContacts(); ++p)
    {
        btManifoldPoint& point = manifold.getContactPoint(p);
        point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        const PhysicsKitShape* shape0 = KitShapeOfChild(object0, point.m_index0);
        const PhysicsKitShape* shape1 = KitShapeOfChild(object1, point.m_index1);
        if (shape0 == nullptr || shape1 == nullptr)
            continue;
        const PhysicsKitMaterial& m0 = MaterialOf(*shape0);
        const PhysicsKitMaterial& m1 = MaterialOf(*shape1);
        if (((m0.getFlags() | m1.getFlags()) & kMaterialDisableFriction) != 0)
        {
            point.m_combinedFriction = 0.0f;
            continue;
        }
        const btVector3& normal = point.m_normalWorldOnB;
        // The velocities of the last step: this step's gravity and forces
        // are not in them yet.
        const btVector3 relative =
            VelocityAt(object0, point.getPositionWorldOnA()) - VelocityAt(object1, point.getPositionWorldOnB());
        const float separating = normal.dot(relative);
        const btVector3 slip = relative - normal * separating;
        const float approach = std::max(0.0f, -separating);
        const FrictionPair p0 = Primary(m0), p1 = Primary(m1);
        const float staticAcross = Combine(m0, p0.stat, m1, p1.stat);

        const PhysicsKitShape* anisotropic = IsAnisotropic(m0) ? shape0 : IsAnisotropic(m1) ? shape1 : nullptr;
        btVector3 along(0, 0, 0);
        if (anisotropic != nullptr)
        {
            const PhysicsKitVec3 localDirection = MaterialOf(*anisotropic).getDirOfAnisotropy();
            const btVector3 direction = ToBullet(anisotropic->getGlobalPose()).getBasis() * ToBullet(localDirection);
            along = direction - normal * normal.dot(direction);
            // A direction along the normal leaves no preferred one in the plane.
            if (along.length2() < 1e-6f)
                anisotropic = nullptr;
            else
                along.normalize();
        }
        const FrictionPair a0 = anisotropic != nullptr ? Along(m0) : p0, a1 = anisotropic != nullptr ? Along(m1) : p1;
        const float staticAlong = anisotropic != nullptr ? Combine(m0, a0.stat, m1, a1.stat) : staticAcross;
        const float dynamicAcross = Combine(m0, p0.dynamic, m1, p1.dynamic);
        const float dynamicAlong = anisotropic != nullptr ? Combine(m0, a0.dynamic, m1, a1.dynamic) : dynamicAcross;
        // A point its friction held in the last step stays held: the slip
        // measured then is what the solver's iterations left over.
        const bool held =
            anisotropic != nullptr
                ? HeldLastStep(point.m_appliedImpulse, point.m_appliedImpulseLateral1, staticAlong, dynamicAlong) &&
                      HeldLastStep(point.m_appliedImpulse, point.m_appliedImpulseLateral2, staticAcross, dynamicAcross)
                : HeldLastStep(point.m_appliedImpulse, point.m_appliedImpulseLateral1, staticAcross, dynamicAcross);
        const bool sticking = held || Sticks(slip, along, approach, staticAlong, staticAcross);
        const float across = sticking ? staticAcross : dynamicAcross;
        point.m_combinedFriction = across;
        if (anisotropic == nullptr)
            continue;
        point.m_lateralFrictionDir1 = along;
        point.m_lateralFrictionDir2 = along.cross(normal);
        point.m_contactMotion1 = point.m_contactMotion2 = 0.0f;
        point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        point.m_combinedFriction = sticking ? staticAlong : dynamicAlong;
        m_AcrossFriction[&point] = across;
        anisotropicPoint = true;
    }
    return anisotropicPoint;
}
