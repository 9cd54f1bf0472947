// 60 fixed steps of 0.02 s of unit boxes falling onto static ground: 10 x 10
// boxes 1.5 apart per layer, 1 layer (Boxes100) or 10 (Boxes1000). The scene
// is built anew outside the timing for every iteration. Variants:
//   baseline        a raw Bullet world set up as the kit sets up a scene (6
//                   solver iterations, the kit's slop, bounce and sleep
//                   thresholds), every body's transform read after each step
//   engine          the same boxes as game objects with a Rigidbody and a
//                   BoxCollider, stepped by PhysicsManager::FixedUpdate with
//                   the pose write-back
//   engine_reports  the same with every box reporting contacts while
//                   touching (as with an OnCollisionStay handler), the
//                   reports queued and dispatched
#include "PhysicsBenchLoops.h"
#include "PhysicsBenchStart.h"

#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Measures 60 physics steps of falling boxes in plain Bullet and in the engine. BoxPosition gives
// both sides the same layout, from which BulletScene and EngineScene build their boxes.
// StartPhysics has to run before either is made, as BulletScene reads its slop and thresholds from
// the physics SDK and EngineScene needs the running engine. Each iteration makes a scene with the
// timer paused, steps it with the timer running and releases it paused again.
const int kSteps = 60;
const float kStep = 0.02f;
const float kSpacing = 1.5f;

Vector3f BoxPosition(int index)
{
    // Index 123 is layer 1, row 2, column 3, at (4.5, 2.5, 3). Unit boxes start with gaps of 0.5
    // between them and above the ground. Layer 9 starts at 14.5 and has 5 to fall to its stacked
    // height of 9.5, about 1.01 s in free fall, which fits into the 1.2 s run.
    const int layer = index / 100;
    const int row = (index / 10) % 10;
    const int column = index % 10;
    return Vector3f(float(column) * kSpacing, 1.0f + float(layer) * kSpacing, float(row) * kSpacing);
}

// Members are destroyed in reverse order: bodies before the motion states and shapes they point
// to, the world before the solver, broadphase and dispatcher it uses. New members have to keep to
// this.
struct BulletScene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(50.0f, 0.5f, 50.0f)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btCollisionObject ground;

    explicit BulletScene(int boxes)
    {
        const PhysicsSDK& sdk = *GetPhysicsSDK();
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 6;
        info.m_linearSlop = sdk.getParameter(kParamMinPenetration);
        // Negated because Bullet compares against a positive speed: a stored -2 would become 2.
        info.m_restitutionVelocityThreshold = -sdk.getParameter(kParamBounceThreshold);
        // A plain collision object is static by default in Bullet. Its top face is at y = 0, and
        // as it is not in bodies, the transform read after each step covers the boxes only.
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        world.addCollisionObject(&ground);
        btVector3 inertia;
        // The boxes share one shape and mass, so the inertia is worked out once: 1/12 * (1 + 1),
        // about 0.167 on each axis.
        boxShape.calculateLocalInertia(1.0f, inertia);
        // The SDK holds these thresholds squared, while Bullet's construction info takes plain
        // speeds.
        const float sleepLinear = std::sqrt(sdk.getParameter(kParamSleepLinearVelocitySq));
        const float sleepAngular = std::sqrt(sdk.getParameter(kParamSleepAngularVelocitySq));
        for (int i = 0; i < boxes; ++i)
        {
            const Vector3f p = BoxPosition(i);
            states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            btRigidBody::btRigidBodyConstructionInfo construction(1.0f, states.back().get(), &boxShape, inertia);
            construction.m_linearSleepingThreshold = sleepLinear;
            construction.m_angularSleepingThreshold = sleepAngular;
            bodies.emplace_back(new btRigidBody(construction));
            world.addRigidBody(bodies.back().get());
        }
    }

    ~BulletScene()
    {
        // The bodies and the ground are destroyed before the world, so they are taken out first;
        // otherwise the world would hold pointers to dead objects.
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeCollisionObject(&ground);
    }
};

void StartPhysics();

void Baseline(benchmark::State& state)
{
    // The kit's parameters as the engine sets them.
    StartPhysics();
    const int boxes = int(state.range(0));
    TimeBulletSteps(state, kSteps, kStep, [boxes] { return std::unique_ptr<BulletScene>(new BulletScene(boxes)); });
    state.SetItemsProcessed(state.iterations() * kSteps * boxes);
}

void StartPhysics()
{
    // The start sits in a static local's initialiser, so only the first call in the process has an
    // effect, including its fixed step.
    StartPhysicsForBench(kStep);
}

struct EngineScene
{
    std::vector<Orrex::GameObject*> objects;

    EngineScene(int boxes, bool reports)
    {
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Orrex::GameObject& ground = CreateGameObject("Ground", kTransformOnly);
        ground.GetTransformComponent()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        // Without a Rigidbody the ground stays put. SetSize gets full edge lengths, which match
        // the baseline's half extents of 50, 0.5 and 50.
        static_cast<BoxCollider*>(AddComponent(ground, ClassID::BoxCollider, nullptr, nullptr))
            ->SetSize(Vector3f(100.0f, 1.0f, 100.0f));
        objects.push_back(&ground);
        for (int i = 0; i < boxes; ++i)
        {
            Orrex::GameObject& box = CreateGameObject("Box", kTransformOnly);
            box.GetTransformComponent()->SetPosition(BoxPosition(i));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(box, ClassID::Rigidbody, nullptr, nullptr));
            AddComponent(box, ClassID::BoxCollider, nullptr, nullptr);
            if (reports)
                body->SupportedMessagesDidChange(Orrex::kWantsCollisionStay);
            objects.push_back(&box);
        }
    }

    ~EngineScene()
    {
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        GetPhysicsManager().RecreateSceneIfEmpty();
    }
};

// Has its own loop because TimeEngineSteps default-constructs its scene, while this one needs the
// box count and the report flag.
template<bool kReports>
void Engine(benchmark::State& state)
{
    StartPhysics();
    const int boxes = int(state.range(0));
    PhysicsManager& manager = GetPhysicsManager();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<EngineScene> scene(new EngineScene(boxes, kReports));
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            manager.FixedUpdate();
        state.PauseTiming();
        // Released by hand while paused; left to the end of the loop body, the teardown would come
        // after ResumeTiming and be timed.
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps * boxes);
}

const bool g_Registered = [] {
    // Two box counts with three variants make six benchmarks; the Arg value is what state.range(0)
    // returns.
    for (const auto& scenario : {std::make_pair("Boxes100", 100), std::make_pair("Boxes1000", 1000)})
    {
        const std::string name = scenario.first;
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), &Baseline)
            ->Arg(scenario.second)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/engine").c_str(), &Engine<false>)
            ->Arg(scenario.second)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/engine_reports").c_str(), &Engine<true>)
            ->Arg(scenario.second)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
