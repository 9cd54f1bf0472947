// The cloth renderer over a real interactive cloth on the kit, drawn on the
// OpenGL ES 2.0 device over Mesa and read back: missing mesh channels, an
// empty cloth, a game object without a cloth, pausing while invisible (and
// a removed renderer's pause withdrawn), one
// vertex buffer per renderer, and uploads only when something changed
// (counted by the device's upload statistics). And the Pipeline component's
// serialized form.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/ClothRenderer/ClothRenderer.h"
#include "Runtime/ClothRenderer/Pipeline.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Orrex::GameObject;

namespace
{
// Green, plus the first texture coordinate's x in red: a cloth drawn without
// UVs shows (51, 204, 51).
const char kUVShader[] =
    "Shader \"UVGreen\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "varying highp float u;\n"
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; u = _glesMultiTexCoord0.x; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.2 + 0.5 * u, 0.8, 0.2, 1.0); }\n#endif\n\" } } } } }";
// Reads the normal too.
const char kNormalShader[] =
    "Shader \"NormalBlue\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "varying mediump vec3 n;\n"
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; n = _glesNormal; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, abs(n.z), 1.0); }\n#endif\n\" } } } } }";

// The device test's context, held by the physics fixture below.
class DeviceContext : public GLES20DeviceTest
{
public:
    using GLES20DeviceTest::Capture;
    using GLES20DeviceTest::ClearTo;
    using GLES20DeviceTest::Device;
    using GLES20DeviceTest::PixelAt;
    using GLES20DeviceTest::SetUp;
    using GLES20DeviceTest::TearDown;
    // The base class leaves this pure virtual, so it needs a body before the context can be a
    // plain member. It stays empty because googletest never runs this object as a test.
    void TestBody() override {}
};

// Joins two fixtures: the physics one by inheritance and the device one as a member, whose SetUp
// and TearDown must therefore be called by hand. The helpers build a sheet whose place on screen
// is known, draw it through a material's pass and read the pixels back.
class ClothRendererTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Context.SetUp();
        // 100 pixels a unit, (0, 0) at the centre of the drawable; no camera
        // is current, so world space is camera space.
        Matrix4x4f ortho;
        // The view is 4.8 by 3.2 units, which at 100 pixels a unit makes 480 by 320 pixels. World
        // x = 1 lands at 240 + 100 = pixel 340, which is where the tests expect the sheet's right
        // edge.
        ortho.SetOrtho(-2.4f, 2.4f, -1.6f, 1.6f, 0.1f, 100.0f);
        Device().SetProjectionMatrix(ortho);
    }

    // The order matters: the world goes first while the device still exists, then materials, then
    // the shaders, and the device context last of all.
    void TearDown() override
    {
        // Renderers delete their buffers through the device.
        GameObjectTestContext::ResetWorld();
        for (Orrex::Material* material : m_Materials)
            Object::DestroyLocked(material);
        // The fixture records only the materials it creates, so the shaders are looked up by
        // class. They are gathered into a list first, and destroyed once the search is over.
        vector_labeled<Object*> shaders;
        Object::FindAllDerivedObjectPointers(ClassID::Shader, &shaders, false);
        for (Object* shader : shaders)
            Object::DestroyLocked(shader);
        Shader::Cleanup();
        PhysicsTest::TearDown();
        m_Context.TearDown();
    }

    GfxDeviceGLES20& Device() { return m_Context.Device(); }

    // The material is remembered in m_Materials, so TearDown destroys it and a test must not do so
    // itself.
    Orrex::Material& NewMaterial(const char* text)
    {
        Orrex::Material* material = Orrex::Material::CreateFromShaderText(text, 0);
        EXPECT_NE(nullptr, material);
        m_Materials.push_back(material);
        return *material;
    }

    // A 2 x 2 m sheet of n x n quads in the xy plane, facing +z, without
    // UVs.
    Mesh& NewSheetMesh(int n)
    {
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> indices;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
            {
                // Grid steps are mapped onto -1..1. With n = 4, i = 0, 1 and 4 give x = -1, -0.5
                // and 1.
                positions.push_back(Vector3f(2.0f * i / n - 1.0f, 2.0f * j / n - 1.0f, 0.0f));
                normals.push_back(Vector3f(0, 0, 1));
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                // Rows are n + 1 vertices long, so the vertex above a is a + n + 1. With n = 4, j
                // = 1 and i = 2 the corners are 7, 8, 12 and 13, giving triangles 7-8-12 and
                // 8-13-12. Both wind counter-clockwise seen from +z, in agreement with the
                // normals.
                const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        Mesh& mesh = *Keep(static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault)));
        mesh.SetVertices(positions.data(), (uint32_t)positions.size());
        mesh.SetNormals(normals.data(), (uint32_t)normals.size());
        EXPECT_TRUE(mesh.ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, 0));
        return mesh;
    }

    // A still sheet 10 in front of the eye, with its renderer.
    ClothRenderer& NewSheet(Mesh* mesh, InteractiveCloth** clothOut = nullptr)
    {
        // Depth 10 lies well inside the 0.1 to 100 range of the projection.
        GameObject& object = NewObject("Sheet", Vector3f(0, 0, -10));
        InteractiveCloth& cloth = AddTo<InteractiveCloth>(object);
        // Without gravity the sheet stays in place when a test steps the physics, so the expected
        // pixels remain valid.
        cloth.SetUseGravity(false);
        // A null mesh leaves the cloth component without one, which is how the tests get an empty
        // cloth.
        if (mesh != nullptr)
            cloth.SetMesh(mesh);
        if (clothOut != nullptr)
            *clothOut = &cloth;
        return AddTo<ClothRenderer>(object);
    }

    // Selecting the pass comes first, since it yields the channels that Render has to supply. The
    // assertion returns from this helper alone, so the calling test goes on after a failure here.
    void Draw(ClothRenderer& renderer, Orrex::Material& material)
    {
        const ChannelAssigns* channels = material.SetPass(0);
        ASSERT_NE(nullptr, channels);
        renderer.Render(0, *channels);
    }

    // Tests compare this count before and after a draw rather than relying on its absolute value.
    int Uploads() { return Device().GetFrameStats().vertexBufferUploads; }
    std::vector<uint8_t> Capture() { return m_Context.Capture(); }
    static Pixel PixelAt(const std::vector<uint8_t>& pixels, int x, int y) { return DeviceContext::PixelAt(pixels, x, y); }
    // Each colour channel may differ by up to 8 of 255, which leaves room for rounding. Alpha is
    // not compared.
    static void ExpectNear(const Pixel& actual, const Pixel& expected, const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_NEAR(expected.r, actual.r, 8);
        EXPECT_NEAR(expected.g, actual.g, 8);
        EXPECT_NEAR(expected.b, actual.b, 8);
    }
    void Clear() { m_Context.ClearTo(0, 0, 0, 1); }

private:
    DeviceContext m_Context;
    std::vector<Orrex::Material*> m_Materials;
};
} // namespace

// The shader computes red as 0.2 + 0.5 * u. A missing coordinate that reads as 0 gives 0.2 * 255 =
// 51, so any stray value in the channel would show up as a different red.
TEST_F(ClothRendererTest, APassReadingUVsDrawsAClothWithoutUVsWithTheChannelMissing)
{
    InteractiveCloth* cloth = nullptr;
    ClothRenderer& renderer = NewSheet(&NewSheetMesh(4), &cloth);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    Orrex::Material& material = NewMaterial(kUVShader);
    Clear();
    Draw(renderer, material);
    const std::vector<uint8_t> frame = Capture();

    // The channel is reported both as missing from the mesh and as present in the buffer: the pass
    // reads it, so the buffer has to provide something for it.
    EXPECT_NE(0u, renderer.GetMissingChannels() & kShaderChannelMaskTexCoord0);
    EXPECT_NE(0u, renderer.GetBufferChannels() & kShaderChannelMaskTexCoord0);
    // The sheet covers pixels 140..340 by 60..260.
    ExpectNear(PixelAt(frame, 240, 160), {51, 204, 51, 255}, "centre");
    // This point is 5 pixels inside the corner at (140, 60), and the next two are 10 pixels
    // outside an edge, so both the size and the position of the sheet are pinned down.
    ExpectNear(PixelAt(frame, 145, 65), {51, 204, 51, 255}, "corner");
    ExpectNear(PixelAt(frame, 130, 160), {0, 0, 0, 255}, "left of it");
    ExpectNear(PixelAt(frame, 240, 270), {0, 0, 0, 255}, "above it");
    // World bounds: the sheet, in world space.
    AABB bounds;
    // The centre carries the object's z of -10, and the extent is half the 2 m side. Local bounds
    // would have put the centre at z = 0.
    renderer.GetWorldAABB(bounds);
    EXPECT_NEAR(0.0f, bounds.m_Center.x, 1e-4f);
    EXPECT_NEAR(-10.0f, bounds.m_Center.z, 1e-4f);
    EXPECT_NEAR(1.0f, bounds.m_Extent.x, 1e-4f);
    EXPECT_NEAR(1.0f, bounds.m_Extent.y, 1e-4f);
}

TEST_F(ClothRendererTest, AnEmptyClothOrNoClothDrawsNothingAndKeepsZeroBounds)
{
    Orrex::Material& material = NewMaterial(kUVShader);
    ClothRenderer& empty = NewSheet(nullptr);
    // Adding a renderer adds a cloth; a file can still lack it.
    InteractiveCloth* gone = nullptr;
    // The pointer to the cloth is kept so that the component can be destroyed on its own, leaving
    // its renderer behind on the object.
    ClothRenderer& alone = NewSheet(&NewSheetMesh(2), &gone);
    AABB before;
    // Reading real bounds while the cloth exists shows that the zero bounds expected later come
    // from its removal and were not there from the start.
    alone.GetWorldAABB(before);
    EXPECT_NEAR(1.0f, before.m_Extent.x, 1e-4f);
    LogCapture log;
    DestroyObjectImmediateChecked(gone, true);
    alone.MarkTransformChanged();
    for (ClothRenderer* renderer : {&empty, &alone})
    {
        Clear();
        // The count is taken after the clear, so only the two draws that follow could change it.
        const int draws = Device().GetFrameStats().drawCalls;
        Draw(*renderer, material);
        Draw(*renderer, material);
        EXPECT_EQ(draws, Device().GetFrameStats().drawCalls);
        ExpectNear(PixelAt(Capture(), 240, 160), {0, 0, 0, 255}, "centre");
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Center);
        EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Extent);
    }
    // The renderer without a cloth was drawn twice but the message appears once, so it is not
    // repeated every frame. The empty cloth adds none, because its component is there.
    EXPECT_EQ(1u, log.CountContaining("ClothRenderer requires a Cloth component on its game object."));
}

// A renderer may hold at most one pause on its cloth and has to give back exactly that one,
// whatever the setting says by then. The cloth's pause count and the kit's sleeping state are
// checked together.
TEST_F(ClothRendererTest, BecomingVisibleWithdrawsThePauseEvenWhenPausingWasSwitchedOff)
{
    InteractiveCloth* cloth = nullptr;
    ClothRenderer& renderer = NewSheet(&NewSheetMesh(4), &cloth);
    PhysicsKitCloth* kit = cloth->GetKitCloth();
    ASSERT_NE(nullptr, kit);
    EXPECT_TRUE(renderer.GetPauseWhenNotVisible());

    renderer.RendererBecameInvisible();
    // The repeated call must not add a second pause. With a count of 2, the single visible call
    // below would bring it down to 1 and the cloth would sleep on.
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(renderer.IsPausedByRenderer());
    EXPECT_EQ(1, cloth->GetPauseCount());
    EXPECT_TRUE(kit->isSleeping());

    // The setting changes while the pause is still held. If becoming visible looked at the setting
    // alone, it would skip the release and the cloth would never wake.
    renderer.SetPauseWhenNotVisible(false);
    renderer.RendererBecameVisible();
    EXPECT_FALSE(renderer.IsPausedByRenderer());
    EXPECT_EQ(0, cloth->GetPauseCount());
    EXPECT_FALSE(kit->isSleeping());

    // Switched off: becoming invisible leaves the cloth awake.
    renderer.RendererBecameInvisible();
    EXPECT_EQ(0, cloth->GetPauseCount());
    EXPECT_FALSE(kit->isSleeping());

    // A renderer removed while it keeps the cloth asleep lets it go.
    renderer.SetPauseWhenNotVisible(true);
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(kit->isSleeping());
    // Once the renderer is gone no visible call can arrive, so its removal has to withdraw the
    // pause.
    DestroyObjectImmediateChecked(&renderer, true);
    EXPECT_EQ(0, cloth->GetPauseCount());
    EXPECT_FALSE(kit->isSleeping());
}

TEST_F(ClothRendererTest, ActivatingTwiceKeepsOneVertexBuffer)
{
    // Counted before the renderer exists, so the final check of before + 1 covers both its
    // creation and the reactivations.
    const int before = Device().GetVBOCount();
    ClothRenderer& renderer = NewSheet(&NewSheetMesh(2));
    VBO* buffer = renderer.GetVertexBuffer();
    ASSERT_NE(nullptr, buffer);
    GameObject& object = *renderer.GetGameObjectPtr();
    // Each round switches the whole object off and on again. The same pointer and an unchanged
    // count show that the buffer was neither replaced nor joined by another.
    for (int i = 0; i < 2; ++i)
    {
        object.Deactivate(Orrex::kDeactivateByScript);
        object.Activate();
    }
    EXPECT_EQ(buffer, renderer.GetVertexBuffer());
    EXPECT_EQ(before + 1, Device().GetVBOCount());
}

TEST_F(ClothRendererTest, UploadsOnlyOnNewResultsANewChannelOrALostBuffer)
{
    InteractiveCloth* cloth = nullptr;
    ClothRenderer& renderer = NewSheet(&NewSheetMesh(4), &cloth);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    Orrex::Material& uv = NewMaterial(kUVShader);
    Orrex::Material& normal = NewMaterial(kNormalShader);

    // One draw: what happens just before it, the material it uses, and whether it must upload
    // vertices.
    struct Case
    {
        const char* name;
        std::function<void()> before;
        Orrex::Material* material;
        bool uploads;
    };
    // The rows depend on their order, since each starts from the buffer contents and cloth results
    // the previous draw left. The second row expects no upload only because the first has already
    // filled the buffer.
    const Case cases[] = {
        {"first draw", [] {}, &uv, true},
        {"nothing changed", [] {}, &uv, false},
        {"a step's new results", [&] { Step(); }, &uv, true},
        {"results already taken", [] {}, &uv, false},
        {"a new channel (normals)", [] {}, &normal, true},
        {"fewer channels than uploaded", [] {}, &uv, false},
        {"the buffer lost its data", [&] { renderer.GetVertexBuffer()->ReleaseBuffers(); }, &uv, true},
        {"again nothing", [] {}, &uv, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.before();
        // Read after the row's own step, so that only uploads made by the draw are counted.
        const int uploads = Uploads();
        Clear();
        Draw(renderer, *c.material);
        EXPECT_EQ(c.uploads, Uploads() > uploads);
        // Every draw leaves the cloth's results taken, which is why the row after the physics step
        // expects no upload.
        EXPECT_FALSE(cloth->HasNewResults());
        // Drawn every time, uploaded or not.
        const Pixel centre = PixelAt(Capture(), 240, 160);
        // One shader always writes green, the other puts the normal in blue, so the sum is above
        // zero for either as long as the sheet was drawn.
        EXPECT_NE(0, centre.g + centre.b);
    }
    // The normals reached the buffer: the sheet faces the eye.
    Clear();
    // The mesh normals are (0, 0, 1), so abs(n.z) gives full blue, 255. Normals missing from the
    // buffer and read as zero would come out black.
    Draw(renderer, normal);
    ExpectNear(PixelAt(Capture(), 240, 160), {0, 0, 255, 255}, "normal");
}

TEST_F(ClothRendererTest, PipelineWritesOnlyItsGameObject)
{
    GameObject& object = NewObject("Holder", Vector3f(0, 0, 0));
    Pipeline& pipeline = AddTo<Pipeline>(object);
    const std::vector<std::string> layout = FieldLayout(pipeline);
    ASSERT_EQ(1u, layout.size());
    // A search by rfind from position 0 can match only at the start, so this is a prefix test.
    // Whatever follows the type in the entry is left open.
    EXPECT_EQ(0u, layout[0].rfind("m_GameObject PPtr<GameObject> ", 0)) << layout[0];
}
