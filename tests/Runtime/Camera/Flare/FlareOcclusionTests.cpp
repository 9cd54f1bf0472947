// Flares hidden by colliders through the physics manager's ray test, which
// the manager answers as a game manager; the camera at (0, 0, -10) looks
// along +z with a FlareLayer, frames last 1/30 s in play mode.
#include "PhysicsTestContext.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Camera/Flare/LensFlare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"

using namespace GameObjectTestContext;

namespace
{
// Adds a render manager and a flare camera to the physics fixture, so that the flare manager's
// fade step has a current camera to work for and colliders to test against. Each test places lamps
// and walls on the camera's z axis, runs frames and reads the lamp's fade, where 1 is fully shown
// and 0 is hidden.
class FlareOcclusionTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_RenderManager = Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault);
        // The manager must be in the table before GetRenderManager() is used below.
        SetManagerInTable(kRenderManagerIndex, m_RenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
        Orrex::GameObject& cameraObject = NewObject("camera", Vector3f(0, 0, -10));
        m_Camera = &AddTo<Camera>(cameraObject);
        Add(cameraObject, ClassID::FlareLayer);
        GetRenderManager().SetCurrentCamera(m_Camera);
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        SetIsPlaying(false);
        // Drops the camera while the render manager is still in the table, before the world is
        // torn down.
        GetRenderManager().SetCurrentCamera(nullptr);
        PhysicsTest::TearDown();
        Object::DestroyLocked(m_RenderManager);
        SetManagerInTable(kRenderManagerIndex, nullptr);
    }
    // A frame of 1/30 s, then the fade step.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The capture rate fixes the step at 1/30 s whatever the real time, which makes the
            // frame counts in the tests exact. No physics step is called here.
            GetTimeManager().SetCaptureFramerate(30);
            GetTimeManager().Update();
            GetFlareManager().Update();
        }
    }
    // Needs a camera with a FlareLayer and a registered flare: the list is dereferenced unchecked,
    // and at() throws for a handle of -1.
    float FadeOf(const LensFlare& flare) const { return GetFlareManager().GetFades(*m_Camera)->at(flare.GetHandle()); }
    LensFlare& NewLamp(const Vector3f& position)
    {
        return AddTo<LensFlare>(NewObject("lamp", position));
    }
    BoxCollider& NewWall(const Vector3f& position, int layer = 0)
    {
        Orrex::GameObject& wall = NewObject("wall", position);
        wall.SetLayer(layer);
        BoxCollider& box = AddTo<BoxCollider>(wall);
        // With the box centred on its object, a wall at z = 0 has its near face at z = -0.5, 9.5
        // units from the camera.
        box.SetSize(Vector3f(4, 4, 1));
        return box;
    }
    Object* m_RenderManager = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(FlareOcclusionTest, ThePhysicsManagerAnswersTheGameManagerRayTest)
{
    NewWall(Vector3f(0, 0, 0));
    GameManager& manager = *m_Manager;
    EXPECT_TRUE(manager.RaycastTest(Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), 20.0f, 0xFFFFFFFFu));
    // A ray of 5 units ends at z = -5, short of the wall.
    EXPECT_FALSE(manager.RaycastTest(Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), 5.0f, 0xFFFFFFFFu));
    // ~1u clears bit 0, the wall's layer, so the hit is filtered out.
    EXPECT_FALSE(manager.RaycastTest(Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), 20.0f, ~1u));
    EXPECT_FALSE(manager.RaycastTest(Ray(Vector3f(0, 0, -10), Vector3f(0, 1, 0)), 20.0f, 0xFFFFFFFFu));
}

TEST_F(FlareOcclusionTest, ABoxBetweenCameraAndLampHidesItInTwentyFrames)
{
    LensFlare& lamp = NewLamp(Vector3f(0, 0, 5));
    Frames(10);
    ASSERT_EQ(1.0f, FadeOf(lamp));
    BoxCollider& wall = NewWall(Vector3f(0, 0, 0));
    Frames(19);
    EXPECT_GT(FadeOf(lamp), 0.0f);
    Frames(1);
    EXPECT_EQ(0.0f, FadeOf(lamp));
    // Behind the lamp the box hides nothing.
    TransformOf(*wall.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 8));
    // The near face is now at z = 7.5, 17.5 units from the camera, while the lamp is only 15 away.
    Frames(10);
    EXPECT_EQ(1.0f, FadeOf(lamp));
}

TEST_F(FlareOcclusionTest, ABoxOnAnIgnoredLayerHidesNothing)
{
    LensFlare& lamp = NewLamp(Vector3f(0, 0, 5));
    // Layer 2 is bit 4, which is part of the lens flare's default ignore mask of 6; clearing the
    // mask below makes the same wall count.
    NewWall(Vector3f(0, 0, 0), 2);
    Frames(10);
    EXPECT_EQ(1.0f, FadeOf(lamp));
    lamp.SetIgnoreLayers(0);
    Frames(20);
    EXPECT_EQ(0.0f, FadeOf(lamp));
}

TEST_F(FlareOcclusionTest, ADirectionalFlareIsHiddenByAHitAnywhereAlongTenThousandUnits)
{
    // The lamp faces the camera (-z): its light comes from +z far away.
    LensFlare& sun = NewLamp(Vector3f(0, 0, 0));
    // This quaternion is a half turn about y, so forward becomes -z. For a directional flare the
    // record's position holds that direction instead of a place, hence the -1 checked below.
    TransformOf(*sun.GetGameObjectPtr()).SetRotation(Quaternionf(0, 1, 0, 0));
    sun.SetDirectional(true);
    EXPECT_NEAR(-1.0f, GetFlareManager().GetRecords().at(sun.GetHandle()).position.z, 1e-6f);
    Frames(10);
    EXPECT_EQ(1.0f, FadeOf(sun));
    // The ray starts at z = -10, so 10000 units reach z = 9990: a wall at 9000 is hit, one at
    // 10100 is not.
    BoxCollider& wall = NewWall(Vector3f(0, 0, 9000));
    Frames(20);
    EXPECT_EQ(0.0f, FadeOf(sun));
    TransformOf(*wall.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, 10100));
    Frames(10);
    EXPECT_EQ(1.0f, FadeOf(sun));
}
