// The detail renderer's billboards on the real OpenGL ES 2.0 device over
// Mesa, read back with glReadPixels: one billboard stands facing the camera
// at its root, its texture times its vertex colour, cut where the texture
// is clear.

#include "DetailShaderTestFiles.h"
#include "SceneQuadsGLES20TestContext.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
class DetailRendererGLES20Test : public SceneQuadsGLES20Test
{
protected:
    void TearDown() override
    {
        delete m_Renderer;
        GameObjectTestContext::ResetWorld();
        Object::DestroyLocked(m_Data);
        Object::DestroyLocked(m_Texture);
        for (Shader* shader : m_Shaders)
            Object::DestroyLocked(shader);
        SceneQuadsGLES20Test::TearDown();
    }
    void AddShader(const char* file)
    {
        m_Shaders.push_back(&AddListedShader(*static_cast<ScriptMapper*>(mapper), ReadDetailShaderFile(file)));
    }
    // A flat 8 x 4 x 8 terrain of one patch of 8 cells whose cell (4, 0)
    // holds one white billboard, 1 x 1, of a texture green on its right
    // half and clear on its left.
    TerrainData& NewTerrain()
    {
        m_Data = TerrainData::CreateForScript();
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(8, 4, 8));
        m_Texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
        m_Texture->Reset();
        EXPECT_TRUE(m_Texture->InitStorage(8, 8, kTexFormatRGBA32, 0, 1));
        std::vector<ColorRGBA32> pixels(64);
        for (int i = 0; i < 64; ++i)
            pixels[i] = i % 8 < 4 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(0, 200, 0, 255);
        m_Texture->SetPixels32(pixels.data(), int(pixels.size()), 0);
        m_Texture->Apply(true, false);
        DetailDatabase& details = m_Data->GetDetailDatabase();
        details.SetDetailResolution(8, 8);
        std::vector<DetailPrototype> list(1);
        list[0].prototypeTexture = PPtr<Texture2D>(m_Texture);
        list[0].renderMode = kDetailBillboard;
        list[0].minWidth = list[0].maxWidth = 1.0f;
        list[0].minHeight = list[0].maxHeight = 1.0f;
        list[0].healthyColor = list[0].dryColor = ColorRGBAf(1, 1, 1, 1);
        details.SetDetailPrototypes(list);
        const int one = 1;
        EXPECT_TRUE(details.SetDetailLayer(4, 0, 1, 1, 0, &one, 1));
        return *m_Data;
    }

    DetailRenderer* m_Renderer = nullptr;
    TerrainData* m_Data = nullptr;
    Texture2D* m_Texture = nullptr;
    std::vector<Shader*> m_Shaders;
};

bool IsGrass(const Pixel& p)
{
    return p.r < 16 && p.b < 16 && p.g > 100;
}
} // namespace

TEST_F(DetailRendererGLES20Test, ABillboardFacesTheCameraAndShowsOnlyTheOpaqueHalfOfItsTexture)
{
    AddShader("BillboardWavingGrass.shader");
    AddShader("VertexLitDetail.shader");
    AddShader("WavingGrass.shader");
    TerrainData& data = NewTerrain();
    m_Renderer = new DetailRenderer(PPtr<TerrainData>(&data), Vector3f::zero, -1);
    ASSERT_TRUE(m_Renderer->GetMaterial(kDetailBillboard)->GetShader()->IsSupported());
    // Level with the billboard's middle, 4 units in front of its cell.
    Camera& camera = NewCameraAt(Vector3f(4.5f, 0.5f, -4.0f));
    camera.SetBackgroundColor(ColorRGBAf(20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1));
    m_Renderer->Render(camera, 50.0f, 0, 1.0f);
    ASSERT_EQ(1u, camera.GetIntermediateRenderers().size());
    ClearTo(0, 0, 0, 1);
    RenderAllCameras();
    const std::vector<uint8_t> pixels = Capture();

    // The row through the middle: one run of green, from the root to the
    // right edge of the quad (half of its width); the clear colour beside it.
    const int row = kHeight / 2 + 8;
    int first = -1, last = -1, runs = 0;
    for (int x = 0; x < kWidth; ++x)
        if (IsGrass(PixelAt(pixels, x, row)))
        {
            runs += x == last + 1 && last >= 0 ? 0 : 1;
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_EQ(1, runs);
    // 1 unit at a distance of 4 + the root's depth in its cell is about
    // 50 to 62 pixels: the opaque half 25 to 31, blurred a little at its edge.
    EXPECT_GE(last - first + 1, 20);
    EXPECT_LE(last - first + 1, 36);
    ExpectNear(20, 20, 20, PixelAt(pixels, first - 10, row), 3);
    ExpectNear(20, 20, 20, PixelAt(pixels, std::min(last + 10, (int)kWidth - 1), row), 3);
    // A little above half-way up the vertex colour is about 0.85 of white.
    const Pixel middle = PixelAt(pixels, (first + last) / 2, row);
    EXPECT_NEAR(170, middle.g, 20);
    // Nothing above the quad's top (y = 1 is 0.5 above the eye).
    for (int x = 0; x < kWidth; ++x)
        ASSERT_FALSE(IsGrass(PixelAt(pixels, x, kHeight - 8))) << x;
}
