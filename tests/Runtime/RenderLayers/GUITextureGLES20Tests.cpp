// A GUI texture drawn with the built-in GUI texture shader on the real
// OpenGL ES 2.0 device over Mesa and read back: a 200 x 100 rectangle
// nine-sliced with borders of 10 over a 64 x 64 texture, red in its outer
// 10 texels and blue inside, keeps 10 x 10 red corners and a blue centre.
#include "Runtime/RenderLayers/GUITexture.h"
#include "Runtime/Texture/Texture2D.h"
#include "ShaderAssetTestContext.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "Support/TestPaths.h"

#include <fstream>
#include <sstream>
#include <vector>

using namespace ShaderAssetTestContext;

namespace
{
class GUITextureGLES20Test : public GLES20DeviceTest
{
protected:
    void TearDown() override
    {
        if (m_Element != nullptr)
            Object::DestroyLocked(m_Element);
        if (m_Texture != nullptr)
            Object::DestroyLocked(m_Texture);
        GUITexture::CleanupClass();
        DestroyShaderAssets();
        GLES20DeviceTest::TearDown();
    }
    void InstallShader()
    {
        std::ifstream file(TestPath(ORREX_GUI_TEXTURE_SHADER));
        std::stringstream text;
        text << file.rdbuf();
        SetGUITextureShader(*NewMaterial(text.str()).GetShader());
    }
    Texture2D& NewBorderedTexture()
    {
        m_Texture = Texture2D::CreateForScripting(64, 64, kTexFormatRGBA32, false, false);
        std::vector<ColorRGBA32> pixels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const bool border = x < 10 || x >= 54 || y < 10 || y >= 54;
                pixels[size_t(y * 64 + x)] = border ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255);
            }
        m_Texture->SetPixels32(pixels.data(), int(pixels.size()), 0);
        m_Texture->SetFilterMode(0);
        m_Texture->Apply(false, false);
        return *m_Texture;
    }
    GUITexture& NewElement()
    {
        m_Element = static_cast<GUITexture*>(
            Object::CreateByClassID(ClassID::GUITexture, 0, kMemBaseObject, kCreateObjectDefault));
        m_Element->Reset();
        return *m_Element;
    }

private:
    GUITexture* m_Element = nullptr;
    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(GUITextureGLES20Test, NineSlicedBordersKeepTheirPixelSize)
{
    InstallShader();
    GUITexture& element = NewElement();
    element.SetTexture(&NewBorderedTexture());
    element.SetBorders(10, 10, 10, 10);
    // Without a transform the element spans the camera around (0, 0): the
    // inset centres it, (140, 110) to (340, 210), so that the read-back's
    // row order does not matter.
    element.SetPixelInset(Rectf(140 + 240, 110 + 160, 200 - 480, 100 - 320));
    ASSERT_EQ(Rectf(140, 110, 200, 100), element.GetScreenRect(Rectf(0, 0, 480, 320)));

    ClearTo(0, 0, 0, 1);
    element.RenderGUIElement(Rectf(0, 0, 480, 320));
    const std::vector<uint8_t> frame = Capture();
    struct Case
    {
        const char* name;
        int x, y;
        Pixel expected;
    } cases[] = {
        {"lower-left corner", 140, 110, Pixel{255, 0, 0, 255}},
        {"lower-left corner's inner texel", 149, 119, Pixel{255, 0, 0, 255}},
        {"upper-right corner", 339, 209, Pixel{255, 0, 0, 255}},
        {"upper-right corner's inner texel", 330, 200, Pixel{255, 0, 0, 255}},
        {"left border, half way up", 145, 160, Pixel{255, 0, 0, 255}},
        {"centre", 240, 160, Pixel{0, 0, 255, 255}},
        {"just inside the lower-left corner", 150, 120, Pixel{0, 0, 255, 255}},
        {"just inside the upper-right corner", 329, 199, Pixel{0, 0, 255, 255}},
        {"outside, left", 139, 160, Pixel{0, 0, 0, 255}},
        {"outside, above", 240, 210, Pixel{0, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, PixelAt(frame, c.x, c.y));
    }
}
