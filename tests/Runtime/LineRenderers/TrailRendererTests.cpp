// TrailRenderer: recorded points, expiry, minimum distance, bounds,
// autodestruct and the stored form.

#include "LineRendererTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/LineRenderers/TrailRenderer.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Support/ObjectBytes.h"

namespace
{
// Steps trails through frames on a clock set by hand. The time and delayed call managers are put
// into the manager table for each test, since trails age their points by the one and the frame
// helper runs destruction through the other.
class TrailRendererTest : public LineRendererTest
{
protected:
    void SetUp() override
    {
        LineRendererTest::SetUp();
        m_Calls = static_cast<DelayedCallManager*>(
            Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kDelayedCallManagerIndex, m_Calls);
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kTimeManagerIndex, m_Time);
        GetTimeManager().ResetTime();
    }
    void TearDown() override
    {
        // A test that stops early at a failed assertion may leave play mode on, which would change
        // how the next one behaves.
        SetIsPlaying(false);
        // The table entry is cleared before the object is destroyed, so the table never points at
        // a dead manager.
        SetManagerInTable(kDelayedCallManagerIndex, nullptr);
        Object::DestroyLocked(m_Calls);
        // The time manager stays registered through the base teardown and goes only after it,
        // unlike the delayed call manager.
        LineRendererTest::TearDown();
        SetManagerInTable(kTimeManagerIndex, nullptr);
        Object::DestroyLocked(m_Time);
    }
    TrailRenderer& NewTrail(const char* name = "trail")
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        // Kept as an ID because the object may be destroyed during a frame, and a reference to it
        // could not be asked afterwards whether it is still alive.
        m_TrailObjectID = gameObject.GetInstanceID();
        return static_cast<TrailRenderer&>(Add(gameObject, ClassID::TrailRenderer));
    }
    // One frame at the given time, the object moved to position first.
    void Frame(double time, TrailRenderer& trail, const Vector3f* position = nullptr)
    {
        // Update comes before SetTime, so that the given time is the one in force when the
        // renderers run.
        GetTimeManager().Update();
        GetTimeManager().SetTime(time);
        if (position != nullptr)
            TransformOf(*trail.GetGameObjectPtr()).SetPosition(*position);
        // Renderers update before the delayed calls run, so a destruction that a trail asks for in
        // this frame is carried out in this frame as well.
        Renderer::UpdateAllRenderers();
        m_Calls->Update(DelayedCallManager::kRunAfterUpdate);
    }
    void MoveTo(double time, TrailRenderer& trail, const Vector3f& position) { Frame(time, trail, &position); }
    bool TrailObjectAlive() const { return FindLiveObjectByInstanceID(m_TrailObjectID) != nullptr; }

    DelayedCallManager* m_Calls = nullptr;
    TimeManager* m_Time = nullptr;
    int m_TrailObjectID = 0;
};
} // namespace

TEST_F(TrailRendererTest, PointsAreRecordedWhenMovedFarEnoughAndExpireFromTheTail)
{
    TrailRenderer& trail = NewTrail();
    trail.SetTime(2.0f);
    trail.SetMinVertexDistance(0.5f);
    // The first frame records a point although there is no earlier one to measure a distance from.
    MoveTo(0.0, trail, Vector3f(0, 0, 0));
    EXPECT_EQ(1, trail.GetPointCount());
    MoveTo(0.5, trail, Vector3f(0.4f, 0, 0)); // closer than 0.5: no point
    EXPECT_EQ(1, trail.GetPointCount());
    MoveTo(1.0, trail, Vector3f(1, 0, 0));
    MoveTo(1.5, trail, Vector3f(2, 0, 0));
    ASSERT_EQ(3, trail.GetPointCount());
    // New points go in at the front, so the back holds the oldest one, the next to expire.
    EXPECT_EQ(Vector3f(2, 0, 0), trail.GetPoints().front());

    // Still: the oldest go once older than 2 s.
    Frame(2.0, trail);
    // The point of time 0 is exactly 2.0 s old here and stays. At 2.1 it is older than the limit
    // and goes.
    EXPECT_EQ(3, trail.GetPointCount());
    Frame(2.1, trail);
    EXPECT_EQ(2, trail.GetPointCount());
    EXPECT_EQ(Vector3f(1, 0, 0), trail.GetPoints().back());
    // The two points left date from 1.0 and 1.5, so they are 2.6 and 2.1 s old, and a single frame
    // must drop both.
    Frame(3.6, trail);
    EXPECT_EQ(0, trail.GetPointCount());
}

TEST_F(TrailRendererTest, TheDrawnHeadFollowsTheObjectAndBoundsGrowByTheWidth)
{
    TrailRenderer& trail = NewTrail();
    // With a minimum of 1, the move of 2 records a point and the later move of 0.5 does not.
    trail.SetMinVertexDistance(1.0f);
    trail.SetWidths(0.5f, 0.5f);
    MoveTo(0.0, trail, Vector3f(0, 0, 0));
    MoveTo(0.1, trail, Vector3f(0, 2, 0));
    // Too short a move for a point.
    MoveTo(0.2, trail, Vector3f(0, 2.5f, 0));
    ASSERT_EQ(2, trail.GetPointCount());
    trail.Render(0, m_Channels);
    // Two recorded points give 4 vertices and 2 triangles. The object's present position takes the
    // place of the newest point in the draw and does not add a third.
    EXPECT_EQ((std::vector<std::string>{"Lock 13 4 0 1", "Unlock 4 0", "Draw 2"}), Device().vbo.calls);
    const Matrix4x4f view = GetRenderManager().GetCurrentCameraPtr()->GetWorldToCameraMatrix();
    const std::vector<StripVertex>& v = Device().vbo.vertices;
    // Vertices 0 and 1 are the pair at the head. Their midpoint must lie at y = 2.5, where the
    // object is, and not at the recorded 2.
    const Vector3f head = (v[0].position + v[1].position) * 0.5f;
    const Vector3f expected = view.MultiplyPoint3(Vector3f(0, 2.5f, 0));
    EXPECT_NEAR(expected.y, head.y, 1e-5f);
    EXPECT_NEAR(expected.z, head.z, 1e-5f);
    // Head (0, 2.5, 0) to tail (0, 0, 0), grown by 0.5 on every axis.
    EXPECT_EQ(AABB(Vector3f(0, 1.25f, 0), Vector3f(0.5f, 1.75f, 0.5f)), trail.GetTrailBounds());
    // The head colour is the gradient's first; the tail fades out.
    EXPECT_EQ(trail.GetColors().m_Color[0], v[0].color);
    // Vertex 3 belongs to the last pair, so this compares the tail end of the strip with the
    // gradient.
    EXPECT_EQ(SampleGradient5(trail.GetColors(), 262143), v[3].color);
}

TEST_F(TrailRendererTest, AutodestructWaitsForMoreThanTwoPointsAndOnlyWhilePlaying)
{
    struct Case
    {
        const char* name;
        int points;
        bool playing;
        bool destroyed;
    };
    // The second case shows that a short trail does not destroy its object merely by shrinking,
    // the third that play mode is needed even after a long enough trail.
    const Case cases[] = {{"had 3, down to 2", 3, true, true},
                          {"never more than 2", 2, true, false},
                          {"had 3, not playing", 3, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetIsPlaying(c.playing);
        // Each case starts its clock again, because the frame times below count from 0.
        GetTimeManager().ResetTime();
        TrailRenderer& trail = NewTrail();
        trail.SetTime(1.0f);
        trail.SetAutodestruct(true);
        for (int i = 0; i < c.points; ++i)
            MoveTo(0.1 * i, trail, Vector3f(float(i), 0, 0));
        // The state moves on from armed at the third point whether or not the game is playing.
        // Play mode matters only for the destruction.
        EXPECT_EQ(c.points > 2 ? kTrailAutodestructHadTrail : kTrailAutodestructArmed, trail.GetAutodestructState());
        ASSERT_TRUE(TrailObjectAlive());
        // The first point expires, and the delayed destruction runs.
        Frame(1.05, trail);
        // At 1.05 only the point of time 0 is older than 1 s, so three points become two, or two
        // become one. The trail may be gone by now, hence the check goes through the ID and not
        // the reference.
        EXPECT_EQ(!c.destroyed, TrailObjectAlive());
        // A surviving trail is cleared away so that it takes no part in the frames of the next
        // case.
        if (TrailObjectAlive())
            GameObjectTestContext::ResetWorld();
    }
}

TEST_F(TrailRendererTest, StoredAutodestructTrueKeepsAStateThatHadATrail)
{
    TrailRenderer& stored = NewTrail("stored");
    stored.SetTime(2.0f);
    stored.SetMinVertexDistance(0.25f);
    stored.SetAutodestruct(true);
    const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
    // The last byte holds autodestruct as a plain bool, so it cannot tell an armed trail from one
    // that has had its points.
    EXPECT_EQ(1, bytes.back());

    TrailRenderer& trail = NewTrail();
    // Three points bring this trail past armed before the read, which is the state that the stored
    // bool must not set back.
    trail.SetAutodestruct(true);
    for (int i = 0; i < 3; ++i)
        MoveTo(0.1 * i, trail, Vector3f(float(i), 0, 0));
    ASSERT_EQ(kTrailAutodestructHadTrail, trail.GetAutodestructState());
    ASSERT_TRUE(ReadObjectBytes(trail, bytes));
    // A stored true leaves a state that is already on as it is. Falling back to armed would forget
    // that the trail once had more than two points.
    EXPECT_EQ(kTrailAutodestructHadTrail, trail.GetAutodestructState());
    EXPECT_EQ(2.0f, trail.GetTime());
    EXPECT_EQ(0.25f, trail.GetMinVertexDistance());

    TrailRenderer& off = NewTrail("off");
    ASSERT_TRUE(ReadObjectBytes(off, bytes));
    // A trail that was off becomes armed by the same bytes, as it has no earlier state to keep.
    EXPECT_EQ(kTrailAutodestructArmed, off.GetAutodestructState());
    stored.SetAutodestruct(false);
    ASSERT_TRUE(ReadObjectBytes(trail, WriteObjectBytes(stored)));
    // A stored false turns autodestruct off, even from the state that had a trail.
    EXPECT_EQ(kTrailAutodestructOff, trail.GetAutodestructState());
}
