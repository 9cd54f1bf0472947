// Occlusion culling in a drawn frame on the real OpenGL ES 2.0 device: two
// rooms joined by a door (our kit's data), a green quad in the near room and
// a red one in the far room behind the door, read back with glReadPixels.

#include "SceneQuadsGLES20TestContext.h"

#include "Platform/occlusionkit/OcclusionKitWriter.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "tests/Platform/occlusionkit/OcclusionKitFixtures.h"

using OcclusionGLES20Test = SceneQuadsGLES20Test;

TEST_F(OcclusionGLES20Test, TheQuadBehindAClosedDoorIsNotDrawn)
{
    ColorQuadRenderer& near = NewQuad(Vector3f(-2, 0, 10), Quaternionf::identity, ColorMaterial(0, 1, 0));
    ColorQuadRenderer& far = NewQuad(Vector3f(0, 0, 30), Quaternionf::identity, ColorMaterial(1, 0, 0));
    Renderer::UpdateAllRenderers();
    OcclusionPortal& door = static_cast<OcclusionPortal&>(Add(NewGameObject("door"), ClassID::OcclusionPortal));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(OcclusionWriteData(TwoRoomDescription(0, 1, 2), bytes));
    scene->GetPVSObjectsArray() = {PPtr<Renderer>(&near), PPtr<Renderer>(&far)};
    scene->GetPVSPortalsArray() = {PPtr<OcclusionPortal>(&door)};
    scene->LoadOcclusionData(bytes);
    scene->PostLoad(0);
    NewCameraAt(Vector3f(0, 0, 2));

    struct Case
    {
        bool open;
        int centre[3];
    } cases[] = {{false, {0, 0, 0}}, {true, {255, 0, 0}}, {false, {0, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.open ? "open" : "closed");
        door.SetOpen(c.open);
        ClearTo(0.5f, 0.5f, 0.5f, 1);
        RenderAllCameras();
        const std::vector<uint8_t> frame = Capture();
        ExpectNear(c.centre[0], c.centre[1], c.centre[2], PixelAt(frame, kWidth / 2, kHeight / 2), 3);
        // The near quad, left of the centre (x -3..-1 at distance 8).
        ExpectNear(0, 255, 0, PixelAt(frame, kWidth * 35 / 100, kHeight / 2), 3);
    }
    EXPECT_EQ(0, door.GetPortalIndex());
}
