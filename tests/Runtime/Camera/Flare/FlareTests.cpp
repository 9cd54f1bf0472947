// Lens flares without physics: the asset's defaults and layouts, the
// element vertices, the fade step of each camera and the records that
// lens flares and lights keep in the manager.
#include "FlareTestContext.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "tests/Runtime/GfxDevice/RecordedChunks.h"

#include <cmath>
#include <string>
#include <vector>

using namespace GameObjectTestContext;

namespace
{
// Averages the four corners of one sprite. Each element owns four consecutive vertices, so element
// 1 is v[4] to v[7], and v must hold at least 4 * (element + 1) entries.
Vector3f CentreOf(const std::vector<SpriteVertex>& v, size_t element)
{
    Vector3f sum(0, 0, 0);
    for (size_t i = 0; i < 4; ++i)
        sum += v[4 * element + i].position;
    return sum * 0.25f;
}
} // namespace

TEST_F(FlareTest, ResetMakesOneDefaultElementAndKeepsTheTexture)
{
    // Pins the memory layouts. An element is an index, two floats, a four-float colour and four
    // bools: 4 + 8 + 16 + 4 = 32 bytes. A vertex is a position, a packed colour and a uv: 12 + 4 +
    // 8 = 24.
    EXPECT_EQ(32u, sizeof(FlareElement));
    EXPECT_EQ(48u, sizeof(FlareRecord));
    EXPECT_EQ(24u, sizeof(SpriteVertex));
    Flare& flare = NewFlare();
    Texture2D& texture = NewTexture(4, 4);
    flare.SetTexture(&texture);
    // Moves the element count, layout and fog flag away from their defaults, so that Reset has
    // something to restore.
    flare.GetElements().resize(3);
    flare.SetTextureLayout(4);
    flare.SetUseFog(false);
    flare.Reset();
    ASSERT_EQ(1u, flare.GetElements().size());
    const FlareElement& e = flare.GetElements()[0];
    EXPECT_EQ(0u, e.m_ImageIndex);
    EXPECT_EQ(0.0f, e.m_Position);
    EXPECT_EQ(0.5f, e.m_Size);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 0), e.m_Color);
    EXPECT_TRUE(e.m_UseLightColor);
    EXPECT_FALSE(e.m_Rotate);
    EXPECT_TRUE(e.m_Zoom);
    EXPECT_TRUE(e.m_Fade);
    EXPECT_EQ(0, flare.GetTextureLayout());
    EXPECT_TRUE(flare.GetUseFog());
    // The texture is the one setting made above that Reset leaves alone.
    EXPECT_EQ(&texture, flare.GetTexture());
}

TEST_F(FlareTest, LayoutsCutTheTextureWithHalfTexelInsets)
{
    // A 4 x 4 texture: half a texel is 0.125 each way.
    struct Case
    {
        int layout;
        unsigned image;
        FlareImage expected;
    };
    // Each row gives u0, u1, then the top and bottom v, with v growing upwards. In the first row
    // the bottom right quarter spans u 0.5 to 1 and v 0 to 0.5; moving each side in by 0.125 gives
    // 0.625, 0.875, 0.375 and 0.125. Insets are not clamped: an image from v 0.375 to 0.5 ends
    // with its top at 0.375 and its bottom at 0.5.
    const Case cases[] = {
        {3, 3, {0.625f, 0.875f, 0.375f, 0.125f}},  // 2 x 2, bottom right
        {2, 0, {0.125f, 0.875f, 0.875f, 0.125f}},  // the whole texture
        {0, 0, {0.125f, 0.875f, 0.875f, 0.625f}},  // the large top half
        {0, 4, {0.625f, 0.875f, 0.125f, 0.125f}},  // small, second row, right: a quarter high, insets meet
        {1, 1, {0.0f, 0.375f, 0.5f, 0.375f}},      // first medium: no left or top inset
        {1, 4, {0.875f, 0.875f, 0.375f, 0.5f}},    // second small: an eighth high, insets cross
        {5, 5, {0.375f, 0.375f, 0.625f, 0.625f}},  // 4 x 4 grid, second row and column
    };
    Flare& flare = NewFlare();
    flare.SetTexture(&NewTexture(4, 4));
    std::vector<SpriteVertex> scratch(4);
    // The vertices are thrown away. The call comes first so that the half texel, 0.5 / 4 = 0.125,
    // is in place before GetImage is asked for insets. The flare has its one default element, so
    // four vertices are enough.
    flare.WriteVertices(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), scratch.data());
    EXPECT_EQ(Vector2f(0.125f, 0.125f), flare.GetHalfTexel());
    for (const Case& c : cases)
    {
        flare.SetTextureLayout(c.layout);
        const FlareImage image = flare.GetImage(c.image);
        EXPECT_FLOAT_EQ(c.expected.u0, image.u0) << "layout " << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(c.expected.u1, image.u1) << "layout " << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(c.expected.vt, image.vt) << "layout " << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(c.expected.vb, image.vb) << "layout " << c.layout << " image " << c.image;
    }
}

// An element's centre is the flare's view-space x and y times 1 - m_Position, with the depth
// unchanged. For a flare at (2, 1, -10), position 0 stays on the flare, 1 falls on the view axis
// and 2 is mirrored to (-2, -1, -10).
TEST_F(FlareTest, ElementsLieOnTheLineThroughTheViewCentre)
{
    Flare& flare = NewFlare();
    flare.SetUseFog(false);
    flare.SetTextureLayout(2);
    std::vector<FlareElement>& elements = flare.GetElements();
    elements.assign(3, FlareElement());
    for (int i = 0; i < 3; ++i)
    {
        elements[i].m_Position = float(i);
        elements[i].m_Size = 10.0f;
        elements[i].m_Color = ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f);
        // With zoom on, the brightness of 0.5 would also halve the size and spoil the corner
        // positions below.
        elements[i].m_Zoom = false;
    }
    // Elements 1 and 2 each switch off one colour flag, so the three sprites cover three ways of
    // working out the colour.
    elements[1].m_UseLightColor = false;
    elements[2].m_Fade = false;
    std::vector<SpriteVertex> v(12);
    flare.WriteVertices(Vector3f(2, 1, -10), 0.5f, ColorRGBAf(0.5f, 1, 1, 1), v.data());
    EXPECT_EQ(Vector3f(2, 1, -10), CentreOf(v, 0));
    EXPECT_EQ(Vector3f(0, 0, -10), CentreOf(v, 1));
    EXPECT_EQ(Vector3f(-2, -1, -10), CentreOf(v, 2));
    // Half size 0.01 * 10 * -10 = -1: the first corner is up and right of
    // the centre, and the image is the whole texture.
    const Vector3f corners[4] = {Vector3f(3, 2, -10), Vector3f(1, 2, -10), Vector3f(1, 0, -10), Vector3f(3, 0, -10)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(corners[i].x, v[i].position.x, 1e-6f) << "corner " << i;
        EXPECT_NEAR(corners[i].y, v[i].position.y, 1e-6f) << "corner " << i;
        EXPECT_EQ(-10.0f, v[i].position.z) << "corner " << i;
    }
    // No texture is set, so there is no half-texel inset and the uvs reach exactly 0 and 1.
    EXPECT_EQ(Vector2f(1, 1), v[0].uv);
    EXPECT_EQ(Vector2f(0, 0), v[2].uv);
    // Light colour times brightness; no light colour: times brightness;
    // light colour without fade: not dimmed.
    const ColorRGBA32 expected[3] = {ColorRGBA32(13, 77, 128, 128), ColorRGBA32(26, 77, 128, 128),
                                     ColorRGBA32(26, 153, 255, 255)};
    // Channels are scaled by 255 and rounded by adding 0.5. Red of element 0 is 0.2 * 0.5 * 0.5 =
    // 0.05, which gives 13.25 and so 13; without the light colour it is 0.1, giving 26. Element 2
    // keeps the light colour but skips the brightness, so its alpha stays 255 where the others
    // drop to 128.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i].AsUInt32(), v[4 * i].color.AsUInt32()) << "element " << i;
}

TEST_F(FlareTest, ZoomRotationAndFogChangeTheSprite)
{
    Flare& flare = NewFlare();
    FlareElement& e = flare.GetElements()[0];
    e.m_Size = 10.0f;
    e.m_Rotate = true;
    std::vector<SpriteVertex> v(4);
    // Zoom by brightness 0.5: k = -0.5; rotated towards (0.6, 0.8):
    // a = -0.42, c = -0.56.
    flare.SetUseFog(false);
    // The flare's direction from the view centre is (3, 4) / 5 = (0.6, 0.8). The values a and c
    // are k times that direction times 1.4, so the first corner lies outward at (3 + 0.42, 4 +
    // 0.56). The second is that offset turned a quarter: (3 - 0.56, 4 + 0.42).
    flare.WriteVertices(Vector3f(3, 4, -10), 0.5f, ColorRGBAf(1, 1, 1, 1), v.data());
    EXPECT_NEAR(3.42f, v[0].position.x, 1e-5f);
    EXPECT_NEAR(4.56f, v[0].position.y, 1e-5f);
    EXPECT_NEAR(2.44f, v[1].position.x, 1e-5f);
    EXPECT_NEAR(4.42f, v[1].position.y, 1e-5f);

    // Fog on: brightness times 1 - fog (density 0.1 at depth -10: e^-1).
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->SetFog(true);
    settings->SetFogDensity(0.1f);
    // The flare takes its fog from the render settings in the manager table, so they must be
    // installed before the vertices are written.
    SetManagerInTable(kRenderSettingsIndex, settings);
    e.m_Rotate = false;
    e.m_Zoom = false;
    e.m_Color = ColorRGBAf(1, 1, 1, 1);
    flare.SetUseFog(true);
    flare.WriteVertices(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), v.data());
    EXPECT_EQ(94, v[0].color.r); // 255 * 0.36788 + 0.5
    // The scene's fog is still on; only the flare's own flag changes, and the full 255 returns.
    flare.SetUseFog(false);
    flare.WriteVertices(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), v.data());
    EXPECT_EQ(255, v[0].color.r);
    // The slot is emptied before the object is destroyed, so the table never points at a dead
    // object.
    SetManagerInTable(kRenderSettingsIndex, nullptr);
    Object::DestroyLocked(settings);
}

TEST_F(FlareTest, ANotANumberColourChannelDrawsAsZero)
{
    Flare& flare = NewFlare();
    flare.SetUseFog(false);
    // The light colour multiplies this channel, but NaN times 1 is still NaN. Converting NaN to an
    // integer is undefined in C++, so it has to be caught before the colour is packed; the other
    // channels must stay at 255.
    flare.GetElements()[0].m_Color = ColorRGBAf(std::nanf(""), 1, 1, 1);
    std::vector<SpriteVertex> v(4);
    flare.WriteVertices(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), v.data());
    EXPECT_EQ(ColorRGBA32(0, 255, 255, 255).AsUInt32(), v[0].color.AsUInt32());
}

TEST_F(FlareTest, ADrawIsOneChunkOfQuadsWithTwentyFourByteVertices)
{
    Flare& flare = NewFlare();
    flare.GetElements().resize(2);
    ChannelAssigns channels;
    m_Device.ClearCalls();
    flare.Draw(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), channels);
    // Two elements make eight vertices, filled under one lock and drawn once; at 24 bytes each the
    // chunk holds 192 bytes.
    EXPECT_EQ((std::vector<std::string>{"Lock 13 8 0 2", "Unlock 8 0", "Draw 4"}), RecordedChunkCalls(m_Device));
    ASSERT_EQ(1u, m_Device.GetChunks().size());
    EXPECT_EQ(8u * 24u, m_Device.GetChunks()[0].vertices.size());

    m_Device.ClearCalls();
    // When the device refuses the chunk, Draw must stop after the lock: no unlock and no draw may
    // follow.
    m_Device.RefuseNextChunk();
    flare.Draw(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), channels);
    EXPECT_EQ((std::vector<std::string>{"Lock 13 8 0 2"}), RecordedChunkCalls(m_Device));
}

// Pins both fade rates from both sides. Frame 9 must still be below 1 and frame 10 exactly 1; on
// the way out frame 19 must still be above 0 and frame 20 exactly 0. The exact comparisons require
// the fade to land on its end values without a remainder.
TEST_F(FlareTest, AtThirtyFramesASecondAFlareShowsInTenFramesAndGoesInTwenty)
{
    LensFlare& lamp = NewLensFlare(Vector3f(0, 0, 0));
    const int handle = lamp.GetHandle();
    // Without a valid handle FadeOf would return -1 and RecordOf would throw, so the test stops
    // here.
    ASSERT_GE(handle, 0);
    for (int frame = 1; frame <= 10; ++frame)
    {
        Frame(30);
        if (frame == 9)
        {
            EXPECT_LT(FadeOf(handle), 1.0f);
        }
    }
    EXPECT_EQ(1.0f, FadeOf(handle));
    // Moved out of view (the transform message re-sends it).
    TransformOf(*lamp.GetGameObjectPtr()).SetPosition(Vector3f(100, 0, 0));
    // Read before the next frame: the record follows the transform at once, without waiting for
    // the manager's Update.
    EXPECT_EQ(Vector3f(100, 0, 0), RecordOf(handle).position);
    for (int frame = 1; frame <= 20; ++frame)
    {
        Frame(30);
        if (frame == 19)
        {
            EXPECT_GT(FadeOf(handle), 0.0f);
        }
    }
    EXPECT_EQ(0.0f, FadeOf(handle));
}

TEST_F(FlareTest, OutsidePlayModeAFlareTurnsOnAndOffInOneStep)
{
    SetIsPlaying(false);
    LensFlare& lamp = NewLensFlare(Vector3f(0, 0, 0));
    // Time is not advanced here, yet one Update takes the fade all the way. Later tests turn play
    // mode off to get settled fades from a single call.
    GetFlareManager().Update();
    EXPECT_EQ(1.0f, FadeOf(lamp.GetHandle()));
    TransformOf(*lamp.GetGameObjectPtr()).SetPosition(Vector3f(0, 100, 0));
    GetFlareManager().Update();
    EXPECT_EQ(0.0f, FadeOf(lamp.GetHandle()));
}

TEST_F(FlareTest, AFlareOnTheViewportEdgeOrPastTheFarPlaneIsHidden)
{
    SetIsPlaying(false);
    m_Camera->SetOrthographic(true);
    // Half height 5 and aspect 1 make the view span -5 to 5 in x and y. The camera stands at z =
    // -10, so a far distance of 100 puts the far plane at z = 90.
    m_Camera->SetOrthographicSize(5.0f);
    m_Camera->SetAspect(1.0f);
    m_Camera->SetFar(100.0f);
    struct Case
    {
        Vector3f position;
        float fade;
    };
    // The limits are exclusive: a point exactly on the left, right or top edge is hidden, while x
    // = 4.9 (viewport 0.99) shows. At z = 90 the depth equals the far distance and the flare is
    // hidden; at 89 it shows.
    const Case cases[] = {{Vector3f(-5, 0, 0), 0.0f},   {Vector3f(5, 0, 0), 0.0f}, {Vector3f(0, 5, 0), 0.0f},
                          {Vector3f(4.9f, 0, 0), 1.0f}, {Vector3f(0, 0, 90), 0.0f}, {Vector3f(0, 0, 89), 1.0f}};
    // Makes sure the edge cases map to exactly 0 and 1; with rounding they could fall just inside
    // or outside and prove nothing about the edge.
    ASSERT_EQ(0.0f, m_Camera->WorldToViewportPoint(Vector3f(-5, 0, 0)).x);
    ASSERT_EQ(1.0f, m_Camera->WorldToViewportPoint(Vector3f(5, 0, 0)).x);
    for (const Case& c : cases)
    {
        LensFlare& lamp = NewLensFlare(c.position);
        GetFlareManager().Update();
        EXPECT_EQ(c.fade, FadeOf(lamp.GetHandle())) << c.position.x << ", " << c.position.y << ", " << c.position.z;
        // Removes the lamp so that just one is present for each case.
        DestroyGameObjectHierarchy(*lamp.GetGameObjectPtr());
    }
}

TEST_F(FlareTest, AFlareOnOneOfItsIgnoredLayersNeverShows)
{
    LensFlare& lamp = NewLensFlare(Vector3f(0, 0, 0), 1);
    // The default mask 6 covers layers 1 and 2. The lamp is on layer 1, so its layer mask is 1 <<
    // 1 = 2, and 2 & 6 is not zero: the flare itself is ignored. Thirty frames are three times
    // what a visible flare needs to show fully.
    EXPECT_EQ(6u, lamp.GetIgnoreLayers());
    EXPECT_EQ(2u, RecordOf(lamp.GetHandle()).layerMask);
    for (int frame = 0; frame < 30; ++frame)
        Frame(30);
    EXPECT_EQ(0.0f, FadeOf(lamp.GetHandle()));
}

TEST_F(FlareTest, FreedRecordsAreReusedWithOneFadePerCamera)
{
    Camera& second = NewFlareCamera("second");
    FlareManager& manager = GetFlareManager();
    LensFlare& a = NewLensFlare(Vector3f(0, 0, 0));
    LensFlare& b = NewLensFlare(Vector3f(1, 0, 0));
    const int handleA = a.GetHandle();
    // Each camera's fades are indexed by record handle, so every list must be as long as the
    // record list. Counts are compared with each other or with earlier readings, so it does not
    // matter how many records the manager already holds.
    EXPECT_EQ(manager.GetRecords().size(), manager.GetFades(*m_Camera)->size());
    EXPECT_EQ(manager.GetRecords().size(), manager.GetFades(second)->size());
    SetIsPlaying(false);
    manager.Update();
    EXPECT_EQ(1.0f, FadeOf(handleA));
    EXPECT_EQ(0.0f, FadeOf(handleA, &second)); // only the rendering camera fades

    const size_t records = manager.GetRecords().size();
    // Disabling gives the record back but leaves it in the list marked unused, so other handles
    // stay valid. Enabling takes the freed slot again, and the fade restarts at 0 although it had
    // reached 1.
    a.SetEnabled(false);
    EXPECT_EQ(-1, a.GetHandle());
    EXPECT_FALSE(RecordOf(handleA).inUse);
    a.SetEnabled(true);
    EXPECT_EQ(handleA, a.GetHandle());
    EXPECT_EQ(records, manager.GetRecords().size());
    EXPECT_EQ(0.0f, FadeOf(handleA));
    EXPECT_NE(handleA, b.GetHandle());

    // A camera that gains its layer later starts with one 0 per record.
    Camera& third = NewCamera("third");
    Add(*third.GetGameObjectPtr(), ClassID::FlareLayer);
    EXPECT_EQ(std::vector<float>(records, 0.0f), *manager.GetFades(third));
    // Destroying the camera's game object drops its fades.
    const size_t cameras = manager.GetCameraCount();
    DestroyGameObjectHierarchy(*third.GetGameObjectPtr());
    EXPECT_EQ(cameras - 1, manager.GetCameraCount());
}

TEST_F(FlareTest, ALightRegistersItsFlareWithIgnoreMaskSix)
{
    Orrex::GameObject& gameObject = NewGameObject("light");
    gameObject.SetLayer(3);
    TransformOf(gameObject).SetPosition(Vector3f(1, 2, 3));
    Light& light = static_cast<Light&>(Add(gameObject, ClassID::Light));
    // A light without a flare holds no record; setting the flare's instance ID is what registers
    // it.
    EXPECT_EQ(-1, light.GetFlareHandle());
    Flare& flare = NewFlare();
    light.SetFlareInstanceID(flare.GetInstanceID());
    const int handle = light.GetFlareHandle();
    ASSERT_GE(handle, 0);
    const FlareRecord& record = RecordOf(handle);
    EXPECT_EQ(6u, record.ignoreMask);
    // Layer 3 gives 1 << 3 = 8.
    EXPECT_EQ(8u, record.layerMask);
    EXPECT_EQ(flare.GetInstanceID(), record.flareInstanceID);
    EXPECT_EQ(Vector3f(1, 2, 3), record.position);
    EXPECT_FALSE(record.directional);
    EXPECT_EQ(light.GetFinalColor(), record.color);

    light.SetType(kLightKindDirectional);
    EXPECT_TRUE(RecordOf(handle).directional);
    // As with a directional lens flare, the position now holds the forward direction, +z for an
    // unrotated object, and (1, 2, 3) no longer matters.
    EXPECT_EQ(Vector3f(0, 0, 1), RecordOf(handle).position);

    light.SetEnabled(false);
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_FALSE(RecordOf(handle).inUse);
}
