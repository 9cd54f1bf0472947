// 60 fixed steps of 0.02 s of 20 cars (2 x 0.5 x 1 m boxes of 100 kg, 3 m
// apart in z) on four wheels each (radius 0.3, travel 0.2, spring 8000,
// damper 800) driving along x on a flat ground box with 20 N m on every
// wheel (Cars20).
// The scene is built anew outside the timing for every iteration. Variants:
//   baseline  Bullet's btRaycastVehicle on the same chassis in a bare Bullet
//             world, every chassis transform read after each step
//   engine    each car a game object with a Rigidbody, a BoxCollider and
//             four WheelColliders, stepped by PhysicsManager::FixedUpdate
//             with the pose write-back
#include "PhysicsBenchStart.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace
{
// Baseline and Engine each hand TimeFreshScenes a scene type, whose constructor builds the cars
// and whose destructor takes them down, and a lambda that advances the scene by one step.
// BulletCars and EngineCars draw on the same constants and wheel table, so a change to these
// reaches both sides; masses, box sizes and spring values are written out in each and must be
// changed together. Both count one car advanced by one step as an item, 1,200 per iteration.
const int kSteps = 60;
const float kStep = 0.02f;
const int kCars = 20;
const float kRadius = 0.3f;
const float kTravel = 0.2f;
const float kTorque = 20.0f;
// Each row is the x and z offset of a wheel from the chassis centre; the rows with positive x are
// the front wheels.
const float kWheels[4][2] = {{0.8f, 0.5f}, {-0.8f, 0.5f}, {0.8f, -0.5f}, {-0.8f, -0.5f}};

float CarZ(int car)
{
    // Cars 0 to 19 stand at z = -30 to 27, well inside the ground's 100 m either way. They drive
    // along x, so their lanes do not cross.
    return 3.0f * float(car - kCars / 2);
}

// Member order matters here. The world keeps pointers to the four objects declared before it, so
// they must be built first and destroyed last. Likewise the vehicles point to bodies and the
// bodies to motion states, so these vectors are declared in the order states, bodies, vehicles and
// destroyed in reverse.
struct BulletCars
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(100.0f, 0.5f, 100.0f)};
    btBoxShape chassisShape{btVector3(1.0f, 0.25f, 0.5f)};
    // Half a metre down with a half height of 0.5, so the top of the ground is at y = 0.
    btDefaultMotionState groundState{btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0))};
    // Mass 0 makes the body static in Bullet.
    btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0.0f, &groundState, &groundShape)};
    btDefaultVehicleRaycaster raycaster{&world};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;

    BulletCars()
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world.addRigidBody(&ground);
        btVector3 inertia;
        chassisShape.calculateLocalInertia(100.0f, inertia);
        btRaycastVehicle::btVehicleTuning tuning;
        // Bullet multiplies the suspension force by the chassis mass, so the spring and damper are
        // divided by the 100 kg here: 8000 becomes 80 and 800 becomes 8.
        tuning.m_suspensionStiffness = 8000.0f / 100.0f;
        tuning.m_suspensionDamping = 800.0f / 100.0f;
        tuning.m_suspensionCompression = 800.0f / 100.0f;
        // Bullet takes this one in centimetres: 0.2 m is 20.
        tuning.m_maxSuspensionTravelCm = kTravel * 100.0f;
        for (int car = 0; car < kCars; ++car)
        {
            // Starts with the wheels on the ground: the mounts sit at 0.62 - 0.25 = 0.37 m, and
            // rest length plus radius reaches 0.5 m, so each spring begins compressed by 0.13 m.
            const btTransform pose(btQuaternion::getIdentity(), btVector3(0.0f, 0.62f, CarZ(car)));
            states.emplace_back(new btDefaultMotionState(pose));
            bodies.emplace_back(new btRigidBody(
                btRigidBody::btRigidBodyConstructionInfo(100.0f, states.back().get(), &chassisShape, inertia)));
            // Keeps a chassis that has come to rest from falling asleep and dropping out of the
            // measured work.
            bodies.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(bodies.back().get());
            vehicles.emplace_back(new btRaycastVehicle(tuning, bodies.back().get(), &raycaster));
            btRaycastVehicle& vehicle = *vehicles.back();
            // Right, up and forward axis indices: z, y and x, which matches the axle along z given
            // to addWheel.
            vehicle.setCoordinateSystem(2, 1, 0);
            for (const auto& w : kWheels)
                vehicle.addWheel(btVector3(w[0], -0.25f, w[1]), btVector3(0, -1, 0), btVector3(0, 0, 1), kTravel,
                                 kRadius, tuning, w[0] > 0.0f);
            // Bullet wants a force at the tread, not a torque: 20 N m over 0.3 m is about 66.7 N.
            // It is set once and stays in effect for every step.
            for (int wheel = 0; wheel < 4; ++wheel)
                vehicle.applyEngineForce(kTorque / kRadius, wheel);
            // As an action, the vehicle is updated by the world within each simulation step.
            world.addAction(&vehicle);
        }
    }

    ~BulletCars()
    {
        // The vectors are destroyed before the world, which would otherwise be left with pointers
        // to freed vehicles and bodies.
        for (auto& vehicle : vehicles)
            world.removeAction(vehicle.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeRigidBody(&ground);
    }
};

void Baseline(benchmark::State& state)
{
    StartPhysicsForBench(kStep);
    TimeFreshScenes<BulletCars>(state, kSteps, [](BulletCars& cars) {
        // Zero substeps makes Bullet take a single step of exactly kStep. The default would
        // advance in fixed slices of 1/60 s instead.
        cars.world.stepSimulation(kStep, 0);
        btScalar sum = 0;
        for (const auto& body : cars.bodies)
        {
            btTransform transform;
            body->getMotionState()->getWorldTransform(transform);
            // The sum only keeps the transform reads from being optimised away.
            sum += transform.getOrigin().x() + transform.getRotation().w();
        }
        benchmark::DoNotOptimize(sum);
    });
    state.SetItemsProcessed(state.iterations() * kSteps * kCars);
}

struct EngineCars
{
    std::vector<Orrex::GameObject*> objects;

    EngineCars()
    {
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Orrex::GameObject& ground = CreateGameObject("Ground", kTransformOnly);
        ground.GetTransformComponent()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        static_cast<BoxCollider*>(AddComponent(ground, ClassID::BoxCollider, nullptr, nullptr))
            ->SetSize(Vector3f(200.0f, 1.0f, 200.0f));
        objects.push_back(&ground);
        for (int car = 0; car < kCars; ++car)
        {
            Orrex::GameObject& body = CreateGameObject("Car", kTransformOnly);
            body.GetTransformComponent()->SetPosition(Vector3f(0.0f, 0.62f, CarZ(car)));
            static_cast<Rigidbody*>(AddComponent(body, ClassID::Rigidbody, nullptr, nullptr))->SetMass(100.0f);
            // BoxCollider takes full sizes where btBoxShape takes half extents, so 2 x 0.5 x 1
            // here is the same box as 1 x 0.25 x 0.5 there.
            static_cast<BoxCollider*>(AddComponent(body, ClassID::BoxCollider, nullptr, nullptr))
                ->SetSize(Vector3f(2.0f, 0.5f, 1.0f));
            for (const auto& w : kWheels)
            {
                // A child turned a quarter about y: the wheel rolls along the car's x.
                Orrex::GameObject& child = CreateGameObject("Wheel", kTransformOnly);
                Transform& transform = *child.GetTransformComponent();
                // Parented first, so that the local pose set next is relative to the car.
                transform.SetParent(body.GetTransformComponent());
                transform.SetLocalPosition(Vector3f(w[0], -0.25f, w[1]));
                transform.SetLocalRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
                WheelCollider* wheel =
                    static_cast<WheelCollider*>(AddComponent(child, ClassID::WheelCollider, nullptr, nullptr));
                wheel->SetRadius(kRadius);
                wheel->SetSuspensionDistance(kTravel);
                JointSpring spring;
                // Given undivided, unlike the Bullet tuning, which is scaled by the mass.
                spring.spring = 8000.0f;
                spring.damper = 800.0f;
                spring.targetPosition = 0.5f;
                wheel->SetSuspensionSpring(spring);
                wheel->SetMotorTorque(kTorque);
            }
            // Only the roots are listed, the ground and 20 cars; the wheels hang below their car,
            // and the destructor relies on that.
            objects.push_back(&body);
        }
    }

    ~EngineCars()
    {
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        // Has to follow the loop, since the scene is not empty while the ground or a car still
        // exists.
        GetPhysicsManager().RecreateSceneIfEmpty();
    }
};

void Engine(benchmark::State& state)
{
    StartPhysicsForBench(kStep);
    PhysicsManager& manager = GetPhysicsManager();
    // Set before any scene is built, to the same value as in the Bullet world.
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    TimeFreshScenes<EngineCars>(state, kSteps, [&](EngineCars&) { manager.FixedUpdate(); });
    state.SetItemsProcessed(state.iterations() * kSteps * kCars);
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Cars20/baseline", &Baseline)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cars20/engine", &Engine)->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
