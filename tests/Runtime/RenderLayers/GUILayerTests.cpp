// The GUI element registry and the GUI layer: queued changes, draw order by
// local z, hit tests against element rectangles and the camera viewport.
#include "GUITestContext.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"

#include <vector>

namespace
{
// Puts one GUI layer on one camera and runs elements through queueing, drawing and hit testing,
// then reads what was drawn from the chunks the recording device keeps. Creating, enabling,
// disabling or destroying an element only queues a registry change, and the next render applies
// the queue before it draws. That is why the tests render before they ask the layer for a hit. The
// elements made by NewDrawn share one 16 x 16 texture, so they differ only in rectangle, z and
// instance ID.
class GUILayerTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        m_Camera = &NewCamera("camera");
        m_Layer = &static_cast<GUILayer&>(Add(*m_Camera->GetGameObjectPtr(), ClassID::GUILayer));
        m_Texture = &NewTexture(16, 16);
    }
    GUITexture& NewDrawn(const Rectf& rect, float z)
    {
        GUITexture& element = NewTextureRect(rect, z);
        element.SetTexture(m_Texture);
        return element;
    }
    // The left edge of each GUI quad drawn since the last call.
    std::vector<float> DrawnLeftEdges()
    {
        std::vector<float> edges;
        // Vertex 0 stands for the whole chunk, so this relies on one quad per chunk with a left
        // corner stored first.
        for (const RecordingGfxDevice::RecordedChunk& chunk : Device().GetChunks())
            edges.push_back(reinterpret_cast<const GUIVertex*>(chunk.vertices.data())[0].position.x);
        // Clearing here lets a test compare only the renders since its last call, or call this
        // just to discard earlier ones.
        Device().ClearChunks();
        return edges;
    }

    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(GUILayerTest, ChangesApplyOnlyAtTheNextRenderInCallOrder)
{
    GUITexture& element = NewDrawn(Rectf(10, 10, 20, 20), 0);
    // Added and removed before any render: never drawn.
    element.SetEnabled(false);
    // The add and the remove are both still queued, so the applied set is empty before the render.
    // It is empty afterwards too, because the remove follows the add.
    EXPECT_TRUE(GetGUIElementRegistry().GetElements().empty());
    m_Layer->RenderElements();
    EXPECT_TRUE(GetGUIElementRegistry().GetElements().empty());
    EXPECT_TRUE(DrawnLeftEdges().empty());

    // Removed, then added again: it stays.
    element.SetEnabled(true);
    m_Layer->RenderElements();
    element.SetEnabled(false);
    element.SetEnabled(true);
    // A remove and an add of the same element stay two entries instead of cancelling out. Applying
    // them in call order leaves the element present; the reverse order would lose it.
    EXPECT_EQ(2u, GetGUIElementRegistry().GetPendingCount());
    m_Layer->RenderElements();
    EXPECT_EQ(1u, GetGUIElementRegistry().GetElements().count(element.GetInstanceID()));
    // One 10 comes from the render before the toggling and one from the render after it, so the
    // element was drawn exactly once each time.
    EXPECT_EQ((std::vector<float>{10.0f, 10.0f}), DrawnLeftEdges());
}

TEST_F(GUILayerTest, LargerZIsDrawnLaterAndHitFirst)
{
    // The front element is made first, so that creation order cannot pass for z order.
    NewDrawn(Rectf(100, 100, 50, 50), 2.0f);
    GUITexture& back = NewDrawn(Rectf(90, 90, 50, 50), 1.0f);
    m_Layer->RenderElements();
    EXPECT_EQ((std::vector<float>{90.0f, 100.0f}), DrawnLeftEdges());
    // (120, 120) lies in both rectangles, 100 to 150 and 90 to 140 on each axis, so z alone
    // decides.
    GUIElement* hit = m_Layer->HitTest(Vector2f(120, 120));
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(2.0f, TransformOf(*hit->GetGameObjectPtr()).GetLocalPosition().z);
    // (95, 95) is below 100 on both axes, so only the back element covers it.
    EXPECT_EQ(&back, m_Layer->HitTest(Vector2f(95, 95)));
}

TEST_F(GUILayerTest, EqualZHitsTheSmallerInstanceID)
{
    GUITexture& a = NewDrawn(Rectf(0, 0, 100, 100), 1.0f);
    GUITexture& b = NewDrawn(Rectf(0, 0, 100, 100), 1.0f);
    m_Layer->RenderElements();
    // The test compares the two IDs instead of assuming that the element made first has the
    // smaller one.
    EXPECT_EQ(a.GetInstanceID() < b.GetInstanceID() ? &a : &b, m_Layer->HitTest(Vector2f(50, 50)));
}

TEST_F(GUILayerTest, TheRightAndTopEdgesMissAndTheViewportBounds)
{
    // The element spans x 10 to 40 and y 20 to 60. The lower bounds belong to it and the upper
    // ones do not: x = 10 hits, x = 39.5 hits, x = 40 misses.
    GUITexture& element = NewDrawn(Rectf(10, 20, 30, 40), 0);
    m_Layer->RenderElements();
    struct Case
    {
        const char* name;
        Vector2f point;
        bool hit;
    } cases[] = {
        {"left edge", Vector2f(10, 30), true},   {"bottom edge", Vector2f(20, 20), true},
        {"right edge", Vector2f(40, 30), false}, {"top edge", Vector2f(20, 60), false},
        {"inside", Vector2f(39.5f, 59.5f), true}, {"below", Vector2f(20, 19.5f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The element's own test and the layer's search must agree on each point.
        EXPECT_EQ(c.hit, element.HitTest(c.point, m_Camera->GetPixelRect()));
        EXPECT_EQ(c.hit ? &element : nullptr, m_Layer->HitTest(c.point));
    }

    // A camera on the left half: a point right of it hits nothing, even over
    // an element.
    NewDrawn(Rectf(0, 0, 1024, 768), 5.0f);
    m_Layer->RenderElements();
    // Half of the 1024 pixel window leaves the camera x 0 to 512, so 700 is outside it and 300
    // inside, though the element covers both.
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(700, 100)));
    EXPECT_NE(nullptr, m_Layer->HitTest(Vector2f(300, 100)));
}

TEST_F(GUILayerTest, ScriptCallsMeasureAgainstTheCameraOrTheWindow)
{
    // Centred at (0.5, 0.5) with scale 1, the element fills whatever rectangle it is measured
    // against, so its screen rectangle shows which one was used.
    GUITexture& element = NewElement<GUITexture>(ClassID::GUITexture, Vector3f(0.5f, 0.5f, 0), Vector2f(1, 1));
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
    EXPECT_EQ(Rectf(0, 0, 512, 384), element.GetScreenRect(GetGUIElementCameraRect(m_Camera)));
    EXPECT_EQ(Rectf(0, 0, 1024, 768), element.GetScreenRect(GetGUIElementCameraRect(nullptr)));
    // (600, 400) is outside the camera's 512 x 384 pixels but inside the 1024 x 768 window that a
    // null camera selects.
    EXPECT_FALSE(element.HitTest(Vector2f(600, 400), GetGUIElementCameraRect(m_Camera)));
    EXPECT_TRUE(element.HitTest(Vector2f(600, 400), GetGUIElementCameraRect(nullptr)));
}

TEST_F(GUILayerTest, LayerTwoIsDrawnButNeverHit)
{
    GUITexture& element = NewDrawn(Rectf(0, 0, 100, 100), 0);
    element.GetGameObjectPtr()->SetLayer(2);
    m_Layer->RenderElements();
    EXPECT_EQ(1u, DrawnLeftEdges().size());
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(50, 50)));
    // A layer the camera does not see is neither drawn nor hit.
    element.GetGameObjectPtr()->SetLayer(3);
    // The mask clears bit 3 and keeps the others, so layer 3 is the only one hidden.
    m_Camera->SetCullingMask(~(1u << 3));
    m_Layer->RenderElements();
    EXPECT_TRUE(DrawnLeftEdges().empty());
}

TEST_F(GUILayerTest, DestroyedElementsAreSkippedUntilTheirRemoveApplies)
{
    GUITexture& element = NewDrawn(Rectf(0, 0, 100, 100), 0);
    m_Layer->RenderElements();
    // The ID is read now because the reference is dangling once the game object is destroyed.
    const int id = element.GetInstanceID();
    DestroyObjectImmediateChecked(element.GetGameObjectPtr(), false);
    // The registry entry outlives the element until the next render, so a hit test in between has
    // to cope with an ID that has no object behind it.
    EXPECT_EQ(1u, GetGUIElementRegistry().GetElements().count(id));
    EXPECT_EQ(nullptr, m_Layer->HitTest(Vector2f(50, 50)));
    // Discards the quad from the first render, so that the last check sees only the second.
    DrawnLeftEdges();
    m_Layer->RenderElements();
    EXPECT_TRUE(GetGUIElementRegistry().GetElements().empty());
    EXPECT_TRUE(DrawnLeftEdges().empty());
}

TEST_F(GUILayerTest, TheCameraDrawsItsEnabledLayerLast)
{
    NewDrawn(Rectf(10, 10, 20, 20), 0);
    // No RenderElements call comes first: rendering the camera has to reach the layer, which
    // applies the pending add and draws.
    m_Camera->Render(kRenderFlagStandalone, nullptr, "");
    EXPECT_EQ((std::vector<float>{10.0f}), DrawnLeftEdges());
    m_Layer->SetEnabled(false);
    m_Camera->Render(kRenderFlagStandalone, nullptr, "");
    EXPECT_TRUE(DrawnLeftEdges().empty());
}
