// A kit cloth against triangle meshes and height fields. Bullet's soft
// bodies meet only convex shapes by their sampled distance fields (a
// triangle has no inside, so a particle crossing one in a step is never
// pushed back); these shapes are left out of Bullet's pairs (the scene's
// filters) and met here after each substep: every particle that crossed a
// triangle during the substep, or ended nearer to it than the cloth's
// thickness, goes back to the thickness on the side it came from, losing the
// speed it had into the surface and, by the cloth's friction, some of its
// speed along it. The shapes are not pushed back: triangle meshes and height
// fields sit on static or kinematic actors.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitObjectShapes.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <vector>

namespace
{
struct ConcaveLeaf
{
    const btConcaveShape* shape;
    btTransform transform;
};

struct NearbyObjects : btBroadphaseAabbCallback
{
    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*> objects;
};

// One particle's way through a substep, in the shape's frame, against the
// triangles near it. Each triangle it crossed or came too near moves its end
// back to the thickness on its start's side, so the next sees it moved.
struct ParticleAgainstTriangles : btTriangleCallback
{
    void processTriangle(btVector3* t, int, int) override
    {
        btVector3 normal = (t[1] - t[0]).cross(t[2] - t[0]);
        const btScalar area = normal.length();
        if (area < 1e-12f)
            return;
        normal /= area;
        const btScalar d0 = normal.dot(start - t[0]);
        const btScalar d1 = normal.dot(end - t[0]);
        const btScalar side = d0 >= 0.0f ? 1.0f : -1.0f;
        if (side * d1 >= thickness)
            return;
        // Where it crossed the plane, or, still on its side, where it ends.
        const btVector3 at = side * d1 < 0.0f ? start + (end - start) * (d0 / (d0 - d1)) : end - normal * d1;
        if (!Inside(t, normal, at))
            return;
        end += normal * (side * thickness - d1);
        push += normal * side;
        hit = true;
    }

    static bool Inside(const btVector3* t, const btVector3& normal, const btVector3& p)
    {
        // A little beyond each edge, so that nothing slips between two
        // triangles that share it.
        const btScalar slack = -1e-4f;
        for (int k = 0; k < 3; ++k)
        {
            const btVector3& a = t[k];
            const btVector3& b = t[(k + 1) % 3];
            const btVector3 edge = b - a;
            if (edge.cross(p - a).dot(normal) < slack * edge.length2())
                return false;
        }
        return true;
    }

    btVector3 start, end;
    btScalar thickness = 0.0f;
    btVector3 push{0, 0, 0};
    bool hit = false;
};

void GatherLeaves(const btCollisionShape* shape, const btTransform& transform, std::vector<ConcaveLeaf>& leaves)
{
    if (shape->isConcave())
    {
        leaves.push_back({static_cast<const btConcaveShape*>(shape), transform});
        return;
    }
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE)
        return;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        GatherLeaves(compound->getChildShape(i), transform * compound->getChildTransform(i), leaves);
}
} // namespace

void PhysicsKitCloth::CollideConcave()
{
    if (m_Desc.flags & kClothDisableCollision)
        return;
    btSoftBody::tNodeArray& nodes = m_Body->m_nodes;
    if (nodes.size() == 0)
        return;
    const btScalar thickness = m_Desc.thickness;
    btVector3 low = nodes[0].m_x, high = nodes[0].m_x;
    for (int i = 0; i < nodes.size(); ++i)
    {
        low.setMin(nodes[i].m_x);
        low.setMin(nodes[i].m_q);
        high.setMax(nodes[i].m_x);
        high.setMax(nodes[i].m_q);
    }
    const btVector3 margin(thickness, thickness, thickness);
    low -= margin;
    high += margin;
    NearbyObjects nearby;
    m_Scene.GetSoftWorld().getBroadphase()->aabbTest(low, high, nearby);

    std::vector<ConcaveLeaf> leaves;
    for (const btCollisionObject* object : nearby.objects)
    {
        if (object->getUserIndex() == kClothObjectIndex || object->getUserIndex() == kTriggerObjectIndex ||
            object->getUserPointer() == nullptr)
            continue;
        const PhysicsKitActor& actor = *static_cast<const PhysicsKitActor*>(object->getUserPointer());
        if (!CollidesWith(actor))
            continue;
        const size_t first = leaves.size();
        GatherLeaves(object->getCollisionShape(), object->getWorldTransform(), leaves);
        // Each leaf is one kit shape's: the mesh, or a height field's grid
        // (the kit shape names the compound around it).
        for (size_t k = first; k < leaves.size();)
        {
            const PhysicsKitShape* shape = KitShape(leaves[k].shape);
            for (int c = 0; shape == nullptr && c < actor.getNbShapes(); ++c)
            {
                const btCollisionShape* own = actor.getShapes()[c]->GetBulletShape();
                if (own != nullptr && own->getShapeType() == COMPOUND_SHAPE_PROXYTYPE &&
                    static_cast<const btCompoundShape*>(own)->getNumChildShapes() > 0 &&
                    static_cast<const btCompoundShape*>(own)->getChildShape(0) == leaves[k].shape)
                    shape = actor.getShapes()[c];
            }
            if (shape == nullptr || shape->isTrigger() ||
                !m_Scene.getGroupCollisionFlag(m_Desc.collisionGroup, shape->getGroup()))
                leaves.erase(leaves.begin() + (long)k);
            else
                ++k;
        }
    }
    if (leaves.empty())
        return;

    const btScalar friction = m_Desc.friction;
    for (const ConcaveLeaf& leaf : leaves)
    {
        btVector3 leafLow, leafHigh;
        leaf.shape->getAabb(leaf.transform, leafLow, leafHigh);
        leafLow -= margin;
        leafHigh += margin;
        const btTransform toLocal = leaf.transform.inverse();
        for (int i = 0; i < nodes.size(); ++i)
        {
            btSoftBody::Node& node = nodes[i];
            if (node.m_im <= 0.0f)
                continue;
            btVector3 pathLow = node.m_q, pathHigh = node.m_q;
            pathLow.setMin(node.m_x);
            pathHigh.setMax(node.m_x);
            if (!TestAabbAgainstAabb2(pathLow - margin, pathHigh + margin, leafLow, leafHigh))
                continue;
            ParticleAgainstTriangles particle;
            particle.start = toLocal * node.m_q;
            particle.end = toLocal * node.m_x;
            particle.thickness = thickness;
            btVector3 localLow = particle.start, localHigh = particle.start;
            localLow.setMin(particle.end);
            localHigh.setMax(particle.end);
            leaf.shape->processAllTriangles(&particle, localLow - margin, localHigh + margin);
            if (!particle.hit)
                continue;
            node.m_x = leaf.transform * particle.end;
            if (particle.push.length2() < 1e-12f)
                continue;
            const btVector3 out = (leaf.transform.getBasis() * particle.push).normalized();
            // The speed into the surface goes; friction takes its share of
            // the speed along it.
            const btScalar inward = node.m_v.dot(out);
            if (inward >= 0.0f)
                continue;
            node.m_v -= out * inward;
            const btVector3 along = node.m_v - out * node.m_v.dot(out);
            const btScalar slide = along.length();
            const btScalar taken = -inward * friction;
            node.m_v -= slide <= taken ? along : along * (taken / slide);
        }
    }
}
