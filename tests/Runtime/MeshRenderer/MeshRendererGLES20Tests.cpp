// Mesh renderers drawn with a material's pass on the engine's OpenGL ES 2.0
// device over Mesa, read back with glReadPixels: a renderer under a
// non-uniform scale (its pre-scaled copy) and two more through the
// draw-batch queue (a dynamic batch) must cover their rectangles and
// nothing else.
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/GfxDevice/DrawBatchQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Support/EngineStartup.h"
#include "Support/ObjectTeardown.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <string>

namespace
{
// The shader's constant output in 8 bits per channel. The tests clear to black, so a pixel left
// untouched cannot match.
const Pixel kGreen = {0, 255, 0, 255};

// GoogleTest runs this once before the first test of the program, so the engine is started a
// single time rather than per fixture.
class EngineEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartEngineForTests(); }
};
// Registered during static initialisation, before the tests are run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

// One source for both stages, selected by VERTEX and FRAGMENT. The colour is constant and culling
// is off, so neither vertex data nor winding affects the result, just where the triangles land.
const std::string kGreenShader =
    "Shader \"Green\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \""
    "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n"
    "\" } } } } }";

struct Rect
{
    float x0, y0, x1, y1; // in the unit square the projection shows
};

class MeshRendererOnGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        // Comes first, since the calls to Device() below need what the base class sets up.
        GLES20DeviceTest::SetUp();
        SetIsPlaying(true);
        Matrix4x4f ortho;
        // With the identity view, world x and y from 0 to 1 fill the frame, so rectangles can be
        // given as fractions of it.
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        Device().SetProjectionMatrix(ortho);
        Device().SetViewMatrix(Matrix4x4f::identity);
        m_Settings = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        // The queue test expects one shared batch and depends on this setting.
        m_Settings->enableDynamicBatching = true;
        SetManagerInTable(kBuildSettingsIndex, m_Settings);

        m_Quad = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quad->PostLoad(4);
        const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
        m_Quad->SetVertices(corners, 4);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown.
        ASSERT_TRUE(m_Quad->ReplaceSubMeshIndices(triangles, 6, 0, 0));
        m_Material = Orrex::Material::CreateFromShaderText(kGreenShader, 0);
        ASSERT_NE(nullptr, m_Material);
        ASSERT_TRUE(m_Material->GetShader()->IsSupported());
    }
    void TearDown() override
    {
        // The slot is cleared before the settings object is destroyed, so the table does not keep
        // a dangling pointer. The base class goes last, so the device outlives the meshes and
        // shaders made on it.
        SetManagerInTable(kBuildSettingsIndex, nullptr);
        DestroyEveryObject();
        Shader::Cleanup();
        GLES20DeviceTest::TearDown();
    }

    // The unit quad placed over the rectangle.
    MeshRenderer& NewRenderer(const Rect& rect)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        Orrex::GameObject& gameObject = CreateGameObject("quad", kComponents);
        static_cast<MeshFilter*>(gameObject.QueryComponent(ClassID::MeshFilter))->SetSharedMesh(m_Quad);
        Transform& transform = *gameObject.GetTransformComponent();
        // The quad spans 0 to 1, so its first corner lands on (x0, y0) and the scale stretches the
        // opposite one to (x1, y1). All renderers share the one quad mesh.
        transform.SetPosition(Vector3f(rect.x0, rect.y0, 0));
        // z takes the width: a square is uniformly scaled.
        transform.SetLocalScale(Vector3f(rect.x1 - rect.x0, rect.y1 - rect.y0, rect.x1 - rect.x0));
        return *static_cast<MeshRenderer*>(gameObject.QueryComponent(ClassID::MeshRenderer));
    }

    // Pixels whose centres lie inside a rectangle must be green, those
    // whose centres lie outside every one must not; the pixels on an edge
    // are left to the rasteriser.
    void ExpectCovered(const std::vector<Rect>& rects)
    {
        const std::vector<uint8_t> frame = Capture();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Samples at the pixel's centre, hence the half.
                const float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
                const float du = 1.0f / kWidth, dv = 1.0f / kHeight;
                bool inside = false, onEdge = false;
                for (const Rect& r : rects)
                {
                    // Shrunk by one pixel on each side. In a frame 100 pixels wide, a left edge at
                    // 0.1 makes pixels count as inside from 0.11 on.
                    inside = inside || (u > r.x0 + du && u < r.x1 - du && v > r.y0 + dv && v < r.y1 - dv);
                    // Despite the name this holds for the whole rectangle grown by one pixel,
                    // interior included. Its negation therefore means clearly outside all
                    // rectangles, in the example left of 0.09.
                    onEdge = onEdge || (u > r.x0 - du && u < r.x1 + du && v > r.y0 - dv && v < r.y1 + dv);
                }
                const bool green = PixelAt(frame, x, y) == kGreen;
                if ((inside && !green) || (!onEdge && green))
                {
                    // Reports the first five pixels in detail, but counts them all, so a blank
                    // frame does not flood the output.
                    if (wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " not drawn" : " drawn");
                }
            }
        EXPECT_EQ(0, wrong);
    }

    BuildSettings* m_Settings = nullptr;
    Mesh* m_Quad = nullptr;
    Orrex::Material* m_Material = nullptr;
};
} // namespace

TEST_F(MeshRendererOnGLES20Test, ARendererUnderNonUniformScaleCoversItsRectangle)
{
    // 0.35 wide and 0.1 high, so the scale differs between the axes.
    const Rect rect = {0.1f, 0.2f, 0.45f, 0.3f};
    MeshRenderer& renderer = NewRenderer(rect);
    ClearTo(0, 0, 0, 1);
    const ChannelAssigns* pass = m_Material->SetPass(0);
    ASSERT_NE(nullptr, pass);
    const TransformInfo& info = renderer.GetTransformInfo();
    // Render is called directly here, so the world matrix has to be set by hand; the queue is
    // given it with each entry instead.
    Device().SetWorldMatrixAndType(info.worldMatrix, info.transformType);
    renderer.Render(0, *pass);
    // Shows that the draw went through the pre-scaled copy, which the picture alone could not
    // tell.
    ASSERT_NE(nullptr, renderer.GetScaledMesh());
    ExpectCovered({rect});
}

TEST_F(MeshRendererOnGLES20Test, RenderersBatchedThroughTheQueueCoverTheirRectangles)
{
    // Two squares of 0.2 by 0.2 and a rectangle of 0.4 by 0.1, the one with a non-uniform scale.
    const std::vector<Rect> rects = {{0.1f, 0.1f, 0.3f, 0.3f}, {0.6f, 0.1f, 0.8f, 0.3f}, {0.5f, 0.6f, 0.9f, 0.7f}};
    std::vector<MeshRenderer*> renderers;
    for (const Rect& rect : rects)
        renderers.push_back(&NewRenderer(rect));
    ClearTo(0, 0, 0, 1);
    const ChannelAssigns* pass = m_Material->SetPass(0);
    ASSERT_NE(nullptr, pass);
    // The count may already be above zero, so the check below goes by the difference.
    const int batchesBefore = Device().GetFrameStats().batches;
    DrawBatchQueue queue;
    for (MeshRenderer* renderer : renderers)
    {
        const TransformInfo& info = renderer->GetTransformInfo();
        queue.Add(*renderer, 0, *pass, info.worldMatrix, info.transformType);
    }
    // Needed before the statistics and the frame are read, as entries may still be waiting in the
    // queue.
    queue.Flush();
    // The two squares share one dynamic batch; the third, pre-scaled, has
    // another transform type and is drawn alone.
    EXPECT_EQ(batchesBefore + 1, Device().GetFrameStats().batches);
    // The batch count says nothing about placement; this shows that the batched squares kept their
    // own positions.
    ExpectCovered(rects);
}
