#pragma once
// The timed loops of the physics benchmarks (a scene built anew outside the
// timing for every iteration, then stepped) and the bare Bullet world of
// the joint baselines.

#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Dynamics/PhysicsManager.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

// A Bullet world set up as the kit sets up a scene, owning its shapes,
// bodies and constraints.
struct BulletJointWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    BulletJointWorld()
    {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 6;
        info.m_linearSlop = GetPhysicsSDK()->getParameter(kParamMinPenetration);
    }

    ~BulletJointWorld()
    {
        for (auto& joint : joints)
            world.removeConstraint(joint.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }

    // A body of the shape (static for mass 0), unturned at the position.
    btRigidBody& AddBody(btCollisionShape& shape, float mass, const btVector3& position)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape.calculateLocalInertia(mass, inertia);
        states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), position)));
        bodies.emplace_back(
            new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), &shape, inertia)));
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }

    void AddJoint(btTypedConstraint* joint)
    {
        joints.emplace_back(joint);
        world.addConstraint(joint, true);
    }
};

// make() returns a new scene, a unique pointer to something with `world`
// and `bodies` (unique pointers to bodies with motion states); each step
// reads every body's transform, as the engine's pose write-back does.
template<class Make>
void TimeBulletSteps(benchmark::State& state, int steps, float step, Make make)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = make();
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
        {
            scene->world.stepSimulation(step, 0);
            btScalar sum = 0;
            for (const auto& body : scene->bodies)
            {
                btTransform transform;
                body->getMotionState()->getWorldTransform(transform);
                sum += transform.getOrigin().y() + transform.getRotation().w();
            }
            benchmark::DoNotOptimize(sum);
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

template<class BulletScene>
void TimeBulletSteps(benchmark::State& state, int steps, float step)
{
    TimeBulletSteps(state, steps, step, [] { return std::unique_ptr<BulletScene>(new BulletScene()); });
}

// EngineScene makes its game objects and destroys them again.
template<class EngineScene>
void TimeEngineSteps(benchmark::State& state, int steps)
{
    PhysicsManager& manager = GetPhysicsManager();
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<EngineScene> scene(new EngineScene());
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            manager.FixedUpdate();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
