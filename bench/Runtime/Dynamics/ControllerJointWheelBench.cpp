// 60 fixed steps of 0.02 s of a chain of 50 links (1 x 0.1 x 0.1 m, 1 kg)
// hinged end to end about z from a world anchor, swinging down from level
// (HingeChain50). The scene is built anew outside the timing for every
// iteration. Variants:
//   baseline  the same bodies and 6-DoF hinge constraints in a bare Bullet
//             world set up as the kit sets up a scene, every body's
//             transform read after each step
//   engine    the links as game objects with a Rigidbody, a BoxCollider and
//             a HingeJoint, stepped by PhysicsManager::FixedUpdate with the
//             pose write-back
#include "PhysicsBenchLoops.h"
#include "PhysicsBenchStart.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <memory>
#include <vector>

namespace
{
const int kSteps = 60;
const float kStep = 0.02f;
const int kLinks = 50;

struct BulletChain : BulletJointWorld
{
    BulletChain()
    {
        shapes.emplace_back(new btBoxShape(btVector3(0.5f, 0.05f, 0.05f)));
        btCollisionShape& linkShape = *shapes.back();
        // The hinge frame: x along z, y along x.
        const btMatrix3x3 basis(0, 1, 0, 0, 0, 1, 1, 0, 0);
        for (int i = 0; i < kLinks; ++i)
        {
            btRigidBody& link = AddBody(linkShape, 1.0f, btVector3(0.5f + float(i), 5.0f, 0.0f));
            btRigidBody& previous = i == 0 ? btTypedConstraint::getFixedBody() : *bodies[i - 1];
            const btTransform inPrevious(basis, i == 0 ? btVector3(0, 5, 0) : btVector3(0.5f, 0, 0));
            const btTransform inOwn(basis, btVector3(-0.5f, 0, 0));
            btGeneric6DofSpring2Constraint* hinge =
                new btGeneric6DofSpring2Constraint(previous, link, inPrevious, inOwn);
            for (int axis = 0; axis < 6; ++axis)
            {
                hinge->setLimit(axis, 0.0f, 0.0f);
                hinge->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
            }
            hinge->setLimit(3, 1.0f, -1.0f);
            AddJoint(hinge);
        }
    }
};

void Baseline(benchmark::State& state)
{
    StartPhysicsForBench(kStep);
    TimeBulletSteps<BulletChain>(state, kSteps, kStep);
    state.SetItemsProcessed(state.iterations() * kSteps * kLinks);
}

struct EngineChain
{
    std::vector<Orrex::GameObject*> objects;

    EngineChain()
    {
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Rigidbody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i)
        {
            Orrex::GameObject& link = CreateGameObject("Link", kTransformOnly);
            link.GetTransformComponent()->SetPosition(Vector3f(0.5f + float(i), 5.0f, 0.0f));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(link, ClassID::Rigidbody, nullptr, nullptr));
            static_cast<BoxCollider*>(AddComponent(link, ClassID::BoxCollider, nullptr, nullptr))
                ->SetSize(Vector3f(1.0f, 0.1f, 0.1f));
            HingeJoint* hinge = static_cast<HingeJoint*>(AddComponent(link, ClassID::HingeJoint, nullptr, nullptr));
            hinge->SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
            hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
            hinge->SetConnectedBody(previous);
            previous = body;
            objects.push_back(&link);
        }
    }

    ~EngineChain()
    {
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        GetPhysicsManager().RecreateSceneIfEmpty();
    }
};

void Engine(benchmark::State& state)
{
    StartPhysicsForBench(kStep);
    TimeEngineSteps<EngineChain>(state, kSteps);
    state.SetItemsProcessed(state.iterations() * kSteps * kLinks);
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("HingeChain50/baseline", &Baseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("HingeChain50/engine", &Engine)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
