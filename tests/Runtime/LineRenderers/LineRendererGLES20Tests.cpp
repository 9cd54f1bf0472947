// A LineRenderer drawn with a material's pass on the real OpenGL ES 2.0
// device over Mesa, read back with glReadPixels: the ribbon covers exactly
// the pixels between its points and half its width either side.

#include "Runtime/LineRenderers/LineRenderer.h"
#include "ShaderAssetTestContext.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

using namespace ShaderAssetTestContext;

namespace
{
// Red, in the frame of the model-view-projection matrix.
const char kRedShader[] =
    "Shader \"Red\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n\" } } } } }";

class LineRendererGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // 100 pixels a unit, (0, 0) at the centre of the 480 x 320 drawable.
        Matrix4x4f ortho;
        ortho.SetOrtho(-2.4f, 2.4f, -1.6f, 1.6f, 0.1f, 100.0f);
        Device().SetProjectionMatrix(ortho);
    }
    void TearDown() override
    {
        if (m_Line != nullptr)
            Object::DestroyLocked(m_Line);
        DestroyShaderAssets();
        GLES20DeviceTest::TearDown();
    }
    LineRenderer& NewLine()
    {
        m_Line = static_cast<LineRenderer*>(
            Object::CreateByClassID(ClassID::LineRenderer, 0, kMemBaseObject, kCreateObjectDefault));
        m_Line->Reset();
        return *m_Line;
    }

private:
    LineRenderer* m_Line = nullptr;
};
} // namespace

TEST_F(LineRendererGLES20Test, TheRibbonCoversItsPixelsAndNoOthers)
{
    Orrex::Material& material = NewMaterial(kRedShader);
    LineRenderer& line = NewLine();
    // No camera is current, so camera space is world space: the points lie
    // 10 in front of the eye, from x = -1 to 1, 0.4 wide.
    line.SetPosition(0, Vector3f(-1, 0, -10));
    line.SetPosition(1, Vector3f(1, 0, -10));
    line.SetWidth(0.4f, 0.4f);

    ClearTo(0, 0, 0, 1);
    const ChannelAssigns* channels = material.SetPass(0);
    ASSERT_NE(nullptr, channels);
    line.Render(0, *channels);
    const std::vector<uint8_t> frame = Capture();

    int wrong = 0;
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const bool inside = x >= 140 && x < 340 && y >= 140 && y < 180;
            const Pixel expected = inside ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 0, 255};
            const Pixel actual = PixelAt(frame, x, y);
            covered += actual.r == 255 ? 1 : 0;
            if (!(actual == expected) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << actual << " instead of " << expected;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(200 * 40, covered);
}
