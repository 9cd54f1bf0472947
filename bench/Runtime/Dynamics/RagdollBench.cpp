// 100 fixed steps of 0.02 s of 10 ragdolls (10 boxes of 1 kg, 9 ball and
// socket joints each: twist [-20, 70] degrees, swings 40 and 20 degrees)
// dropped side by side onto a static ground box (Ragdolls10). The scene is
// built anew outside the timing for every iteration. Variants:
//   baseline  the same bodies and cone-twist constraints, twist range moved
//             by the same frame offset, in a bare Bullet world set up as the
//             kit sets up a scene, every body's transform read after each
//             step
//   engine    the parts as game objects with a Rigidbody, a BoxCollider and
//             (but the torso) a CharacterJoint to their parent, stepped by
//             PhysicsManager::FixedUpdate with the pose write-back
#include "PhysicsBenchLoops.h"
#include "PhysicsBenchStart.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
// Times falling ragdolls in plain Bullet and in the engine, both built from the one table kParts.
// BulletRagdolls and EngineRagdolls walk the table in order and keep the current ragdoll's bodies
// in a local list, through which a part finds its parent. The shared loops make, step and release
// a scene for each iteration. StartPhysicsForBench has to come first, since the Bullet world reads
// a kit parameter when it is made and the engine loop needs the physics manager.
const int kSteps = 100;
const float kStep = 0.02f;
const int kRagdolls = 10;
const float kDegree = 3.14159265f / 180.0f;
const float kLowTwist = -20.0f, kHighTwist = 70.0f, kSwing1 = 40.0f, kSwing2 = 20.0f;

struct Part
{
    Vector3f position;
    Vector3f halfExtents;
    // Index into kParts, or -1 for the root, which gets no joint.
    int parent;
    Vector3f joint; // where it hangs from its parent (world, ragdoll at the origin)
    Vector3f axis;  // along the bone
};

// A parent has to stand before its children, because parts[part.parent] is read while that list is
// still being filled. Part 3 at x = -0.7 with half length 0.15 has its inner end at -0.55, which
// is its joint point and the outer end of part 2. The lowest undersides are at y = 1.1, so free
// fall to the ground takes about 0.47 s of the 2 s run.
const Part kParts[] = {
    {Vector3f(0, 2.2f, 0), Vector3f(0.2f, 0.3f, 0.1f), -1, Vector3f(), Vector3f()},
    {Vector3f(0, 2.65f, 0), Vector3f(0.1f, 0.1f, 0.1f), 0, Vector3f(0, 2.5f, 0), Vector3f(0, 1, 0)},
    {Vector3f(-0.4f, 2.4f, 0), Vector3f(0.15f, 0.05f, 0.05f), 0, Vector3f(-0.25f, 2.4f, 0), Vector3f(-1, 0, 0)},
    {Vector3f(-0.7f, 2.4f, 0), Vector3f(0.15f, 0.05f, 0.05f), 2, Vector3f(-0.55f, 2.4f, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0.4f, 2.4f, 0), Vector3f(0.15f, 0.05f, 0.05f), 0, Vector3f(0.25f, 2.4f, 0), Vector3f(1, 0, 0)},
    {Vector3f(0.7f, 2.4f, 0), Vector3f(0.15f, 0.05f, 0.05f), 4, Vector3f(0.55f, 2.4f, 0), Vector3f(1, 0, 0)},
    {Vector3f(-0.1f, 1.7f, 0), Vector3f(0.06f, 0.2f, 0.06f), 0, Vector3f(-0.1f, 1.9f, 0), Vector3f(0, -1, 0)},
    {Vector3f(-0.1f, 1.3f, 0), Vector3f(0.06f, 0.2f, 0.06f), 6, Vector3f(-0.1f, 1.5f, 0), Vector3f(0, -1, 0)},
    {Vector3f(0.1f, 1.7f, 0), Vector3f(0.06f, 0.2f, 0.06f), 0, Vector3f(0.1f, 1.9f, 0), Vector3f(0, -1, 0)},
    {Vector3f(0.1f, 1.3f, 0), Vector3f(0.06f, 0.2f, 0.06f), 8, Vector3f(0.1f, 1.5f, 0), Vector3f(0, -1, 0)},
};
const int kPartCount = sizeof(kParts) / sizeof(kParts[0]);
// Has to be at right angles to the axis of each jointed part: the baseline takes their cross
// product as the third axis of its frame, which would vanish if they were parallel.
const Vector3f kSwingAxis(0, 0, 1);

Vector3f RagdollOffset(int ragdoll)
{
    // A ragdoll reaches 0.85 to each side, so at 2.5 apart neighbours start with a gap of 0.8.
    return Vector3f(2.5f * float(ragdoll), 0, 0);
}

btVector3 Bt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

struct BulletRagdolls : BulletJointWorld
{
    BulletRagdolls()
    {
        shapes.emplace_back(new btBoxShape(btVector3(50, 0.5f, 50)));
        // The ground takes index 0 of bodies, so parent indices fit the local list parts and not
        // bodies. Its transform is read after each step along with the others.
        AddBody(*shapes.back(), 0.0f, btVector3(0, -0.5f, 0));
        // Bullet's twist limit is symmetric, so [-20, 70] becomes 45 degrees to each side of the
        // middle, 25. The child's own frame is turned by -25 degrees about the twist axis to make
        // up for it.
        const float middle = 0.5f * (kLowTwist + kHighTwist) * kDegree;
        for (int r = 0; r < kRagdolls; ++r)
        {
            std::vector<btRigidBody*> parts;
            for (const Part& part : kParts)
            {
                shapes.emplace_back(new btBoxShape(Bt(part.halfExtents)));
                parts.push_back(&AddBody(*shapes.back(), 1.0f, Bt(part.position + RagdollOffset(r))));
                if (part.parent < 0)
                    continue;
                const btVector3 axis = Bt(part.axis);
                const btVector3 swing = Bt(kSwingAxis);
                const btVector3 third = axis.cross(swing);
                // btMatrix3x3 takes its values row by row, so the three axes form the columns: the
                // frame's x, Bullet's twist axis, lies along the bone and its y along the swing
                // axis.
                const btMatrix3x3 basis(axis.x(), swing.x(), third.x(), axis.y(), swing.y(), third.y(), axis.z(),
                                        swing.z(), third.z());
                const Part& parent = kParts[part.parent];
                // The bodies start unturned and the ragdoll's offset cancels out in the
                // difference, so the table's unshifted values give local points.
                const btTransform inParent(basis, Bt(part.joint - parent.position));
                const btTransform inOwn =
                    btTransform(basis, Bt(part.joint - part.position)) * btTransform(btQuaternion(btVector3(1, 0, 0), -middle));
                btConeTwistConstraint* joint =
                    new btConeTwistConstraint(*parts[part.parent], *parts.back(), inParent, inOwn);
                // Bullet's first span is the swing about the frame's z, the second about its y,
                // the swing axis, so kSwing2 goes before kSwing1.
                joint->setLimit(kSwing2 * kDegree, kSwing1 * kDegree, 0.5f * (kHighTwist - kLowTwist) * kDegree, 1.0f,
                                0.8f, 1.0f);
                // Hands over ownership, and also turns off collisions between the two linked
                // bodies.
                AddJoint(joint);
            }
        }
    }
};

void Baseline(benchmark::State& state)
{
    StartPhysicsForBench(kStep);
    TimeBulletSteps<BulletRagdolls>(state, kSteps, kStep);
    // One item is one part for one step, 100 * 10 * 10 = 10,000 for each iteration; the ground is
    // not counted.
    state.SetItemsProcessed(state.iterations() * kSteps * kRagdolls * kPartCount);
}

SoftJointLimit Limit(float degrees)
{
    SoftJointLimit limit;
    limit.limit = degrees;
    return limit;
}

struct EngineRagdolls
{
    std::vector<Orrex::GameObject*> objects;

    EngineRagdolls()
    {
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Orrex::GameObject& ground = CreateGameObject("Ground", kTransformOnly);
        ground.GetTransformComponent()->SetPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider*>(AddComponent(ground, ClassID::BoxCollider, nullptr, nullptr))
            ->SetSize(Vector3f(100, 1, 100));
        objects.push_back(&ground);
        for (int r = 0; r < kRagdolls; ++r)
        {
            std::vector<Rigidbody*> parts;
            for (const Part& part : kParts)
            {
                Orrex::GameObject& object = CreateGameObject("Part", kTransformOnly);
                object.GetTransformComponent()->SetPosition(part.position + RagdollOffset(r));
                parts.push_back(static_cast<Rigidbody*>(AddComponent(object, ClassID::Rigidbody, nullptr, nullptr)));
                static_cast<BoxCollider*>(AddComponent(object, ClassID::BoxCollider, nullptr, nullptr))
                    ->SetSize(part.halfExtents * 2.0f);
                // Listed before the root check below, so that the destructor also destroys the
                // root.
                objects.push_back(&object);
                if (part.parent < 0)
                    continue;
                CharacterJoint* joint =
                    static_cast<CharacterJoint*>(AddComponent(object, ClassID::CharacterJoint, nullptr, nullptr));
                // The part is neither turned nor scaled, so the difference of world points serves
                // as the local anchor.
                joint->SetAnchor(part.joint - part.position);
                joint->SetAxis(part.axis);
                joint->SetSwingAxis(kSwingAxis);
                joint->SetLowTwistLimit(Limit(kLowTwist));
                joint->SetHighTwistLimit(Limit(kHighTwist));
                joint->SetSwing1Limit(Limit(kSwing1));
                joint->SetSwing2Limit(Limit(kSwing2));
                joint->SetConnectedBody(parts[part.parent]);
            }
        }
    }

    ~EngineRagdolls()
    {
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        // Comes after the loop, when none of these objects is left in the scene.
        GetPhysicsManager().RecreateSceneIfEmpty();
    }
};

void Engine(benchmark::State& state)
{
    StartPhysicsForBench(kStep);
    TimeEngineSteps<EngineRagdolls>(state, kSteps);
    state.SetItemsProcessed(state.iterations() * kSteps * kRagdolls * kPartCount);
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Ragdolls10/baseline", &Baseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Ragdolls10/engine", &Engine)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
