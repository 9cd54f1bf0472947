// Depth textures and cube renders on the recording device: the built-in
// depth shaders come from the resources file through the script mapper;
// the device remembers every view matrix a face render sets.

#include "OffscreenCameraTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
class DepthAndCubeTest : public OffscreenCameraTest
{
protected:
    void SetUp() override
    {
        OffscreenCameraTest::SetUp();
        // The resources must be loaded before the shaders are fetched, and the mapper must be in
        // its slot before GetScriptMapper is used in the loop.
        LoadBuiltinResources();
        mapper = Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kScriptMapperIndex, mapper);
        for (const char* name : {"Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader"})
        {
            Shader* shader = GetBuiltinResource<Shader>(name);
            // A failure here skips the test body but TearDown still runs. The mapper has been set
            // by then, so it can be destroyed as usual.
            ASSERT_NE(nullptr, shader) << name;
            GetScriptMapper().AddShader(shader->GetInstanceID(), shader->GetName());
        }
    }
    void TearDown() override
    {
        // The slot is emptied first so that the table doesn't point at a destroyed mapper.
        SetManagerInTable(kScriptMapperIndex, nullptr);
        Object::DestroyLocked(mapper);
        OffscreenCameraTest::TearDown();
    }
    Camera& NewCameraAt(const Vector3f& position)
    {
        Camera& camera = NewCamera("Camera");
        TransformOf(*camera.GetGameObjectPtr()).SetPosition(position);
        camera.SetClearFlags(kCameraClearSolidColor);
        return camera;
    }
    Object* mapper = nullptr;
};
} // namespace

namespace
{
// The filter is a plain function with no room for a result, so it leaves what it saw in these
// globals. If they are still null after a render, the filter didn't run.
RenderTexture* g_SeenDepth = nullptr;
RenderTexture* g_SeenNormals = nullptr;
void NoteDepthTextures(Object* component, RenderTexture*, RenderTexture*)
{
    // The cast holds because the test registers the camera itself as the filter's component. The
    // filter runs during the render, while the camera still has its depth textures.
    const Camera& camera = *static_cast<Camera*>(component);
    g_SeenDepth = camera.GetDepthTexture();
    g_SeenNormals = camera.GetDepthNormalsTexture();
}
} // namespace

TEST_F(DepthAndCubeTest, BothDepthTexturesRenderFirstEachIntoItsOwnTemporary)
{
    Camera& camera = NewCameraAt(Vector3f(0, 0, 0));
    // The mode is a bit mask: 1 asks for depth and 2 for depth with normals, so 3 asks for both.
    camera.SetDepthTextureMode(3);
    camera.AddImageFilter(ImageFilter{&camera, &NoteDepthTextures, false, false});
    // Drops what setup recorded, so the clears counted below belong to this render alone.
    device.ClearCalls();
    // Render is called directly here and not through the render manager's loop, so the test makes
    // the camera current itself.
    GetRenderManager().SetCurrentCamera(&camera);
    camera.Render(kRenderFlagSetRenderTarget, nullptr, std::string());

    // Depth clears white, depth-normals to the flat normal, then the camera.
    const std::vector<std::string> clears = Arguments("Clear");
    // Calls are listed in the order they were made, so the positions in this list prove the order
    // of the passes.
    ASSERT_EQ(3u, clears.size());
    EXPECT_EQ("7 1 1 1 1 1 0", clears[0]);
    EXPECT_EQ("7 0.5 0.5 1 1 1 0", clears[1]);
    ASSERT_NE(nullptr, g_SeenDepth);
    ASSERT_NE(nullptr, g_SeenNormals);
    EXPECT_NE(g_SeenDepth, g_SeenNormals);
    EXPECT_EQ(kRTFormatDepth, g_SeenDepth->GetColorFormat());
    EXPECT_EQ(kRTFormatARGB32, g_SeenNormals->GetColorFormat());
    EXPECT_EQ(480, g_SeenDepth->GetWidth());
    ShaderLang::PropertySheet* global = ShaderLang::GetGlobalProperties();
    ASSERT_NE(nullptr, global);
    const ShaderLang::TexEnv* depthEnv = global->GetTexEnv(FastPropertyName("_CameraDepthTexture"));
    const ShaderLang::TexEnv* normalsEnv = global->GetTexEnv(FastPropertyName("_CameraDepthNormalsTexture"));
    ASSERT_NE(nullptr, depthEnv);
    ASSERT_NE(nullptr, normalsEnv);
    // The global properties still name the textures after the render, so they can be compared with
    // what the filter saw.
    EXPECT_EQ(g_SeenDepth->GetTextureID(), depthEnv->GetAssignedTexture());
    EXPECT_EQ(g_SeenNormals->GetTextureID(), normalsEnv->GetAssignedTexture());
    // Given back at the end of the camera's render.
    EXPECT_EQ(nullptr, camera.GetDepthTexture());
    EXPECT_EQ(nullptr, camera.GetDepthNormalsTexture());
    // Both temporaries are back in the pool, not merely forgotten by the camera.
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}

TEST_F(DepthAndCubeTest, SoftParticlesKeywordOnlyWithADepthTextureRequest)
{
    Camera& camera = NewCameraAt(Vector3f(0, 0, 0));
    static const int keyword = GetShaderKeyword("SOFTPARTICLES_ON");
    // Switched on beforehand, so the check below proves that a camera with no request turns the
    // keyword off and doesn't just leave it alone.
    EnableShaderKeyword(keyword);
    camera.RenderDepthTextures();
    EXPECT_EQ(0u, GetShaderKeywordSet() & ShaderKeywordBit(keyword));
    // Without quality settings soft particles are off: a request alone does
    // not switch it on.
    camera.SetDepthTextureMode(1);
    camera.RenderDepthTextures();
    EXPECT_EQ(0u, GetShaderKeywordSet() & ShaderKeywordBit(keyword));
    camera.ReleaseDepthTextures();

    // "Beautiful" has soft particles: on with a depth request, off without.
    QualitySettings* quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset fills in the quality levels, so it has to come before level 4 is selected.
    quality->Reset();
    SetManagerInTable(kQualitySettingsIndex, quality);
    quality->SetCurrentIndex(4, false);
    // Guards the table below: if this level had no soft particles, the cases expecting the keyword
    // on would fail for the wrong reason.
    ASSERT_TRUE(quality->GetCurrent().softParticles);
    struct Case
    {
        int mode;
        bool on;
    } cases[] = {{1, true}, {2, false}, {0, false}, {3, true}};
    // The keyword follows bit 1 of the mode: 2 & 1 is 0, so depth-normals alone leaves it off,
    // while 3 & 1 is 1. The order of the cases makes it go off after on, and on again after off.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        camera.SetDepthTextureMode(c.mode);
        camera.RenderDepthTextures();
        EXPECT_EQ(c.on, (GetShaderKeywordSet() & ShaderKeywordBit(keyword)) != 0);
        // Gives the temporaries back, so the next mode starts with none held.
        camera.ReleaseDepthTextures();
    }
    SetManagerInTable(kQualitySettingsIndex, nullptr);
    Object::DestroyLocked(quality);
}

TEST_F(DepthAndCubeTest, ACubeRenderPutsEverythingBack)
{
    // Three different coordinates, so a swapped axis or a wrong sign shows up in the matrices.
    Camera& camera = NewCameraAt(Vector3f(1, 2, 3));
    RenderTexture& ownTarget = NewTexture(480, 320, kDepthFormat24);
    camera.SetTargetTexture(&ownTarget);
    // Field of view, aspect and target all differ from what a square cube face uses, so a setting
    // left behind by the render would be noticed.
    camera.SetFov(40);
    camera.SetAspect(2.0f);
    Matrix4x4f explicitView;
    explicitView.SetTranslate(Vector3f(5, 5, 5));
    // This override doesn't survive the render. It is set once, so the round with mask 0 begins
    // with it and the next round begins with the matrix that follows the transform.
    camera.SetWorldToCameraMatrix(explicitView);
    RenderTexture& cube = NewTexture(64, 64, kDepthFormat24);
    // NewTexture hands out a 2D texture, so it is released before it is switched to a cube map.
    cube.Release();
    cube.SetCubemap(true);

    // One bit per face: 0 asks for none and 0x3F for all six. An empty mask still succeeds and has
    // to restore the same settings.
    for (int mask : {0, 0x3F})
    {
        SCOPED_TRACE(mask);
        // Emptied each round, so after the loop the list holds just the views of the six-face
        // round.
        device.views.clear();
        device.ClearCalls();
        EXPECT_TRUE(camera.RenderToCubemap(&cube, mask));
        EXPECT_EQ(40.0f, camera.GetFov());
        EXPECT_EQ(2.0f, camera.GetAspect());
        EXPECT_EQ(&ownTarget, camera.GetTargetTexture());
        // The world-to-camera matrix follows the transform again.
        Matrix4x4f expected;
        expected.SetTranslate(Vector3f(-1, -2, -3));
        // The camera looks down negative z, so the third row is 3 - z. The camera's own position,
        // z = 3, lands on 0.
        expected.Get(2, 2) = -1;
        expected.Get(2, 3) = 3;
        EXPECT_TRUE(Matrix4x4f::CompareApproximately(expected, camera.GetWorldToCameraMatrix(), 1e-5f));
        if (mask == 0)
        {
            EXPECT_EQ(0, device.CountCalls("Clear"));
        }
    }
    // The six faces each looked from the camera's position with its rotation.
    const float rows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    // Counts the faces found so far and is also the next row set to look for. The faces must come
    // in this order, but other views may lie between them: one that doesn't match is passed over.
    int face = 0;
    for (const Matrix4x4f& view : device.views)
    {
        // Stops once all six are found; rows has no entry 6.
        if (face == 6)
            break;
        Matrix4x4f rotation;
        rotation.SetIdentity();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rotation.Get(r, c) = rows[face][r][c];
        Matrix4x4f translation, expected;
        translation.SetTranslate(Vector3f(-1, -2, -3));
        // The translation applies first, moving the camera's position to the origin, and then the
        // face's rotation turns the world. For face 0 the last column becomes (3, 2, 1). A point
        // one unit along x from the camera ends up at (0, 0, -1), straight ahead.
        MultiplyMatrices4x4(&rotation, &translation, &expected);
        if (Matrix4x4f::CompareApproximately(expected, view, 1e-5f))
            ++face;
    }
    EXPECT_EQ(6, face);
}

TEST_F(DepthAndCubeTest, CubeRendersRefuseWhatTheyCannotFill)
{
    Camera& camera = NewCameraAt(Vector3f(0, 0, 0));
    RenderTexture& flat = NewTexture(64, 64, kDepthFormat24);
    Cubemap* alpha = static_cast<Cubemap*>(Object::CreateByClassID(ClassID::Cubemap, 0, kMemBaseObject,
                                                                    kCreateObjectDefault));
    alpha->Reset();
    alpha->InitStorage(16, 16, kTexFormatAlpha8, 0, 6);
    struct Case
    {
        const char* name;
        // Wrapping each call in a function lets both overloads of RenderToCubemap share one loop.
        // The null case needs its cast, since a bare nullptr would fit either pointer type.
        std::function<bool()> render;
        const char* message;
    } cases[] = {
        {"2D texture as cube", [&] { return camera.RenderToCubemap(&flat, 0x3F); }, "Render texture must be a cubemap"},
        {"null cubemap", [&] { return camera.RenderToCubemap(static_cast<Cubemap*>(nullptr), 0x3F); },
         "Cubemap is null"},
        {"alpha cubemap", [&] { return camera.RenderToCubemap(alpha, 0x3F); },
         "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the single message counted belongs to that call.
        LogCapture log;
        EXPECT_FALSE(c.render());
        EXPECT_EQ(1u, log.CountContaining(c.message));
    }
    // Switched off only after the loop, so the refusals above have their own causes. The cube
    // below is otherwise valid, which leaves the missing capability as the reason for the false
    // result.
    gGraphicsCaps.hasRenderToCubemap = false;
    RenderTexture& cube = NewTexture(64, 64, kDepthFormat24);
    cube.Release();
    cube.SetCubemap(true);
    LogCapture log;
    EXPECT_FALSE(camera.RenderToCubemap(&cube, 0x3F));
    // A device that can't do this is refused silently, unlike the wrong arguments above, which
    // each log a message.
    EXPECT_EQ(0u, log.Count());
    Object::DestroyLocked(alpha);
}
