// What the loops set per object on the recording device: lightmap keywords
// and textures through the lightmap access, the four vertex lights with the
// copied pixel light's fade, light matrices, shadow culling data with the
// quality level's shadow settings, and the shadow keywords.

#include "CameraTestContext.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightShaderSetup.h"
#include "Runtime/Camera/LightmapAccess.h"
#include "Runtime/Camera/ObjectPassSetup.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>

namespace
{
// Reads the global keyword set, in which each keyword has one bit.
bool KeywordOn(const char* name)
{
    return (GetShaderKeywordSet() & ShaderKeywordBit(GetShaderKeyword(name))) != 0;
}

// Lightmap entry 0 has main texture 7 only, entry 1 all three; two entries.
int gLightmapsMode = 0;
// For entry 0 only the first slot is written, so the caller must have given the other two a value
// beforehand. False means that there is no such entry, and the object then counts as not
// lightmapped.
bool TestLightmapTextures(int index, TextureID out[3])
{
    if (index == 0)
    {
        out[0] = 7;
        return true;
    }
    if (index == 1)
    {
        out[0] = 7;
        out[1] = 8;
        out[2] = 9;
        return true;
    }
    return false;
}

// Puts a recording device, a test lightmap source and a quality settings object into the global
// places the setup code reads from, and takes them out again in TearDown.
class LightSetupTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        SetGfxDevice(&device);
        // The copy has to be taken before the two functions are replaced, as TearDown restores the
        // whole access from it.
        saved = GetLightmapAccess();
        GetLightmapAccess().getLightmapTextures = &TestLightmapTextures;
        // The mode is read from the global at each call, so a test can change it between setups
        // without installing the function again.
        GetLightmapAccess().getLightmapsMode = [] { return gLightmapsMode; };
        quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        SetManagerInTable(kQualitySettingsIndex, quality);
    }
    void TearDown() override
    {
        GetLightmapAccess() = saved;
        // The table entry is cleared before the object is destroyed, so the table never points at
        // a dead manager.
        SetManagerInTable(kQualitySettingsIndex, nullptr);
        Object::DestroyLocked(quality);
        CameraTest::TearDown();
        // The device is a member of the fixture, so the global pointer must be reset before the
        // fixture goes. It stays set during the base TearDown, where objects are still being
        // released.
        SetGfxDevice(nullptr);
    }
    RecordingGfxDevice device;
    LightmapAccess saved;
    QualitySettings* quality = nullptr;
};

TEST_F(LightSetupTest, LightmapKeywordsTexturesAndMatrix)
{
    const Vector4f st(0.5f, 0.25f, 0.125f, 0.75f);
    struct Case
    {
        const char* name;
        int index, mode;
        bool lit, directional;
    } cases[] = {{"beyond the list", 5, 0, false, false},
                 {"none", 255, 0, false, false},
                 {"single", 0, 0, true, false},
                 {"dual", 0, 1, true, false},
                 {"directional", 1, 2, true, true}};
    // The order of the cases matters: the directional one comes last and leaves textures 8 and 9
    // set for the checks after the loop.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gLightmapsMode = c.mode;
        EXPECT_EQ(c.lit, SetupObjectLightmaps(c.index, st, true));
        EXPECT_EQ(c.lit, KeywordOn("LIGHTMAP_ON"));
        // The ON and OFF keywords work as a pair: setting one must clear the other, or the result
        // of the previous case would show through.
        EXPECT_EQ(!c.lit, KeywordOn("LIGHTMAP_OFF"));
        EXPECT_EQ(c.directional, KeywordOn("DIRLIGHTMAP_ON"));
        EXPECT_EQ(!c.directional, KeywordOn("DIRLIGHTMAP_OFF"));
    }
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    EXPECT_EQ(9, ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmapThird).GetAssignedTexture());

    // Only a main lightmap: the others become the black texture, replacing
    // the directional entry's 8 and 9.
    SetupObjectLightmaps(0, st, true);
    EXPECT_EQ(7, ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmap).GetAssignedTexture());
    EXPECT_EQ(GetBlackTextureId(), ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmapInd).GetAssignedTexture());
    EXPECT_EQ(GetBlackTextureId(), ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmapThird).GetAssignedTexture());
    const Vector4f writtenST = params.GetVectorParam(kShaderVecLightmapST);
    EXPECT_EQ(0.25f, writtenST.y);
    // (u, v) -> (u x + z, v y + w).
    const Vector3f uv = params.GetMatrixParam(kShaderMatLightmapMatrix).MultiplyPoint3(Vector3f(1, 1, 0));
    // The point (1, 1) gives 1 x 0.5 + 0.125 = 0.625 and 1 x 0.25 + 0.75 = 1.
    EXPECT_FLOAT_EQ(0.625f, uv.x);
    EXPECT_FLOAT_EQ(1.0f, uv.y);
}

TEST_F(LightSetupTest, VertexLightSlotsFadeAndKeyword)
{
    Light& light = static_cast<Light&>(Add(NewGameObject("P"), ClassID::Light));
    light.SetType(kLightKindPoint);
    light.SetRange(5.0f);
    light.SetIntensity(1.0f);
    TransformOf(*light.GetGameObjectPtr()).SetPosition(Vector3f(3, 4, 5));
    // Called after the type, range and position are set, so that the setups below see the light at
    // (3, 4, 5).
    light.UpdateTransformData();

    // The setup receives only the block, so it finds the light pointers in the memory right behind
    // it: pixel lights first, then vertex lights. The array must stay directly after the block.
    struct alignas(8) Storage
    {
        ForwardLightsBlock block;
        Light* lights[2];
    } storage = {};
    storage.block.pixelCount = 1;
    storage.block.vertexCount = 1;
    // The last pixel light is drawn at a quarter of its strength, and its copy among the vertex
    // lights makes up the other three quarters.
    storage.block.lastPixelLightFade = 0.25f;
    storage.block.lastVertexLightFade = 1.0f;
    storage.lights[0] = &light; // the faded pixel light ...
    storage.lights[1] = &light; // ... copied as first vertex light
    SetupForwardBaseLights(storage.block);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    EXPECT_TRUE(KeywordOn("VERTEXLIGHT_ON"));
    // 2 x intensity x (1 - 0.25).
    EXPECT_FLOAT_EQ(1.5f, params.GetVectorParam(kShaderVecLightColor0).x);
    // Unused slots get a black colour, so lights from an earlier object do not remain in them.
    EXPECT_EQ(0.0f, params.GetVectorParam(BuiltinVectorParam(kShaderVecLightColor0 + 1)).x);
    const Vector4f atten = params.GetVectorParam(kShaderVec4LightAtten0);
    EXPECT_FLOAT_EQ(1.0f, atten.x);
    EXPECT_EQ(1.0f, atten.y);
    // Each position vector holds one coordinate of four lights, so x here is the first light's x
    // and y is the x of the empty second slot.
    EXPECT_EQ(3.0f, params.GetVectorParam(kShaderVec4LightPosX0).x);
    EXPECT_EQ(0.0f, params.GetVectorParam(kShaderVec4LightPosX0).y);
    // No main light: its colour is cleared.
    EXPECT_EQ(0.0f, params.GetVectorParam(kShaderVecLightColor0Pixel).x);

    // Without vertex lights the keyword goes off and the vectors stay.
    storage.block.vertexCount = 0;
    SetupForwardBaseLights(storage.block);
    EXPECT_FALSE(KeywordOn("VERTEXLIGHT_ON"));
    EXPECT_EQ(3.0f, params.GetVectorParam(kShaderVec4LightPosX0).x);

    // The additive pass gets the fade; a point light writes w = 1.
    SetupForwardAddLight(light, 0.25f);
    EXPECT_EQ(Vector4f(3, 4, 5, 1), params.GetVectorParam(kShaderVecWorldSpaceLightPos0));
    // Intensity 1 x fade 0.25. The factor of 2 in the vertex light colour is not applied here.
    EXPECT_FLOAT_EQ(0.25f, params.GetVectorParam(kShaderVecLightColor0Pixel).x);
    EXPECT_TRUE(KeywordOn("POINT"));
    EXPECT_FALSE(KeywordOn("SPOT"));
    // The point light matrix scales by 1 / range.
    const Vector3f local = params.GetMatrixParam(kShaderMatLightMatrix).MultiplyPoint3(Vector3f(8, 4, 5));
    // The point is 5 units from the light along x, which is its range, so it lands at (8 - 3) / 5
    // = 1.
    EXPECT_NEAR(1.0f, local.x, 1e-5f);
}

TEST_F(LightSetupTest, ShadowCullDataDistanceSphereAndObliqueProjection)
{
    Camera& camera = NewCamera("Camera");
    camera.SetFar(1000.0f);
    camera.SetFov(60.0f);
    quality->SetShadowDistance(150.0f);
    // 1 asks for culling with a sphere; 0, set further down, turns the sphere off.
    quality->SetShadowProjection(1);
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), data);
    EXPECT_FLOAT_EQ(150.0f, data.shadowDistance);
    // The shadow distance as a part of the far distance, 150 / 1000.
    EXPECT_FLOAT_EQ(0.15f, data.farPlaneScale);
    EXPECT_TRUE(data.useSphereCulling);
    // With 60 degrees this is 0.4 x 2/3 = 0.267. The centre lies 0.267 x 150 = 40 ahead and the
    // radius is 0.733 x 150 = 110, so the sphere just reaches the shadow distance of 150.
    const float f = 0.4f * (1.0f - 60.0f / 180.0f);
    EXPECT_NEAR(0.7333333f * 150.0f, data.shadowCullRadius, 1e-3f);
    // In front of the camera, which looks down +z.
    EXPECT_NEAR(f * 150.0f, data.shadowCullCenter.z, 1e-3f);
    // Plane 5 is the far plane. The two plane sets share the same base and differ in how far they
    // reach: the camera's goes to 1000, the shadow set to 150.
    EXPECT_NEAR(data.baseFarDistance + 1000.0f, data.cameraCullPlanes[5].distance, 1e-3f);
    EXPECT_NEAR(data.baseFarDistance + 150.0f, data.shadowCullPlanes[5].distance, 1e-3f);

    quality->SetShadowProjection(0);
    SetupShadowCullData(camera, camera.GetPosition(), data);
    EXPECT_FALSE(data.useSphereCulling);
    // Without the sphere the radius is made so large that a distance test against it does not
    // exclude anything in a normal scene.
    EXPECT_EQ(1e15f, data.shadowCullRadius);

    // An oblique projection is replaced by the camera's standard one.
    Matrix4x4f standard = camera.GetWorldToClipMatrix();
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // One changed entry in the depth row is enough to make the projection oblique. The standard
    // matrix was read before this, since it is the expected result.
    oblique.Get(2, 0) = 0.5f;
    camera.SetProjectionMatrix(oblique);
    SetupShadowCullData(camera, camera.GetPosition(), data);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(standard, data.worldToClip, 1e-4f));
}

TEST_F(LightSetupTest, NoShadowKeywordsLeaveOtherKeywordsAlone)
{
    // The lightmap keyword stands for those that have nothing to do with shadows.
    const int other = GetShaderKeyword("LIGHTMAP_ON");
    EnableShaderKeyword(other);
    EnableShaderKeyword(GetShaderKeyword("SHADOWS_SOFT"));
    SetNoShadowsKeywords();
    EXPECT_TRUE(KeywordOn("SHADOWS_OFF"));
    // The shadow keywords exclude one another, so turning on SHADOWS_OFF has to clear a variant
    // left from an earlier object, and it must do so without resetting the whole set.
    EXPECT_FALSE(KeywordOn("SHADOWS_SOFT"));
    EXPECT_TRUE(KeywordOn("LIGHTMAP_ON"));
}
} // namespace
