// Trees on the real OpenGL ES 2.0 device over Mesa: the tree renderer draws
// each prototype into its area of "Tree Imposter Texture", read back with
// glReadPixels from the texture itself, and a frame of a near mesh tree and
// a far billboard read back from the screen.

#include "Runtime/Camera/Scene.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "TreeRendererTestContext.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <GLES2/gl2.h>

#include <cmath>

namespace
{
class TreeImposterGLES20Test : public GLES20DeviceTest, public TreeFixture
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        ResetWorld();
        m_Scene = static_cast<Orrex::Scene*>(Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kSceneIndex, m_Scene);
        StartTrees();
        CreateRenderBufferManager();
        LoadTreeShaders();
    }
    void TearDown() override
    {
        FinishTrees();
        SetManagerInTable(kSceneIndex, nullptr);
        Object::DestroyLocked(m_Scene);
        DestroyRenderBufferManager();
        Shader::Cleanup();
        GLES20DeviceTest::TearDown();
    }
    // A four-sided pyramid on the square x, z in [-2, 2], apex at y = 4.
    Mesh& NewPyramidMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->PostLoad(4);
        const Vector3f corners[5] = {Vector3f(-2, 0, -2), Vector3f(2, 0, -2), Vector3f(2, 0, 2), Vector3f(-2, 0, 2),
                                     Vector3f(0, 4, 0)};
        mesh->SetVertices(corners, 5);
        const uint16_t faces[18] = {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0, 0, 1, 2, 0, 2, 3};
        mesh->ReplaceSubMeshIndices(faces, 18, 0, kIndicesAre16Bit);
        mesh->RecalculateBounds();
        m_Objects.push_back(mesh);
        return *mesh;
    }
    // The texture's pixels, bottom row first.
    static std::vector<uint8_t> ReadBack(RenderTexture& texture)
    {
        RenderTexture::SetActive(&texture);
        EXPECT_EQ(RenderTexture::GetActive(), &texture);
        std::vector<uint8_t> pixels((size_t)texture.GetWidth() * texture.GetHeight() * 4);
        glReadPixels(0, 0, texture.GetWidth(), texture.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        RenderTexture::SetActive(nullptr);
        return pixels;
    }

    Orrex::Scene* m_Scene = nullptr;
};
} // namespace

TEST_F(TreeImposterGLES20Test, EachPrototypeIsDrawnInItsAreaOverAClearBackground)
{
    Orrex::GameObject& box = NewBoxTree(); // green (40, 180, 60)
    Orrex::GameObject& pyramid = NewPrefab(&NewPyramidMesh(), {NewTreeMaterial(ColorRGBAf(200 / 255.0f, 60 / 255.0f, 40 / 255.0f, 1))}, "Pyramid");
    TerrainData& data = NewForest(Vector3f(128, 16, 128), {&box, &pyramid}, {Tree(0.5f, 0.5f, 0), Tree(0.5f, 0.75f, 1)});
    TreeRenderer& renderer = NewRenderer(data);
    ASSERT_TRUE(renderer.AreBillboardsOn());

    // Level with the trees, from the south: every tree is far enough for a billboard.
    Camera& viewer = NewCameraAt(Vector3f(64, 3, -200));
    TreeRenderSettings settings;
    settings.meshDistance = 10;
    settings.crossFadeLength = 0;
    renderer.Render(viewer, {}, settings);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 2);
    const ImposterRenderTexture& imposter = *renderer.GetImposterTexture();
    ASSERT_EQ(imposter.GetRedrawCount(), 1);
    RenderTexture& texture = *imposter.GetTexture();
    ASSERT_STREQ(texture.GetName(), "Tree Imposter Texture");
    // Aspects 1.9 / 6 and 3.8 / 4: 82 + 244 texels, nearest 256.
    ASSERT_EQ(texture.GetWidth(), 256);
    ASSERT_EQ(texture.GetHeight(), 256);

    const std::vector<uint8_t> pixels = ReadBack(texture);
    const auto at = [&](int x, int y) {
        const uint8_t* p = &pixels[((size_t)y * texture.GetWidth() + x) * 4];
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    const auto expectColour = [&](int x, int y, int r, int g, int b) {
        SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
        const Pixel p = at(x, y);
        EXPECT_NEAR(p.r, r, 2);
        EXPECT_NEAR(p.g, g, 2);
        EXPECT_NEAR(p.b, b, 2);
        EXPECT_EQ(p.a, 255);
    };
    const auto expectClear = [&](int x, int y) {
        SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
        EXPECT_EQ(at(x, y).a, 0);
    };
    const std::vector<Rectf>& areas = imposter.GetAreas();
    ASSERT_EQ(areas.size(), 2u);
    const auto column = [&](int area, float fraction) {
        return (int)std::floor((areas[area].x + areas[area].width * fraction) * texture.GetWidth());
    };

    // The box fills its area, which the camera's view just fits.
    for (float fx : {0.1f, 0.5f, 0.9f})
        for (int y : {4, 128, 251})
            expectColour(column(0, fx), y, 40, 180, 60);
    // The pyramid: its base across the area, its apex at the top middle.
    expectColour(column(1, 0.5f), 8, 200, 60, 40);
    expectColour(column(1, 0.1f), 8, 200, 60, 40);
    expectColour(column(1, 0.5f), 240, 200, 60, 40);
    expectClear(column(1, 0.05f), 240);
    expectClear(column(1, 0.95f), 240);
    // The inset texels and the rest of the width stay clear.
    for (int y : {4, 128, 251})
    {
        expectClear(0, y);
        expectClear(texture.GetWidth() - 1, y);
    }
    const Pixel background = at(texture.GetWidth() - 1, 128);
    EXPECT_NEAR(background.r, 51, 1);
}

TEST_F(TreeImposterGLES20Test, ANearTreeIsItsMeshAndAFarTreeABillboardOfItsImposter)
{
    // The box tree at the middle and one far south-west, seen from above:
    // one unit is 2.5 pixels, north up.
    TerrainData& data = NewForest(Vector3f(128, 16, 128), {&NewBoxTree()}, {Tree(0.5f, 0.5f), Tree(0.125f, 0.125f)});
    TreeRenderer& renderer = NewRenderer(data);
    Camera& camera = NewCameraAt(Vector3f(64, 60, 64), Vector3f(90, 0, 0));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(64);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1));
    TreeRenderSettings settings; // mesh trees within 50, fading to 55
    renderer.Render(camera, {}, settings);
    EXPECT_EQ(renderer.GetMeshTreeCount(), 1);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 1);
    RenderAllCameras();
    const std::vector<uint8_t> frame = Capture();
    const auto expect = [&](int x, int y, int r, int g, int b) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        const Pixel p = PixelAt(frame, x, y);
        EXPECT_NEAR(p.r, r, 12);
        EXPECT_NEAR(p.g, g, 12);
        EXPECT_NEAR(p.b, b, 12);
    };
    // The mesh tree's top at its root, the clear 2.5 units east of it.
    expect(240, 160, 40, 180, 60);
    expect(247, 160, 20, 20, 20);
    // The billboard stands north of its root: the box seen from above is
    // the middle third of its picture, 2 to 4 units north.
    expect(120, 48, 40, 180, 60);
    expect(120, 41, 20, 20, 20);
    expect(120, 57, 20, 20, 20);
    expect(126, 48, 20, 20, 20);
}
