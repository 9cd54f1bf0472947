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
        const btVector3 slip = VelocityAt(object0, point.getPositionWorldOnA()) - VelocityAt(object1, point.getPositionWorldOnB());
        const bool sticking = (slip - normal * normal.dot(slip)).length() < kStaticFrictionSlipSpeed;
        const FrictionPair p0 = Primary(m0), p1 = Primary(m1);
        const float across = sticking ? Combine(m0, p0.stat, m1, p1.stat) : Combine(m0, p0.dynamic, m1, p1.dynamic);
        point.m_combinedFriction = across;

        const PhysicsKitShape* anisotropic = IsAnisotropic(m0) ? shape0 : IsAnisotropic(m1) ? shape1 : nullptr;
        if (anisotropic == nullptr)
            continue;
        const PhysicsKitVec3 localDirection = MaterialOf(*anisotropic).getDirOfAnisotropy();
        const btVector3 direction = ToBullet(anisotropic->getGlobalPose()).getBasis() * ToBullet(localDirection);
        btVector3 along = direction - normal * normal.dot(direction);
        // A direction along the normal leaves no preferred one in the plane.
        if (along.length2() < 1e-6f)
            continue;
        along.normalize();
        const FrictionPair a0 = Along(m0), a1 = Along(m1);
        point.m_lateralFrictionDir1 = along;
        point.m_lateralFrictionDir2 = along.cross(normal);
        point.m_contactMotion1 = point.m_contactMotion2 = 0.0f;
        point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        point.m_combinedFriction = sticking ? Combine(m0, a0.stat, m1, a1.stat) : Combine(m0, a0.dynamic, m1, a1.dynamic);
        m_AcrossFriction[&point] = across;
        anisotropicPoint = true;
    }
    return anisotropicPoint;
}
