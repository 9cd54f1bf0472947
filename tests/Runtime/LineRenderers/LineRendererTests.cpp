// LineRenderer: points, visibility, bounds, the stored form and its draw
// through the dynamic vertex buffer.

#include "LineRendererTestContext.h"

#include "Runtime/LineRenderers/LineRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

namespace
{
// Adds lines to fresh game objects and works back from the captured strip to the points that were
// drawn.
class LineRendererComponentTest : public LineRendererTest
{
protected:
    LineRenderer& NewLine(const char* name = "line")
    {
        return static_cast<LineRenderer&>(Add(NewGameObject(name), ClassID::LineRenderer));
    }
    // The camera-space centre of the strip's vertex pair i.
    Vector3f DrawnCentre(int i)
    {
        // Each point gives two neighbouring vertices, one on either side, so their midpoint
        // cancels the width. Point 2, for example, is the mean of vertices 4 and 5.
        const std::vector<StripVertex>& v = Device().vbo.vertices;
        return (v[2 * i].position + v[2 * i + 1].position) * 0.5f;
    }
    Matrix4x4f View() { return GetRenderManager().GetCurrentCameraPtr()->GetWorldToCameraMatrix(); }
};

// Allows a small error on each axis, because the drawn centre is averaged from two offset vertices
// while the expected point comes straight from the matrix.
void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}
} // namespace

TEST_F(LineRendererComponentTest, ResetLineHasTwoWhiteWorldPointsAndJoinsTheScene)
{
    LineRenderer& line = NewLine();
    ASSERT_EQ(2, line.GetVertexCount());
    EXPECT_EQ(Vector3f(0, 0, 1), line.GetPosition(1));
    EXPECT_TRUE(line.GetUseWorldSpace());
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), line.GetParameters().m_StartColor);
    // The scene handle is read only after this update, which is where a changed line joins or
    // leaves the scene. A handle of -1 means it is not in the scene.
    Renderer::UpdateAllRenderers();
    EXPECT_NE(-1, line.GetSceneHandle());

    // Fewer than two points leave the scene; two again come back.
    line.SetVertexCount(1);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(-1, line.GetSceneHandle());
    line.SetVertexCount(3);
    Renderer::UpdateAllRenderers();
    EXPECT_NE(-1, line.GetSceneHandle());
    // A point added by raising the count starts at zero.
    EXPECT_EQ(Vector3f(0, 0, 0), line.GetPosition(2));
}

TEST_F(LineRendererComponentTest, SetPositionOutsideThePointsLogsAndChangesNothing)
{
    LineRenderer& line = NewLine();
    // Five points make 5 the first index past the end, so the calls below try both borders: one
    // too high and one below zero.
    line.SetVertexCount(5);
    for (int i = 0; i < 5; ++i)
        line.SetPosition(i, Vector3f(float(i), 0, 0));
    LogCapture log;
    line.SetPosition(5, Vector3f(9, 9, 9));
    line.SetPosition(-1, Vector3f(9, 9, 9));
    ASSERT_EQ(2u, log.Count());
    // The count above shows that both calls logged. File and line are compared with literals, so
    // they are part of the expected result, like the message.
    const CapturedLogEntry entry = log.Entries()[0];
    EXPECT_EQ("LineRenderer.SetPosition index out of bounds!", entry.message);
    EXPECT_EQ("Runtime/Filters/Misc/LineRenderer", entry.file);
    EXPECT_EQ(54, entry.line);
    EXPECT_EQ(kErrorMode, entry.mode);
    // Each point has its own x, so a write that landed on any of the five would show.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Vector3f(float(i), 0, 0), line.GetPosition(i));
}

TEST_F(LineRendererComponentTest, BoundsAreThePointsInTheirOwnSpace)
{
    LineRenderer& line = NewLine();
    Transform& transform = TransformOf(*line.GetGameObjectPtr());
    transform.SetPosition(Vector3f(10, 0, 0));
    line.SetPosition(0, Vector3f(1, 2, 3));
    line.SetPosition(1, Vector3f(-1, 0, 5));
    Renderer::UpdateAllRenderers();
    AABB world;
    line.GetWorldAABB(world);
    // The points span x -1 to 1, y 0 to 2 and z 3 to 5, which gives the centre (0, 1, 4) and half
    // sizes of 1. The object's x of 10 must not count while the points are in world space.
    EXPECT_EQ(AABB(Vector3f(0, 1, 4), Vector3f(1, 1, 1)), world);

    // Local points follow the transform: the same values, moved by 10.
    line.SetUseWorldSpace(false);
    Renderer::UpdateAllRenderers();
    line.GetWorldAABB(world);
    EXPECT_EQ(AABB(Vector3f(10, 1, 4), Vector3f(1, 1, 1)), world);
    // Switching the space reinterprets the stored points and does not convert them.
    EXPECT_EQ(Vector3f(1, 2, 3), line.GetPosition(0));
}

TEST_F(LineRendererComponentTest, DrawWritesTheStripIntoOneChunkAndDrawsItInCameraSpace)
{
    LineRenderer& line = NewLine();
    TransformOf(*line.GetGameObjectPtr()).SetPosition(Vector3f(3, 0, 0));
    line.SetVertexCount(3);
    line.SetPosition(1, Vector3f(0, 1, 0));
    line.SetPosition(2, Vector3f(0, 2, 0));
    Device().ClearCalls();
    line.Render(0, m_Channels);
    // Three points need 3 * 2 = 6 vertices and no indices, and a strip of 6 vertices holds 6 - 2 =
    // 4 triangles.
    EXPECT_EQ((std::vector<std::string>{"Lock 13 6 0 1", "Unlock 6 0", "Draw 4"}), Device().vbo.calls);
    // The points are in world space here, so the object's x of 3 plays no part in the expected
    // centre.
    ExpectNear(View().MultiplyPoint3(Vector3f(0, 2, 0)), DrawnCentre(2));
    // The view is identity for the draw and restored after it.
    EXPECT_EQ(2, Device().CountCalls("SetViewMatrix"));

    // In local space the transform moves the drawn points.
    line.SetUseWorldSpace(false);
    line.Render(0, m_Channels);
    ExpectNear(View().MultiplyPoint3(Vector3f(3, 2, 0)), DrawnCentre(2));
}

TEST_F(LineRendererComponentTest, NothingIsDrawnWithoutTwoPointsOrAChunk)
{
    LineRenderer& line = NewLine();
    Device().vbo.refuse = true;
    line.Render(0, m_Channels);
    // The refused lock for two points, 4 vertices, ends the draw: no unlock or draw follows it,
    // and the view matrix is left alone.
    EXPECT_EQ((std::vector<std::string>{"Lock 13 4 0 1"}), Device().vbo.calls);
    EXPECT_EQ(0, Device().CountCalls("SetViewMatrix"));
    line.SetVertexCount(1);
    Device().vbo.refuse = false;
    // Emptied so that the check below sees only the second render. With one point the line does
    // not even ask for a chunk.
    Device().vbo.calls.clear();
    line.Render(0, m_Channels);
    EXPECT_TRUE(Device().vbo.calls.empty());
}

TEST_F(LineRendererComponentTest, StoredFormEndsWithTheBoolAndKeepsTheOldFieldName)
{
    LineRenderer& line = NewLine();
    line.SetVertexCount(3);
    line.SetPosition(2, Vector3f(1, 2, 3));
    line.SetWidth(0.5f, 0.25f);
    line.SetUseWorldSpace(false);
    const std::vector<uint8_t> bytes = WriteObjectBytes(line);
    // No alignment after the last byte.
    EXPECT_EQ(1u, bytes.size() % 4);
    // The last byte is the world space flag, turned off above.
    EXPECT_EQ(0, bytes.back());

    // A new line has two points and world space on, so the count and flag checks below pass only
    // if reading replaced both.
    LineRenderer& copy = NewLine("copy");
    ASSERT_TRUE(ReadObjectBytes(copy, bytes));
    EXPECT_EQ(3, copy.GetVertexCount());
    EXPECT_EQ(Vector3f(1, 2, 3), copy.GetPosition(2));
    EXPECT_EQ(0.25f, copy.GetParameters().endWidth);
    EXPECT_FALSE(copy.GetUseWorldSpace());

    const auto& renames = GetFieldNameConversions();
    // Looked up by class and current field name; the entry holds the older names that are accepted
    // in its place. The iterator is checked before it is used.
    const auto it = renames.find({"LineRenderer", "m_UseWorldSpace"});
    ASSERT_NE(renames.end(), it);
    EXPECT_EQ(1u, it->second.count("m_WorldSpace"));
}
