#pragma once
// A kit-test fixture: a fresh SDK with a recording output stream, one scene
// with gravity (0, -9.81, 0) stepped 0.02 s at a time, and box actors in one
// call.

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitTestValues.h"

#include <gtest/gtest.h>

class PhysicsKitSceneFixture : public testing::Test
{
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override
    {
        if (PhysicsSDK* other = GetPhysicsSDK())
            ReleasePhysicsSDK(*other);
        m_SDK = CreatePhysicsSDK(kPhysicsKitVersion, nullptr, &m_Output);
        ASSERT_NE(nullptr, m_SDK);
        PhysicsKitSceneDesc desc;
        desc.gravity = V(0, -9.81f, 0);
        m_Scene = m_SDK->createScene(desc);
        ASSERT_NE(nullptr, m_Scene);
        m_Scene->setTiming(kStep, 8, 0);
    }

    void TearDown() override
    {
        m_SDK->releaseScene(*m_Scene);
        ReleasePhysicsSDK(*m_SDK);
    }

    // A box body of `mass` (static for 0) with those half extents.
    PhysicsKitActor* Box(const PhysicsKitPose& pose, const PhysicsKitVec3& halfExtents, float mass)
    {
        PhysicsKitShapeDesc shape(kShapeBox);
        shape.dimensions = halfExtents;
        PhysicsKitBodyDesc body;
        body.mass = mass;
        PhysicsKitActorDesc actor;
        actor.shapes.push_back(&shape);
        actor.globalPose = pose;
        if (mass > 0.0f)
            actor.body = &body;
        return m_Scene->createActor(actor);
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Scene->simulate(kStep);
            m_Scene->fetchResults(true);
        }
    }

    RecordingOutput m_Output;
    PhysicsSDK* m_SDK = nullptr;
    PhysicsKitScene* m_Scene = nullptr;
};
