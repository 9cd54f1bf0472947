// The GUI clip stack (conversions, pushes cut to their parents, the
// balancing messages, the GUI matrix, the repaint projection, the clip
// texture and its matrix) and control IDs.
#include "GUIClipTestContext.h"

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/GUI/IDList.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Feeds mouse, wheel, layout and repaint events through the clip stack and checks both the event,
// which the calls change in place, and the shared global state. Begin pushes a huge root entry,
// Push adds a rect cut to its parent, Pop takes one off and End closes the pass, so the calls have
// to nest in that order. Mouse positions are recomputed from the absolute position, the GUI matrix
// and the top entry. For repaints the projection on the test device is read back as well. The last
// two tests cover control IDs, which come from a counter shared by the whole process.
Vector2f Project(const Matrix4x4f& matrix, float x, float y)
{
    Vector3f out;
    matrix.ProjectPoint(Vector3f(x, y, 0.0f), out);
    return Vector2f(out.x, out.y);
}
} // namespace

TEST_F(GUIClipTest, BeginPushesTheFarRootThatLeavesPointsAsTheyAre)
{
    // Set before Begin, which copies the scroll into the root entry.
    GUIClip::SetAbsoluteGUIScroll(Vector2f(3.0f, 4.0f));
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 50.0f, 60.0f);
    event.delta = Vector2f(5.0f, 5.0f);
    GUIClip::Begin(event, event.type);
    const GUIClipState& state = GetGUIClipState();
    ASSERT_EQ(1u, state.clipStack.size());
    const ClipStackEntry& root = state.clipStack.back();
    EXPECT_EQ(Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), root.physicalRect);
    // The root's scroll undoes its far corner and adds the GUI scroll: 10000 + 3 and 10000 + 4.
    EXPECT_EQ(Vector2f(10003.0f, 10004.0f), root.scrollOffset);
    EXPECT_EQ(Vector2f(3.0f, 4.0f), root.globalScrollOffset);
    EXPECT_EQ(Vector2f(50.0f, 60.0f), state.absoluteMousePosition);
    // The previous position is the current one less the event's delta: 50 - 5 and 60 - 5.
    EXPECT_EQ(Vector2f(45.0f, 55.0f), state.lastAbsoluteMousePosition);
    // The GUI scroll moves the clipped mouse; the delta stays.
    EXPECT_EQ(Vector2f(47.0f, 56.0f), event.mousePosition);
    EXPECT_EQ(Vector2f(5.0f, 5.0f), event.delta);
    EXPECT_TRUE(state.enabled);
    // The root rect in clipped coordinates starts at minus the scroll offset; its size is
    // unchanged.
    EXPECT_EQ(Rectf(-10003.0f, -10004.0f, 40000.0f, 40000.0f), state.visibleRect);
}

TEST_F(GUIClipTest, APushClipsTheMouseIntoItsRectAndEnablesOnlyInside)
{
    struct Case
    {
        float x, y;
        Vector2f clipped;
        bool enabled;
    };
    // The rect covers 100 to 150 on both axes, with its left and top edges inside and its right
    // and bottom edges outside: x = 150 disables the GUI, while (100, 100) keeps it enabled. The
    // mouse is converted in both cases, so a point outside still gets coordinates, such as 60 in a
    // rect 50 wide.
    for (const Case& c : {Case{110.0f, 120.0f, Vector2f(10.0f, 20.0f), true},
                          Case{160.0f, 120.0f, Vector2f(60.0f, 20.0f), false},
                          Case{150.0f, 149.0f, Vector2f(50.0f, 49.0f), false},
                          Case{100.0f, 100.0f, Vector2f(0.0f, 0.0f), true}})
    {
        SCOPED_TRACE(c.x);
        InputEvent event = MouseEvent(InputEvent::kMouseDown, c.x, c.y);
        GUIClip::Begin(event, event.type);
        GUIClip::Push(event, event.type, Rectf(100.0f, 100.0f, 50.0f, 50.0f), Vector2f(), Vector2f(), false);
        EXPECT_EQ(Rectf(100.0f, 100.0f, 50.0f, 50.0f), GUIClip::GetTopRect());
        EXPECT_EQ(c.clipped, event.mousePosition);
        EXPECT_EQ(c.enabled, GUIClip::GetEnabled());
        // Conversions go both ways.
        EXPECT_EQ(Vector2f(c.x, c.y), GUIClip::Unclip(event.mousePosition));
        EXPECT_EQ(Rectf(10.0f, 20.0f, 5.0f, 5.0f), GUIClip::Clip(Rectf(110.0f, 120.0f, 5.0f, 5.0f)));
        EXPECT_EQ(Rectf(110.0f, 120.0f, 5.0f, 5.0f), GUIClip::Unclip(Rectf(10.0f, 20.0f, 5.0f, 5.0f)));
        // Popped before End, so that End finds just the root and the stack is balanced for the
        // next case.
        GUIClip::Pop(event, event.type);
        GUIClip::End(event.type);
    }
}

TEST_F(GUIClipTest, WhatIsCutAtTheLeftBecomesScrollAndARectRightOfItsParentIsEmpty)
{
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 5.0f, 10.0f);
    GUIClip::Begin(event, event.type);
    GUIClip::Push(event, event.type, Rectf(0.0f, 0.0f, 320.0f, 480.0f), Vector2f(), Vector2f(), false);
    // The rect would span -20 to 80 in a parent that starts at 0. The 20 units cut off on the left
    // leave a width of 80 and turn into a scroll of -20, so the content keeps its place.
    GUIClip::Push(event, event.type, Rectf(-20.0f, 0.0f, 100.0f, 50.0f), Vector2f(), Vector2f(), true);
    const ClipStackEntry& top = GetGUIClipState().clipStack.back();
    EXPECT_EQ(Rectf(0.0f, 0.0f, 80.0f, 50.0f), top.physicalRect);
    EXPECT_EQ(Vector2f(-20.0f, 0.0f), top.scrollOffset);
    EXPECT_EQ(Vector2f(-20.0f, 0.0f), top.globalScrollOffset);
    EXPECT_EQ(Vector2f(-20.0f, 0.0f), top.renderOffset);
    // 5 - (-20) = 25: the mouse is 25 units from the group's uncut left edge.
    EXPECT_EQ(Vector2f(25.0f, 10.0f), event.mousePosition);
    EXPECT_TRUE(GUIClip::GetEnabled());
    GUIClip::Pop(event, event.type);

    // One rect starts just past the parent's right edge at 320, the other far beyond it. Both must
    // come out with a width of 0, not a negative one.
    for (float x : {330.0f, 2000.0f})
    {
        SCOPED_TRACE(x);
        event = MouseEvent(InputEvent::kMouseDown, x + 1.0f, 10.0f);
        GUIClip::Begin(event, event.type);
        GUIClip::Push(event, event.type, Rectf(0.0f, 0.0f, 320.0f, 480.0f), Vector2f(), Vector2f(), false);
        GUIClip::Push(event, event.type, Rectf(x, 0.0f, 40.0f, 40.0f), Vector2f(), Vector2f(), false);
        EXPECT_EQ(0.0f, GUIClip::GetTopRect().width);
        EXPECT_FALSE(GUIClip::GetEnabled());
        event.mousePosition = Vector2f(x, 10.0f);
        // The absolute mouse is put right on the parent's edge, and Reapply works out the clipped
        // position and the enabled state again. A rect without width has no inside, so the GUI
        // stays disabled there too.
        GUIClip::SetAbsoluteMousePosition(Vector2f(320.0f, 10.0f));
        GUIClip::Reapply(event, event.type);
        EXPECT_FALSE(GUIClip::GetEnabled());
    }
}

// The stack starts with three entries, the root and two pushes, and each End below takes off one,
// whether or not the calls were balanced.
TEST_F(GUIClipTest, EndRemovesAtMostOneEntryAndNamesTheTypeWhenUnbalanced)
{
    InputEvent event = MouseEvent(InputEvent::kUsed, 0.0f, 0.0f);
    GUIClip::Begin(event, event.type);
    GUIClip::Push(event, event.type, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(), Vector2f(), false);
    GUIClip::Push(event, event.type, Rectf(0.0f, 0.0f, 5.0f, 5.0f), Vector2f(), Vector2f(), false);
    {
        LogCapture log;
        // A used event ends without a message even though two pushes are still open; the stack
        // goes from 3 entries to 2.
        GUIClip::End(InputEvent::kUsed);
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(2u, GetGUIClipState().clipStack.size());
    }
    {
        LogCapture log;
        // For a layout event the same imbalance is reported, with the event type's number in the
        // text. One entry goes, so the root is left.
        GUIClip::End(InputEvent::kLayout);
        EXPECT_EQ(1u, log.CountContaining("GUI Error: You are pushing more GUIClips than you are popping. Make sure "
                                          "they are balanced (type:8)"));
        EXPECT_EQ(1u, GetGUIClipState().clipStack.size());
        // With the root alone on the stack this End is the balanced one; the next finds nothing to
        // remove and reports too many pops.
        GUIClip::End(InputEvent::kRepaint);
        EXPECT_TRUE(GetGUIClipState().clipStack.empty());
        GUIClip::End(InputEvent::kRepaint);
        EXPECT_EQ(1u, log.CountContaining("GUI Error: You are popping more GUIClips than you are pushing. Make sure "
                                          "they are balanced (type:7)"));
        EXPECT_TRUE(GetGUIClipState().clipStack.empty());
    }
    {
        // Pushing onto nothing and popping the root change nothing.
        LogCapture log;
        GUIClip::Push(event, event.type, Rectf(0.0f, 0.0f, 5.0f, 5.0f), Vector2f(), Vector2f(), false);
        EXPECT_EQ(1u, log.CountContaining("GUIClip pushing empty stack not allowed."));
        EXPECT_TRUE(GetGUIClipState().clipStack.empty());
        // Without a top entry there is nothing to convert by, and the result is the zero vector,
        // not the point passed in.
        EXPECT_EQ(Vector2f(), GUIClip::Clip(Vector2f(4.0f, 4.0f)));
        GUIClip::Begin(event, event.type);
        GUIClip::Pop(event, event.type);
        EXPECT_EQ(1u, log.CountContaining("Invalid GUIClip stack popping"));
        EXPECT_EQ(1u, GetGUIClipState().clipStack.size());
        // Empties the stack without the balanced calls that End expects.
        GUIClip::EndThroughException();
        EXPECT_TRUE(GetGUIClipState().clipStack.empty());
    }
}

TEST_F(GUIClipTest, ASingularMatrixIsRefusedAndAnInvertibleOneMovesTheMouse)
{
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 40.0f, 60.0f);
    GUIClip::Begin(event, event.type);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    GUIClip::SetMatrix(event, event.type, scale);
    // The mouse goes through the inverse matrix: at a scale of 2, (40, 60) on the screen is (20,
    // 30) in the GUI.
    EXPECT_EQ(Vector2f(20.0f, 30.0f), event.mousePosition);

    LogCapture log;
    Matrix4x4f flat;
    // A scale of 0 on z makes the determinant 0, so no inverse exists, even though x and y could
    // still be mapped back.
    flat.SetScale(Vector3f(1.0f, 1.0f, 0.0f));
    GUIClip::SetMatrix(event, event.type, flat);
    EXPECT_EQ(1u, log.CountContaining("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                      "invertible. Did you scale by 0 on Z-axis?"));
    // The refused matrix must leave both stored halves alone. If one of them changed, drawing and
    // mouse conversion would no longer agree: the matrix keeps its 2 and the inverse its 0.5.
    EXPECT_EQ(2.0f, GUIClip::GetMatrix().Get(0, 0));
    EXPECT_EQ(0.5f, GetGUIClipState().inverseMatrix.Get(0, 0));
}

TEST_F(GUIClipTest, AScrollWheelKeepsItsDeltaWhileOtherEventsGetTheClippedMove)
{
    InputEvent wheel = MouseEvent(InputEvent::kScrollWheel, 110.0f, 120.0f);
    // A wheel's delta is an amount to scroll, not a distance between two mouse positions, so
    // neither the matrix nor the clip may change it.
    wheel.delta = Vector2f(0.0f, 3.0f);
    GUIClip::Begin(wheel, wheel.type);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    GUIClip::SetMatrix(wheel, wheel.type, scale);
    GUIClip::Push(wheel, wheel.type, Rectf(10.0f, 10.0f, 100.0f, 100.0f), Vector2f(), Vector2f(), false);
    EXPECT_EQ(Vector2f(0.0f, 3.0f), wheel.delta);

    InputEvent drag = MouseEvent(InputEvent::kMouseDrag, 110.0f, 120.0f);
    drag.delta = Vector2f(0.0f, 4.0f);
    GUIClip::Begin(drag, drag.type);
    GUIClip::SetMatrix(drag, drag.type, scale);
    // Through the matrix the move halves.
    EXPECT_EQ(Vector2f(0.0f, 2.0f), drag.delta);
}

TEST_F(GUIClipTest, TheRootRepaintMapsTheScreenCornersAndSetsTheViewport)
{
    InputEvent event = MouseEvent(InputEvent::kRepaint, 0.0f, 0.0f);
    GUIClip::Begin(event, event.type);
    const Matrix4x4f& projection = Device().GetProjectionMatrix();
    // GUI y runs downwards and clip space y upwards, so the top left of the 320 x 480 screen is
    // (-1, 1) and the bottom right (1, -1).
    const Vector2f topLeft = Project(projection, 0.0f, 0.0f);
    const Vector2f bottomRight = Project(projection, 320.0f, 480.0f);
    EXPECT_NEAR(-1.0f, topLeft.x, 1e-4f);
    EXPECT_NEAR(1.0f, topLeft.y, 1e-4f);
    EXPECT_NEAR(1.0f, bottomRight.x, 1e-4f);
    EXPECT_NEAR(-1.0f, bottomRight.y, 1e-4f);
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ(320, viewport[2]);
    EXPECT_EQ(480, viewport[3]);
    EXPECT_EQ(Matrix4x4f::identity.Get(0, 0), Device().GetViewMatrix().Get(0, 0));
    EXPECT_EQ(Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), GUIClip::GetGUIClipRect());

    // A group at (100, 50) draws in its own coordinates: its origin lands on
    // the group's corner.
    GUIClip::Push(event, event.type, Rectf(100.0f, 50.0f, 64.0f, 32.0f), Vector2f(), Vector2f(), false);
    // The projection is fetched again after the push, which has to update it on the device. Half
    // the screen is 160 x 240, so (100, 50) lands at about (-0.375, 0.792).
    const Vector2f origin = Project(Device().GetProjectionMatrix(), 0.0f, 0.0f);
    EXPECT_NEAR(100.0f / 160.0f - 1.0f, origin.x, 1e-4f);
    EXPECT_NEAR(1.0f - 50.0f / 240.0f, origin.y, 1e-4f);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 64.0f, 32.0f), GUIClip::GetGUIClipRect());
}

TEST_F(GUIClipTest, TheClipRectMapsOntoTheInnerTexelsOfTheClipTexture)
{
    GUIClip::SetGUIClipRect(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    const Matrix4x4f& k = Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    // The clip texture is 16 texels wide and its outer ring is 0. Mapping the rect to 1/16 ..
    // 15/16 puts its inside on the 14 inner texels and whatever lies beyond it on the ring, which
    // is how pixels outside the clip fade to nothing.
    EXPECT_FLOAT_EQ(0.0625f, k.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f)).x);
    EXPECT_FLOAT_EQ(0.9375f, k.MultiplyPoint3(Vector3f(100.0f, 0.0f, 0.0f)).x);
    EXPECT_FLOAT_EQ(0.9375f, k.MultiplyPoint3(Vector3f(0.0f, 50.0f, 0.0f)).y);
    // The z result doesn't depend on the input: 7 gives 1 as well.
    EXPECT_FLOAT_EQ(1.0f, k.MultiplyPoint3(Vector3f(0.0f, 0.0f, 7.0f)).z);
    // The x scale is 0.875 divided by the width, so a width of 0 gives infinity; the test pins
    // that value.
    GUIClip::SetGUIClipRect(Rectf(10.0f, 0.0f, 0.0f, 50.0f));
    EXPECT_EQ(std::numeric_limits<float>::infinity(),
              Device().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip).Get(0, 0));

    // The shader globals may already be running in this process. They are started here if missing,
    // and shut down at the end just in that case, so that other users keep theirs.
    const bool startShaders = ShaderLang::GetGlobalProperties() == nullptr;
    if (startShaders)
        InitShaderLang();
    GUIClip::InitializeGUIClipTexture();
    Texture2D* texture = GUIClip::GetGUIClipTexture();
    ASSERT_NE(nullptr, texture);
    // A second call keeps the existing texture instead of making another.
    GUIClip::InitializeGUIClipTexture();
    EXPECT_EQ(texture, GUIClip::GetGUIClipTexture());
    ASSERT_EQ(16, texture->PixelWidth());
    ASSERT_EQ(16, texture->PixelHeight());
    const uint8_t* texels = texture->GetRawImageData();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // One byte per texel, 16 per row: 0 on the outermost ring and 255 inside.
            const bool ring = x == 0 || y == 0 || x == 15 || y == 15;
            ASSERT_EQ(ring ? 0 : 255, texels[y * 16 + x]) << x << "," << y;
        }
    // Initialising also publishes the texture and the name of its matrix as global shader
    // properties, so shaders reach both by name.
    ShaderLang::TexEnv* env = ShaderLang::GetGlobalProperties()->GetTexEnv(FastPropertyName("_GUIClipTexture"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(texture->GetTextureID(), env->GetAssignedTexture());
    EXPECT_EQ(3, env->GetTexGen());
    EXPECT_EQ(FastPropertyName("_GUIClipTextureMatrix"), env->GetMatrixProperty());
    Object::DestroyLocked(texture);
    if (startShaders)
        CleanupShaderLang();
}

TEST(GUIControlIDs, HintsGiveTheSameIDsInEveryPassAndLateControlsFreshOnes)
{
    IDList list;
    // Expected IDs are relative to the counter's present value, since whatever ran earlier may
    // have moved it.
    const int n = GetGUIState().nextControlID;
    EXPECT_EQ(n, list.CalculateNextFromHintList(5));
    EXPECT_EQ(n + 1, list.CalculateNextFromHintList(5));
    EXPECT_EQ(n + 2, list.CalculateNextFromHintList(7));

    // ResetIdx starts a new pass over the remembered hint and ID pairs. The same hints in the same
    // order then find the same pairs and take nothing from the counter.
    list.ResetIdx();
    EXPECT_EQ(n, list.CalculateNextFromHintList(5));
    EXPECT_EQ(n + 1, list.CalculateNextFromHintList(5));
    EXPECT_EQ(n + 2, list.CalculateNextFromHintList(7));

    // 7 first skips both 5s; a 5 after it is new and goes at the end.
    list.ResetIdx();
    // The search runs forward from the current index and doesn't go back. The 7 is found at index
    // 2, which moves the index to 3; nothing follows, so the next 5 gets the fresh ID n + 3, and
    // the list grows to four pairs.
    EXPECT_EQ(n + 2, list.CalculateNextFromHintList(7));
    EXPECT_EQ(n + 3, list.CalculateNextFromHintList(5));
    EXPECT_EQ(4u, list.GetHints().size());
    EXPECT_EQ(4, list.GetIdx());

    // Skipping to an ID makes its pair the next one; an unknown ID changes
    // nothing.
    list.ResetIdx();
    list.SkipToControlID(n + 1);
    EXPECT_EQ(1, list.GetIdx());
    list.SkipToControlID(12345678);
    EXPECT_EQ(1, list.GetIdx());
    EXPECT_EQ(n + 1, list.CalculateNextFromHintList(5));
}

TEST(GUIControlIDs, TheCounterWrapsPastTheLargestInt)
{
    GUIState& state = GetGUIState();
    // The counter is process-wide, so the test puts the old value back at the end; otherwise later
    // tests would draw their IDs from the wrapped one.
    const int saved = state.nextControlID;
    state.nextControlID = std::numeric_limits<int>::max();
    IDList list;
    EXPECT_EQ(std::numeric_limits<int>::max(), list.CalculateNextFromHintList(1));
    // The last positive ID is still handed out, and the counter then continues at the smallest
    // int.
    EXPECT_EQ(std::numeric_limits<int>::min(), state.nextControlID);
    state.nextControlID = saved;
}
