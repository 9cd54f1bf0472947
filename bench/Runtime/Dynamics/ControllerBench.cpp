// 50 character controllers (radius 0.3, height 2, step offset 0.3, slope
// 45 degrees) each making 300 moves of one 0.02 s frame at 1.5 m/s, fanned
// out from a 10 x 5 grid among 25 unit boxes and 10 steps 0.2 m high
// (Controllers50). The scene is built anew outside the timing for every
// iteration. Variants:
//   baseline  Bullet's btKinematicCharacterController on a ghost object
//             per controller, its walk direction set and the world stepped
//             once a frame
//   engine    game objects with a CharacterController, each Move'd once a
//             frame, then the fixed step and the controllers' write-back
#include "PhysicsBenchStart.h"

#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Walks a crowd of capsules over the same obstacle course with Bullet's character controller and
// with the engine's. Obstacles, Start and Velocity define the course and the walks for both sides,
// so the two scenes differ in the controllers and not in the layout. Each iteration builds its
// scene with the clock paused, makes kMoves rounds in which all controllers get a displacement and
// the world is stepped, and destroys the scene paused again. After each round a result of every
// controller is summed up, so the work cannot be optimised away.
const int kControllers = 50;
const int kMoves = 300;
const float kFrame = 0.02f;
const float kSpeed = 1.5f;
// The radius, height and step offset are read by the Bullet scene alone. The engine's controllers
// keep their component's own values, so a change here does not reach them.
const float kRadius = 0.3f;
const float kHeight = 2.0f;
const float kStepOffset = 0.3f;

// A box by centre and half extents, as Bullet takes it; the engine's collider wants full sizes.
struct Obstacle
{
    btVector3 center;
    btVector3 halfExtents;
};

// The ground (top at 0), the boxes and the steps.
std::vector<Obstacle> Obstacles()
{
    std::vector<Obstacle> obstacles;
    // 80 m square with its top at 0 - 0.5 + 0.5 = 0. A controller travels at most 300 x 0.03 = 9 m
    // from a start within 7 m of the middle, so none walks off the edge.
    obstacles.push_back({btVector3(0, -0.5f, 0), btVector3(40, 0.5f, 40)});
    // Five columns and five rows, 6 m apart: box 7 is in column 2 of row 1, at x = 0, z = -6. They
    // are 1 m high, too high to step onto.
    for (int i = 0; i < 25; ++i)
        obstacles.push_back({btVector3(-12.0f + 6.0f * float(i % 5), 0.5f, -12.0f + 6.0f * float(i / 5)),
                             btVector3(0.5f, 0.5f, 0.5f)});
    // Rows of four, four and two. The tops are at 0.1 + 0.1 = 0.2 m, below the step offset of 0.3,
    // so a controller can climb them.
    for (int i = 0; i < 10; ++i)
        obstacles.push_back({btVector3(-9.0f + 6.0f * float(i % 4), 0.1f, -9.0f + 8.0f * float(i / 4)),
                             btVector3(1, 0.1f, 1)});
    return obstacles;
}

btVector3 Start(int i)
{
    // Ten columns and five rows from (-7, -3) to (6.5, 3). The height is the capsule's centre:
    // half of 2 m plus 0.08 m clear of the ground. At 1.5 m apart, capsules of radius 0.3 start
    // with 0.9 m between them.
    return btVector3(-7.0f + 1.5f * float(i % 10), 1.08f, -3.0f + 1.5f * float(i / 10));
}

// Headings spread evenly over a full circle: controller 0 walks along +x, controller 25 along -x.
// The result is in metres per second, and callers multiply it by kFrame.
btVector3 Velocity(int i)
{
    const float angle = 6.2831853f * float(i) / float(kControllers);
    return btVector3(std::cos(angle) * kSpeed, 0, std::sin(angle) * kSpeed);
}

// Bullet does not own what is added to the world, so this struct does. The unique_ptrs keep the
// addresses fixed while the vectors grow.
struct BulletControllers
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet counts a capsule's height between the centres of its end spheres: 2 - 2 x 0.3 = 1.4.
    // All controllers share this one shape.
    btCapsuleShape capsule{kRadius, kHeight - 2.0f * kRadius};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;

    BulletControllers()
    {
        // Must be set before the ghosts are added. Without it their pair caches stay empty and the
        // controllers would not notice the obstacles they overlap.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        for (const Obstacle& obstacle : Obstacles())
        {
            shapes.emplace_back(new btBoxShape(obstacle.halfExtents));
            statics.emplace_back(new btCollisionObject());
            statics.back()->setCollisionShape(shapes.back().get());
            statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), obstacle.center));
            world.addCollisionObject(statics.back().get());
        }
        for (int i = 0; i < kControllers; ++i)
        {
            ghosts.emplace_back(new btPairCachingGhostObject());
            btPairCachingGhostObject& ghost = *ghosts.back();
            ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), Start(i)));
            ghost.setCollisionShape(&capsule);
            ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            // The mask lacks the character group, so the controllers pass through one another and
            // meet just the obstacles.
            world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            controllers.emplace_back(new btKinematicCharacterController(&ghost, &capsule, kStepOffset));
            btKinematicCharacterController& controller = *controllers.back();
            // Besides the strength, this sets the controller's up direction opposite to the
            // vector, here +y.
            controller.setGravity(btVector3(0.0f, -9.81f, 0.0f));
            controller.setMaxSlope(btRadians(45.0f));
            // As an action the controller is moved from within stepSimulation.
            world.addAction(&controller);
        }
    }

    ~BulletControllers()
    {
        // The members added to the world are destroyed before the world itself, so they are taken
        // out here, the actions ahead of the ghosts they move.
        for (auto& controller : controllers)
            world.removeAction(controller.get());
        for (auto& ghost : ghosts)
            world.removeCollisionObject(ghost.get());
        for (auto& object : statics)
            world.removeCollisionObject(object.get());
    }
};

void Baseline(benchmark::State& state)
{
    StartPhysicsForBench(kFrame);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<BulletControllers> scene(new BulletControllers());
        state.ResumeTiming();
        for (int move = 0; move < kMoves; ++move)
        {
            // setWalkDirection takes the displacement per step and not a speed: 1.5 x 0.02 = 0.03
            // m. It is set anew each round to match the engine's Move per frame.
            for (int i = 0; i < kControllers; ++i)
                scene->controllers[size_t(i)]->setWalkDirection(Velocity(i) * kFrame);
            // 0 substeps makes this exactly one step of kFrame.
            scene->world.stepSimulation(kFrame, 0);
            btScalar sum = 0;
            for (const auto& ghost : scene->ghosts)
                sum += ghost->getWorldTransform().getOrigin().x();
            benchmark::DoNotOptimize(sum);
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMoves * kControllers);
}

// The same course as game objects. The controllers list borrows from the objects list, whose game
// objects carry the components.
struct EngineControllers
{
    std::vector<Orrex::GameObject*> objects;
    std::vector<CharacterController*> controllers;

    EngineControllers()
    {
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        for (const Obstacle& obstacle : Obstacles())
        {
            Orrex::GameObject& box = CreateGameObject("Obstacle", kTransformOnly);
            const btVector3& c = obstacle.center;
            box.GetTransformComponent()->SetPosition(Vector3f(c.x(), c.y(), c.z()));
            // BoxCollider takes the full edge lengths, so the half extents are doubled.
            const btVector3 size = obstacle.halfExtents * 2.0f;
            static_cast<BoxCollider*>(AddComponent(box, ClassID::BoxCollider, nullptr, nullptr))
                ->SetSize(Vector3f(size.x(), size.y(), size.z()));
            objects.push_back(&box);
        }
        for (int i = 0; i < kControllers; ++i)
        {
            Orrex::GameObject& walker = CreateGameObject("Walker", kTransformOnly);
            const btVector3 start = Start(i);
            walker.GetTransformComponent()->SetPosition(Vector3f(start.x(), start.y(), start.z()));
            controllers.push_back(static_cast<CharacterController*>(
                AddComponent(walker, ClassID::CharacterController, nullptr, nullptr)));
            objects.push_back(&walker);
        }
    }

    ~EngineControllers()
    {
        // Destroys obstacles and walkers alike, and their components with them; the pointers in
        // controllers are dead from here on.
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        // Has to follow the loop, when this scene's objects are gone.
        GetPhysicsManager().RecreateSceneIfEmpty();
    }
};

void Engine(benchmark::State& state)
{
    StartPhysicsForBench(kFrame);
    PhysicsManager& manager = GetPhysicsManager();
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<EngineControllers> scene(new EngineControllers());
        state.ResumeTiming();
        for (int move = 0; move < kMoves; ++move)
        {
            for (int i = 0; i < kControllers; ++i)
            {
                // A displacement, like the one given to Bullet. The downward part is the speed
                // gained in one frame times the frame, 9.81 x 0.02 x 0.02 = 0.0039 m. It is the
                // same in each move and does not build up as in a real fall.
                const btVector3 v = Velocity(i) * kFrame;
                scene->controllers[size_t(i)]->Move(Vector3f(v.x(), -9.81f * kFrame * kFrame, v.z()));
            }
            // Order matters: the moves come first, then the fixed step, then the write-back, and
            // the velocities are read last.
            manager.FixedUpdate();
            manager.UpdateCharacterControllers();
            float sum = 0;
            for (CharacterController* controller : scene->controllers)
                sum += controller->GetVelocity().x;
            benchmark::DoNotOptimize(sum);
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    // One item is one move of one controller: 300 x 50 = 15,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kMoves * kControllers);
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Controllers50/baseline", &Baseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Controllers50/engine", &Engine)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
