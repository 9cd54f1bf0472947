// Cameras rendering into textures other than their target on the real
// OpenGL ES 2.0 device: a depth texture sampled by a later quad, and the
// six faces of a cube render texture. Quads are renderers in the scene, each
// drawing one colour; read back with glReadPixels.

#include "SceneQuadsGLES20TestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
const char* const kDepthShader = "Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = "
                                 "\"Opaque\" } Pass { Color (1, 1, 1, 1) } } }";

using CameraOffscreenGLES20Test = SceneQuadsGLES20Test;
} // namespace

TEST_F(CameraOffscreenGLES20Test, AQuadSamplingTheDepthTextureShowsTheDepthBehindIt)
{
    ASSERT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth]);
    Material* depth = NewMaterial(kDepthShader);
    GetScriptMapper().AddShader(depth->GetShader()->GetInstanceID(), "Hidden/Camera-DepthTexture");
    // Only "RenderType" objects reach the depth texture: the sampling quad
    // has no such tag.
    Material* show = NewMaterial(
        "Shader \"Test/ShowDepth\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Cull Off ZTest Always "
        "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\n"
        "void main() { gl_FragColor = vec4(texture2D(_CameraDepthTexture, gl_FragCoord.xy / vec2(480.0, "
        "320.0)).rrr, 1.0); }\n#endif\n\" } } } } }");
    NewQuad(Vector3f(0, 0, 5), Quaternionf::identity, ColorMaterial(1, 0, 0));
    SceneQuadRenderer& front = NewQuad(Vector3f(0, 0, 2), Quaternionf::identity, show);
    (void)front;
    Renderer::UpdateAllRenderers();

    Camera& camera = NewCameraAt(Vector3f(0, 0, 0));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2);
    camera.SetNear(0.3f);
    camera.SetFar(10.3f);
    camera.SetDepthTextureMode(1);
    ClearTo(0, 0, 0, 1);
    RenderAllCameras();
    // Orthographic depth is linear: (5 - 0.3) / 10 of the way to the far
    // plane; the sampling quad's own depth would give 0.17.
    const int expected = int(0.47f * 255.0f + 0.5f);
    const std::vector<uint8_t> frame = Capture();
    ExpectNear(expected, expected, expected, PixelAt(frame, kWidth / 2, kHeight / 2), 6);
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}

TEST_F(CameraOffscreenGLES20Test, ACubeRenderPutsEachDirectionOnItsFace)
{
    ASSERT_TRUE(gGraphicsCaps.hasRenderToCubemap);
    struct Side
    {
        Vector3f position;
        Quaternionf rotation;
        float r, g, b;
    } sides[6] = {
        {Vector3f(3, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) / 2), 1, 0, 0},
        {Vector3f(-3, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) / 2), 0, 1, 0},
        {Vector3f(0, 3, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI) / 2), 0, 0, 1},
        {Vector3f(0, -3, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI) / 2), 1, 1, 0},
        {Vector3f(0, 0, 3), Quaternionf::identity, 1, 0, 1},
        {Vector3f(0, 0, -3), Quaternionf::identity, 0, 1, 1},
    };
    for (const Side& side : sides)
        NewQuad(side.position, side.rotation, ColorMaterial(side.r, side.g, side.b));
    Renderer::UpdateAllRenderers();
    Camera& camera = NewCameraAt(Vector3f(0, 0, 0));

    RenderTexture* cube = GetRenderBufferManager().GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, true,
                                                                 false, 1);
    ASSERT_NE(nullptr, cube);
    ASSERT_TRUE(camera.RenderToCubemap(cube, 0x3F));
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(testing::Message() << "face " << face);
        RenderTexture::SetActive(cube, face);
        ExpectNear(int(sides[face].r * 255), int(sides[face].g * 255), int(sides[face].b * 255), ReadPixel(32, 32), 3);
        // Around the quad: the clear colour.
        ExpectNear(0, 0, 0, ReadPixel(2, 2), 3);
    }
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(cube);
}
