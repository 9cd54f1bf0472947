// Lights and their selection on the recording device: the clamps of the
// consistency check and the setters, validity ranges, device records, the
// main-light choice, per-object light fades and selection, SH constants,
// and the render settings' fog, ambient and clamps.

#include "CameraTestContext.h"
#include "Support/LogCapture.h"
#include "Support/HexBytes.h"
#include "Support/ObjectBytes.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightShaderSetup.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
// Runs lights, the scene light list and the render settings against a recording device, then reads
// back what was stored, computed or sent. The fixture installs the device and registers a
// RenderSettings in the manager table for each test; the light list is reached through those
// settings, so both must stand before lights are made. Simple tests look at one light or a few
// through setters and getters. LightSelectionTest adds a camera, the bounds of one object and
// output buffers, and runs the whole forward selection through a helper that returns the resulting
// block.
class LightTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The recorder is installed before the settings and the lights exist, so device calls they
        // cause land in it and can be counted.
        SetGfxDevice(&device);
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        // The table gets a plain pointer. The fixture keeps ownership, so the slot has to be
        // cleared before the object is destroyed.
        SetManagerInTable(kRenderSettingsIndex, settings);
    }
    void TearDown() override
    {
        // The base teardown runs while the settings are still registered, so a light released
        // there can still reach the light list they hold.
        CameraTest::TearDown();
        SetManagerInTable(kRenderSettingsIndex, nullptr);
        Object::DestroyLocked(settings);
        // The device is a member of this fixture and dies with it, so the global pointer must not
        // outlast the test.
        SetGfxDevice(nullptr);
    }
    // Puts the light on a game object of its own and goes through the public setters, so their
    // clamps apply here too: an intensity of 9 would be stored as 8.
    Light& NewLight(const char* name, int type, ColorRGBAf color = ColorRGBAf(1, 1, 1, 1), float intensity = 1.0f)
    {
        Light& light = static_cast<Light&>(Add(NewGameObject(name), ClassID::Light));
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(intensity);
        return light;
    }
    RecordingGfxDevice device;
    RenderSettings* settings = nullptr;
};

// Pins the serialized form. A change in field order, width, padding or version would make data
// already written unreadable, and it shows up here as a byte or layout mismatch.
TEST_F(LightTest, StoredFormsKeepTheFieldOrderAndVersion)
{
    const char kLight[] = "00000000 00000000" // m_GameObject
                          "01000000"          // m_Enabled
                          "00000000"          // m_Type spot
                          "0000803f 0000003f 00000000 0000803f" // m_Color
                          "00000040 0000a040 00003442 00002041" // intensity 2, range 5, angle 45, cookie size 10
                          "01000000 ffffffff 0000803f cdcc4c3d 00008040 0000803f" // m_Shadows
                          "00000000 00000000" // m_Cookie
                          "0100 0000"         // m_DrawHalo, m_ActuallyLightmapped, aligned
                          "00000000 00000000" // m_Flare
                          "01000000 0f000000 01000000"; // render mode, culling mask, lightmapping
    // Created without a game object, so the m_GameObject reference is written as null and the test
    // has to destroy the light itself.
    Light& light = static_cast<Light&>(*Object::CreateByClassID(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
    // Cookie size, shadow details and flare get no setter call below, so their expected bytes are
    // the defaults of a freshly reset light.
    light.Reset();
    light.SetType(kLightKindSpot);
    light.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    light.SetIntensity(2);
    light.SetRange(5);
    light.SetSpotAngle(45);
    light.SetShadows(1);
    light.SetDrawHalo(true);
    light.SetRenderMode(kLightRenderForcePixel);
    light.SetCullingMask(15);
    // Passing the text through FromHex and ToHex drops its grouping spaces and gives it the same
    // spelling as the written object.
    EXPECT_EQ(ToHex(FromHex(kLight)), WriteObjectHex(light));
    EXPECT_EQ("version 3", FieldLayout(light)[0]);

    Light& read = static_cast<Light&>(*Object::CreateByClassID(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
    // Loads the same bytes that saving must produce. The culling mask lies behind two one-byte
    // flags and their padding, so it reads 15 only if the alignment matches.
    ASSERT_TRUE(ReadObjectHex(read, kLight));
    EXPECT_EQ(45.0f, read.GetSpotAngle());
    EXPECT_EQ(15u, read.GetCullingMask());
    EXPECT_EQ(1, read.GetShadowType());
    Object::DestroyLocked(&light);
    Object::DestroyLocked(&read);

    const std::vector<std::string> layout = FieldLayout(*settings);
    const std::vector<std::string> expected = {
        "m_Fog bool 4800",         "m_FogColor ColorRGBA 200800", "m_FogMode int 800",
        "m_FogDensity float 800",  "m_LinearFogStart float 800", "m_LinearFogEnd float 800",
        "m_AmbientLight ColorRGBA 200800", "m_SkyboxMaterial PPtr<Material> 800", "m_HaloStrength float 0",
        "m_FlareStrength float 0", "m_HaloTexture PPtr<Texture2D> 0", "m_SpotCookie PPtr<Texture2D> 0"};
    // The vectors are compared whole, so an added, missing or reordered field fails as well as a
    // changed type or flag.
    EXPECT_EQ(expected, layout);

    Skybox& sky = static_cast<Skybox&>(*Object::CreateByClassID(ClassID::Skybox, 0, kMemBaseObject, kCreateObjectDefault));
    // Only the last entry is compared, so changes to the fields ahead of it do not touch this
    // check.
    EXPECT_EQ("m_CustomSkybox PPtr<Material> 800", FieldLayout(sky).back());
    Object::DestroyLocked(&sky);
}

// The limits are 1 to 179 for the spot angle, 0 to 8 for the intensity, and 0 as the lowest range.
// Clamping happens in the setter, so the getter already returns the corrected value.
TEST_F(LightTest, ConsistencyAndSetterClampsKeepValuesInRange)
{
    Light& light = NewLight("L", kLightKindSpot);
    struct Case
    {
        const char* name;
        float angle, expectedAngle;
    } cases[] = {{"zero", 0.0f, 1.0f}, {"200", 200.0f, 179.0f}, {"inside", 45.0f, 45.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        light.SetSpotAngle(c.angle);
        EXPECT_EQ(c.expectedAngle, light.GetSpotAngle());
    }
    light.SetIntensity(9.0f);
    EXPECT_EQ(8.0f, light.GetIntensity());
    light.SetIntensity(-1.0f);
    EXPECT_EQ(0.0f, light.GetIntensity());
    light.SetRange(-3.0f);
    EXPECT_EQ(0.0f, light.GetRange());
    // The spot values follow the angle: 90 degrees gives cot(45) = 1.
    light.SetSpotAngle(90.0f);
    EXPECT_NEAR(1.0f, light.GetSpotCotangent(), 1e-5f);
    // This value also uses half the spot angle: 1 / cos(45) = 1.41421, the square root of 2.
    EXPECT_NEAR(std::sqrt(2.0f), light.GetSpotInvCosine(), 1e-5f);
}

// A cookie counts only when its texture suits the light type: a square 2D texture for a spot
// light, any 2D size for a directional one, a cube map for a point light. Otherwise GetCookie
// returns null, and only the non-square spot case logs a message.
TEST_F(LightTest, CookieKindsAndTheNonSquareSpotCookieMessage)
{
    Texture2D& wide = static_cast<Texture2D&>(
        *Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // The 2:1 shape is deliberate: the spot light must turn it down while the directional light
    // accepts it.
    ASSERT_TRUE(wide.InitStorage(128, 64, kTexFormatRGBA32, 0, 1));
    Cubemap& cube =
        static_cast<Cubemap&>(*Object::CreateByClassID(ClassID::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(cube.InitStorage(16, 16, kTexFormatRGBA32, 0, 6));

    Light& spot = NewLight("S", kLightKindSpot);
    // One capture serves all the cookie checks, so a total that stays at 1 shows the later
    // refusals were silent.
    LogCapture log;
    spot.SetCookie(&wide);
    EXPECT_EQ(nullptr, spot.GetCookie());
    EXPECT_EQ(1u, log.CountContaining("Spotlight cookies must be square (width and height must be equal)"));
    spot.SetCookie(&cube); // a cube map on a spot light goes without a message
    EXPECT_EQ(nullptr, spot.GetCookie());
    EXPECT_EQ(1u, log.Count());

    Light& directional = NewLight("D", kLightKindDirectional);
    directional.SetCookie(&wide); // any size for a directional light
    EXPECT_EQ(&wide, directional.GetCookie());
    // The keyword and the cookie mode both depend on the light type together with the cookie. The
    // point light below shows the change: plain without a cookie, the cookie variant with one.
    EXPECT_EQ(kLightKeywordDirectionalCookie, directional.GetKeywordIndex());
    EXPECT_EQ(kCookieModeDirectionalCookie, directional.GetCookieMode());

    Light& point = NewLight("P", kLightKindPoint);
    EXPECT_EQ(kLightKeywordPoint, point.GetKeywordIndex());
    point.SetCookie(&wide);
    EXPECT_EQ(nullptr, point.GetCookie());
    point.SetCookie(&cube);
    EXPECT_EQ(&cube, point.GetCookie());
    EXPECT_EQ(kLightKeywordPointCookie, point.GetKeywordIndex());
    EXPECT_EQ(cube.GetInstanceID(), point.GetLightTextureID());
    EXPECT_EQ(1u, log.Count());

    // The point light matrix divides by the range; a directional light's
    // cookie tile maps its size to 0..1 around 0.5.
    Matrix4x4f m = Matrix4x4f::identity;
    point.SetRange(4.0f);
    point.GetLightMatrix(Matrix4x4f::identity, m);
    // 2 units from the light with range 4 gives 2 / 4 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, m.MultiplyPoint3(Vector3f(2, 0, 0)).x);
    directional.GetLightMatrix(Matrix4x4f::identity, m);
    // The cookie size is still its default of 10, so 2.5 / 10 + 0.5 = 0.75.
    EXPECT_FLOAT_EQ(0.75f, m.MultiplyPoint3(Vector3f(2.5f, 0, 0)).x);
    directional.SetCookie(nullptr);
    Matrix4x4f untouched = Matrix4x4f::identity;
    // A marker. A directional light without a cookie has no matrix to give and must leave the
    // caller's matrix alone; any overwrite would lose the 7.
    untouched.Get(0, 3) = 7.0f;
    directional.GetLightMatrix(Matrix4x4f::identity, untouched);
    EXPECT_EQ(7.0f, untouched.Get(0, 3));
    Object::DestroyLocked(&wide);
    Object::DestroyLocked(&cube);
}

// The pairs bracket the smallest usable range of each type: between 0.0005 and 0.002 for a spot
// light, between 1e-9 and 1e-7 for a point light. A directional light has no reach to test, so
// range 0 is valid.
TEST_F(LightTest, ValidityToRenderFollowsTypeAndRange)
{
    Light& light = NewLight("L", kLightKindSpot);
    struct Case
    {
        int type;
        float range;
        bool valid;
    } cases[] = {{kLightKindSpot, 0.0005f, false}, {kLightKindSpot, 0.002f, true},
                 {kLightKindPoint, 1e-9f, false},  {kLightKindPoint, 1e-7f, true},
                 {kLightKindDirectional, 0.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type * 100 + c.range);
        light.SetType(c.type);
        light.SetRange(c.range);
        EXPECT_EQ(c.valid, light.IsValidToRender());
    }
}

// SetupVertexLight fills the light's own record and passes it to the device under the given slot.
// The record stays readable afterwards, which is how the values are checked.
TEST_F(LightTest, DeviceRecordsByTypeAndUnsupportedTypeIsLogged)
{
    Light& directional = NewLight("D", kLightKindDirectional, ColorRGBAf(1, 0.5f, 0, 1), 2.0f);
    directional.SetupVertexLight(0);
    const GfxVertexLight& d = directional.GetDeviceLight();
    // Both the directional and the point light carry -1 here, which marks a record without a cone.
    EXPECT_EQ(-1.0f, d.spotAngle);
    EXPECT_EQ(0.0f, d.quadAtten);
    // A fixed filler value: the light's real axis travels in position, as the next check shows.
    EXPECT_EQ(1.0f, d.spotDirection[0]);
    EXPECT_EQ(1.0f, d.position[2]); // its +z axis
    // The color is multiplied by the intensity and not cut at 1: (1, 0.5, 0) x 2 = (2, 1, 0).
    EXPECT_EQ(2.0f, d.color[0]);
    EXPECT_EQ(1.0f, d.color[1]);
    EXPECT_TRUE(directional.IsDeviceLightValid());

    Light& point = NewLight("P", kLightKindPoint);
    TransformOf(*point.GetGameObjectPtr()).SetPosition(Vector3f(1, 2, 3));
    point.SetRange(5.0f);
    point.SetupVertexLight(1);
    EXPECT_EQ(2.0f, point.GetDeviceLight().position[1]);
    EXPECT_FLOAT_EQ(1.0f, point.GetDeviceLight().quadAtten);
    EXPECT_EQ(-1.0f, point.GetDeviceLight().spotAngle);
    // One SetLight for each of the two setups so far.
    EXPECT_EQ(2, device.CountCalls("SetLight"));

    LogCapture log;
    // 7 matches no supported kind, so the setup logs an error and returns without rewriting the
    // position.
    point.SetType(7);
    point.SetupVertexLight(0);
    EXPECT_EQ(1u, log.CountContaining("Unsupported light type"));
    // The record keeps its previous position.
    EXPECT_EQ(2.0f, point.GetDeviceLight().position[1]);
}

// The list keeps the directional light of greatest weight, which is brightness times intensity,
// times 16 if it casts shadows. Among equals the light added first stays, so A wins over B until
// it is disabled.
TEST_F(LightTest, MainLightTiesRemovalAndShadowWeight)
{
    SceneLightList& list = settings->GetLightList();
    Light& first = NewLight("A", kLightKindDirectional);
    Light& second = NewLight("B", kLightKindDirectional);
    EXPECT_EQ(&first, list.GetMainLight());
    first.SetEnabled(false);
    EXPECT_EQ(&second, list.GetMainLight());

    Light& grey = NewLight("Grey", kLightKindDirectional, ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 1.0f);
    // B now weighs 1 x 7 = 7 against 0.5 x 1 = 0.5 for the grey light, which has no shadows yet.
    second.SetIntensity(7.0f);
    EXPECT_EQ(&second, list.GetMainLight());
    grey.SetShadows(1); // 0.5 x 16 = 8 beats 7
    EXPECT_EQ(&grey, list.GetMainLight());
    EXPECT_FLOAT_EQ(8.0f, list.GetMainLightWeight());

    // A destroyed main light leaves no pointer behind.
    DestroyGameObjectHierarchy(*grey.GetGameObjectPtr());
    ASSERT_NE(nullptr, list.GetMainLight());
    EXPECT_STREQ("B", list.GetMainLight()->GetName());
    EXPECT_EQ(&second, list.GetMainLight());
}

// The fade of an entry is (own - next) / (previous - next + 0.001), so it needs a neighbour on
// both sides. The function returns false where there is none.
TEST(LightFade, FadeBetweenNeighboursAndNoneAtEndsOrAcrossForcedLights)
{
    // Sorted by falling importance, as the fade expects. The light pointers can stay null because
    // the importances alone decide the result.
    ObjectLightEntry e[5] = {{nullptr, 10, true}, {nullptr, 6, true}, {nullptr, 2, true}, {nullptr, 1, true},
                             {nullptr, 0, true}};
    float fade = -1.0f;
    ASSERT_TRUE(ComputeLightFade(e, 5, 1, fade));
    // With 10, 6 and 2 this is 4 / 8.001 = 0.49994. The small addend keeps the divisor above zero
    // when the neighbours are equally important.
    EXPECT_NEAR((6.0f - 2.0f) / (10.0f - 2.0f + 0.001f), fade, 1e-6f);
    EXPECT_FALSE(ComputeLightFade(e, 5, 0, fade));
    EXPECT_FALSE(ComputeLightFade(e, 5, 4, fade));
    // Raising the first entry by 1000 puts it in the band of forced lights. The neighbours of
    // entry 1 then lie on different sides of that gap, and no fade is given.
    e[0].importance = 1010.0f;
    EXPECT_FALSE(ComputeLightFade(e, 5, 1, fade));
}

// One renderer of given bounds on layer 0 for the selection.
class SelectionRenderer : public BaseRenderer
{
public:
    SelectionRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    // The lights made in these tests keep their default culling mask, which includes layer 0.
    uint32_t GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
};

// Sets up one object, a box reaching 1 unit from the origin each way, seen by a camera 20 units
// back on z. Tests add lights and call Select, which may run more than once since each result has
// its own offset in the output.
class LightSelectionTest : public LightTest
{
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        info.worldMatrix = Matrix4x4f::identity;
        info.worldAABB = AABB(Vector3f::zero, Vector3f(1, 1, 1));
        info.localAABB = info.worldAABB;
        info.invScale = 1.0f;
        info.transformType = 0;
        camera = &NewCamera("Camera");
        TransformOf(*camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -20));
        // The caps are global. Without saving and restoring them, the 8 here or the 3 set in a
        // test would leak into later tests.
        savedMaxLights = gGraphicsCaps.maxLights;
        gGraphicsCaps.maxLights = 8;
    }
    void TearDown() override
    {
        gGraphicsCaps.maxLights = savedMaxLights;
        LightTest::TearDown();
    }
    // Point lights at growing distance along x, so importance falls with index.
    void AddPointLights(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Light& light = NewLight("P", kLightKindPoint);
            // The farthest light used here sits at x = 2 + 3 x 5 = 17, well within 50, so the
            // range drops none and distance alone sets the order.
            light.SetRange(50.0f);
            TransformOf(*light.GetGameObjectPtr()).SetPosition(Vector3f(2.0f + 3.0f * i, 0, 0));
            lights.push_back(&light);
        }
    }
    // Prepares the cull data, gathers the active lights from it, then selects; each step needs the
    // one before. The reference points into output, which a later call extends, so read one block
    // before asking for the next.
    const ForwardLightsBlock& Select(int maxPixelLights, bool vertexLitOnly = false, bool noAddPass = false)
    {
        SceneLightList& list = settings->GetLightList();
        SetupShadowCullData(*camera, camera->GetPosition(), cull);
        list.BeginActiveLights(cull, false);
        // With black ambient, a non-zero SH value can only come from a light.
        const float ambient[3] = {0, 0, 0};
        const size_t offset = list.SelectForwardLights(LightSelectionObject{&info, &renderer}, false, false,
                                                       vertexLitOnly, maxPixelLights, noAddPass, ambient, output,
                                                       scratch);
        // The selection must hand its scratch memory back empty, or repeated calls would pile up
        // leftovers.
        EXPECT_EQ(0u, scratch.GetSize());
        return *output.At<ForwardLightsBlock>(offset);
    }
    TransformInfo info;
    SelectionRenderer renderer;
    Camera* camera = nullptr;
    ShadowCullData cull;
    MemoryBlock output{64};
    MemoryBlock scratch{64};
    std::vector<Light*> lights;
    int savedMaxLights = 0;
};

// Lights 0 and 1 take the two pixel places. Light 1, the last of them, is fading, so it also leads
// the vertex lights: 1, 2, 3, 4, which makes four although only three are left over.
TEST_F(LightSelectionTest, TwoPixelLightsOfFiveWithFadeAndCopyAsFirstVertexLight)
{
    AddPointLights(5);
    const ForwardLightsBlock& block = Select(2);
    ASSERT_EQ(2, block.pixelCount);
    ASSERT_EQ(4, block.vertexCount);
    EXPECT_EQ(lights[0], block.GetPixelLights()[0]);
    EXPECT_EQ(lights[1], block.GetPixelLights()[1]);
    // Light 1 is faded and goes to the vertex side too, in front of 2, 3, 4.
    EXPECT_EQ(lights[1], block.GetVertexLights()[0]);
    EXPECT_EQ(lights[4], block.GetVertexLights()[3]);
    // Strictly between 0 and 1, because light 1 has less important lights behind it and a more
    // important one ahead.
    EXPECT_LT(block.lastPixelLightFade, 1.0f);
    EXPECT_GT(block.lastPixelLightFade, 0.0f);
}

// A forced light gets a pixel place even when the limit is 0. Without additive passes there is
// nothing to draw it with, so it moves to the vertex lights instead of vanishing.
TEST_F(LightSelectionTest, ForcedPixelLightWithZeroPixelLightsUnlessNoAddPass)
{
    AddPointLights(1);
    lights[0]->SetRenderMode(kLightRenderForcePixel);
    EXPECT_EQ(1, Select(0).pixelCount);
    const ForwardLightsBlock& noAdd = Select(0, false, true);
    EXPECT_EQ(0, noAdd.pixelCount);
    EXPECT_EQ(1, noAdd.vertexCount);
}

// Of six lights without pixel places, four become vertex lights and the other two are added to the
// SH constants.
TEST_F(LightSelectionTest, FifthVertexLightGoesToSHAndVertexLitSetsAreCapped)
{
    AddPointLights(6);
    const ForwardLightsBlock& block = Select(0);
    EXPECT_EQ(0, block.pixelCount);
    EXPECT_EQ(4, block.vertexCount);
    bool shSet = false;
    for (float v : block.sh)
        shSet = shSet || v != 0.0f;
    EXPECT_TRUE(shSet);

    // In vertex-lit mode the device limit replaces the limit of four, and the two allowed pixel
    // lights are ignored. TearDown restores the caps.
    gGraphicsCaps.maxLights = 3;
    const ForwardLightsBlock& capped = Select(2, true);
    EXPECT_EQ(3, capped.vertexCount);
    EXPECT_EQ(0, capped.pixelCount);
    // The three lights beyond the cap are dropped, not folded into the constants.
    for (float v : capped.sh)
        EXPECT_EQ(0.0f, v);
}

TEST_F(LightTest, PureAmbientSHGivesAmbientInConstantTerm)
{
    float sh[27] = {};
    const float a[3] = {0.2f, 0.4f, 0.6f};
    // The first three values are the constant terms of red, green and blue. The factor cancels the
    // scaling in SetSHShaderConstants: 0.2 x 3.5449078 = 0.709 goes in and 0.2 comes out in w.
    for (int c = 0; c < 3; ++c)
        sh[c] = a[c] * 3.5449078f;
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    SetSHShaderConstants(sh, params);
    for (int c = 0; c < 3; ++c)
    {
        // Adding the channel to the enum value relies on the red, green and blue parameters
        // standing next to each other.
        const Vector4f v = params.GetVectorParam(BuiltinVectorParam(kShaderVecSHAr + c));
        EXPECT_EQ(0.0f, v.x);
        EXPECT_NEAR(a[c], v.w, 1e-5f);
        const Vector4f b = params.GetVectorParam(BuiltinVectorParam(kShaderVecSHBr + c));
        EXPECT_EQ(0.0f, b.x);
        EXPECT_EQ(0.0f, b.w);
    }
    EXPECT_EQ(1.0f, params.GetVectorParam(kShaderVecSHC).w);
}

TEST_F(LightTest, RenderSettingsFogAmbientAndClamps)
{
    // Fog is off after Reset, so the factor is 0 at any distance.
    EXPECT_EQ(0.0f, settings->CalcFogFactor(100.0f));
    settings->SetFog(true);
    settings->SetFogDensity(0.01f);
    // 0.01 x 100 = 1, so the factor is 1 - e^-1, about 0.632.
    EXPECT_NEAR(1.0f - std::exp(-1.0f), settings->CalcFogFactor(100.0f), 1e-6f);

    settings->SetAmbientLight(ColorRGBAf(0.4f, 0.6f, 0.8f, 1.0f));
    // Clears what was recorded before, so the count covers SetupAmbient alone.
    device.ClearCalls();
    settings->SetupAmbient();
    ASSERT_EQ(1, device.CountCalls("SetAmbient"));

    settings->SetFogDensity(-2.0f);
    settings->SetHaloStrength(2.5f);
    // Brings stored values back into range: the density of -2 ends at 0 and the halo strength of
    // 2.5 at 1.
    settings->CheckConsistency();
    EXPECT_EQ(0.0f, settings->GetFogDensity());
    EXPECT_EQ(1.0f, settings->GetHaloStrength());
}
} // namespace
