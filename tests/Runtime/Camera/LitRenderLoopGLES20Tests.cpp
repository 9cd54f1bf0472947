// The vertex-lit loop on the real OpenGL ES 2.0 device: a directional
// light's values reach the linked program, and a quad it lights is redder
// than one on a layer its culling mask leaves out. Read back with
// glReadPixels.

#include "CameraGLES20TestContext.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A 80 x 80 quad around its position facing the camera (normal -z), drawn
// in immediate mode.
class QuadRenderer : public BaseRenderer
{
public:
    // Fills in by hand what UpdateTransformInfo would compute. That override is empty, so both
    // dirty flags are cleared to mark the data as current. The position goes into the matrix and
    // the world bounds, which must agree; the extents of 40 match the corners drawn in Render.
    QuadRenderer(const Vector3f& position, uint32_t layer, Material* material)
        : BaseRenderer(kRendererLine), m_Layer(layer), m_Material(material)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.worldAABB = AABB(position, Vector3f(40, 40, 1));
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(40, 40, 1));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = 0;
        m_TransformDirty = m_BoundsDirty = false;
    }
    // The corners are local, and the world matrix moves them into place. The normal is set before
    // each vertex because immediate mode attaches the current normal to the vertex that follows.
    void Render(int, const ChannelAssigns&) override
    {
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-40, -40}, {-40, 40}, {40, 40}, {40, -40}};
        for (const auto& c : corners)
        {
            device.ImmediateNormal(0, 0, -1);
            device.ImmediateVertex(c[0], c[1], 0);
        }
        device.ImmediateEnd();
    }
    void UpdateTransformInfo() override {}
    uint32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }

private:
    uint32_t m_Layer;
    // Not owned: the material must outlive the renderer.
    Material* m_Material;
};

// Supplies the registered render settings from which the loop takes ambient light and the light
// list.
class LitRenderLoopGLES20Test : public CameraGLES20Test
{
protected:
    void SetUp() override
    {
        CameraGLES20Test::SetUp();
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerInTable(kRenderSettingsIndex, settings);
    }
    void TearDown() override
    {
        // The slot is emptied first, so the table does not point at a destroyed object.
        SetManagerInTable(kRenderSettingsIndex, nullptr);
        Object::DestroyLocked(settings);
        CameraGLES20Test::TearDown();
    }
    // Reads from whichever program is bound at the call, so it must follow the draw of interest
    // directly. The result has room for four floats; a larger uniform would write past it.
    static std::vector<float> UniformValue(const char* name)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        const GLint location = glGetUniformLocation((GLuint)program, name);
        // The filler is far from any expected value, so a uniform that is not found fails the
        // checks instead of passing as 0.
        std::vector<float> values(4, -12345.0f);
        if (location >= 0)
            glGetUniformfv((GLuint)program, location, values.data());
        return values;
    }
    RenderSettings* settings = nullptr;
};
} // namespace

// Draws two equal quads in one loop and differs only their layers, so a difference in color comes
// from the light's culling mask.
TEST_F(LitRenderLoopGLES20Test, ALitVertexPassIsRedderWhereTheLightReachesAndItsValuesReachTheProgram)
{
    material = Material::CreateFromShaderText(
        "Shader \"Test/VertexLit\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } "
        "Material { Diffuse (1,1,1,1) Ambient (1,1,1,1) } Lighting On } } }",
        0);
    ASSERT_NE(nullptr, material);
    settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));

    Orrex::GameObject& lightObject = GameObjectTestContext::NewGameObject("Light");
    // Shining along +z, the camera's view direction, onto the quads' faces.
    Light& light = static_cast<Light&>(GameObjectTestContext::Add(lightObject, ClassID::Light));
    light.SetType(kLightKindDirectional);
    light.SetColor(ColorRGBAf(1, 0, 0, 1));
    // Only bit 0 is set: the quad on layer 0 is lit, the one on layer 1 gets ambient alone.
    light.SetCullingMask(1u << 0);
    // Without this, a light missing from the list would look like a shading fault further down.
    ASSERT_TRUE(light.IsInLightList());

    Orrex::GameObject& cameraObject = GameObjectTestContext::NewGameObject("Camera");
    TransformOf(cameraObject).SetPosition(Vector3f(0, 0, -10));
    Camera& camera = static_cast<Camera&>(GameObjectTestContext::Add(cameraObject, ClassID::Camera));
    camera.SetOrthographic(true);
    // The samples below are taken 100 pixels from the centre, for quads 100 units from it. Change
    // this size, the quad positions and the sample points together.
    camera.SetOrthographicSize(160);
    camera.SetClearFlags(kCameraClearSolidColor);

    // The unlit quad (layer 1) is drawn first, so the lit one's program is
    // the one bound at the end.
    QuadRenderer unlit(Vector3f(100, 0, 0), 1, material);
    QuadRenderer lit(Vector3f(-100, 0, 0), 0, material);
    VisibleNodes nodes(2);
    nodes[0].renderer = &unlit;
    // Copies only the TransformInfo part of the node; the renderer pointer set above is kept.
    static_cast<TransformInfo&>(nodes[0]) = unlit.GetTransformInfo();
    nodes[0].lodFade = 0.999f;
    nodes[1].renderer = &lit;
    static_cast<TransformInfo&>(nodes[1]) = lit.GetTransformInfo();
    nodes[1].lodFade = 0.999f;

    ClearTo(0, 0, 0, 1);
    // Sets up the camera's target and matrices, which the loop needs before it draws.
    camera.SetupRender(kRenderFlagSetRenderTarget);
    DoRenderLoop(camera.GetRenderLoop(), 0, nodes);

    // Read before anything else can bind another program.
    const std::vector<float> color = UniformValue("orrex_LightColor0");
    EXPECT_NEAR(1.0f, color[0], 1e-5f);
    EXPECT_NEAR(0.0f, color[1], 1e-5f);
    EXPECT_NEAR(0.0f, color[2], 1e-5f);

    const std::vector<uint8_t> pixels = Capture();
    const Pixel litPixel = PixelAt(pixels, kWidth / 2 - 100, kHeight / 2);
    const Pixel unlitPixel = PixelAt(pixels, kWidth / 2 + 100, kHeight / 2);
    SCOPED_TRACE(testing::Message() << "lit " << litPixel << " unlit " << unlitPixel);
    // The light is pure red and shines straight onto the face, so it raises red strongly while
    // green stays at the ambient level in both quads.
    EXPECT_GT(litPixel.r, unlitPixel.r + 100);
    EXPECT_NEAR(litPixel.g, unlitPixel.g, 3);
    // Ambient only: half of 0.2 grey.
    EXPECT_NEAR(26, unlitPixel.r, 4);
}
