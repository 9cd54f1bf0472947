// Cameras clearing their viewports on the real OpenGL ES 2.0 device, read
// back with glReadPixels.

#include "CameraGLES20TestContext.h"

namespace
{
class CameraClearGLES20Test : public CameraGLES20Test
{
protected:
    Camera& NewCamera(const char* name, float depth, const Rectf& rect, int clearFlags, const ColorRGBAf& color)
    {
        Camera& camera = static_cast<Camera&>(Add(NewGameObject(name), ClassID::Camera));
        camera.SetDepth(depth);
        camera.SetNormalizedViewportRect(rect);
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(color);
        return camera;
    }
    // PNG-style coordinates: y from the top.
    static void ExpectColor(const std::vector<uint8_t>& pixels, int x, int yFromTop, int r, int g, int b)
    {
        // glReadPixels returns the bottom row first, so the row is flipped: yFromTop 0 reads row
        // kHeight - 1.
        const Pixel p = PixelAt(pixels, x, kHeight - 1 - yFromTop);
        SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << yFromTop << ") is " << p);
        // Allows a small rounding difference; 0.8 is 204 and 0.2 is 51 on the 0 to 255 scale.
        EXPECT_NEAR(r, p.r, 3);
        EXPECT_NEAR(g, p.g, 3);
        EXPECT_NEAR(b, p.b, 3);
    }
};
} // namespace

TEST_F(CameraClearGLES20Test, EachCameraClearsItsOwnPartOfTheScreenInDepthOrder)
{
    ClearTo(0, 0, 0, 1);
    // A and B share a depth but don't overlap, so their order can't change the picture. C overlaps
    // both and has to clear after them.
    NewCamera("A", 0, Rectf(0, 0, 0.5f, 1), kCameraClearSolidColor, ColorRGBAf(0.8f, 0.2f, 0.2f, 1));
    NewCamera("B", 0, Rectf(0.5f, 0, 0.5f, 1), kCameraClearSolidColor, ColorRGBAf(0.2f, 0.8f, 0.2f, 1));
    NewCamera("C", 1, Rectf(0.25f, 0.25f, 0.5f, 0.5f), kCameraClearSolidColor, ColorRGBAf(0.2f, 0.2f, 0.8f, 1));
    // D is disabled and E clears nothing. Both cover the screen with a white background, so a
    // clear by either would spoil the samples below.
    NewCamera("D", 2, Rectf(0, 0, 1, 1), kCameraClearSolidColor, ColorRGBAf(1, 1, 1, 1)).SetEnabled(false);
    NewCamera("E", 3, Rectf(0, 0, 1, 1), kCameraClearNothing, ColorRGBAf(1, 1, 1, 1));
    RenderAllCameras();

    const std::vector<uint8_t> pixels = Capture();
    ExpectColor(pixels, 60, 160, 204, 51, 51);
    ExpectColor(pixels, 200, 20, 204, 51, 51);
    ExpectColor(pixels, 420, 160, 51, 204, 51);
    ExpectColor(pixels, 280, 300, 51, 204, 51);
    ExpectColor(pixels, 240, 160, 51, 51, 204);
    // C's edges: its rect is 120..359 by 80..239.
    ExpectColor(pixels, 119, 160, 204, 51, 51);
    // On a 480 by 320 screen the left edge is 0.25 * 480 = 120 and the right is 0.75 * 480 = 360,
    // which is the first column outside.
    ExpectColor(pixels, 120, 160, 51, 51, 204);
    ExpectColor(pixels, 360, 160, 51, 204, 51);
    ExpectColor(pixels, 200, 79, 204, 51, 51);
    ExpectColor(pixels, 200, 80, 51, 51, 204);
    // x = 240 is the first column of B, so just above C the colour is already green.
    ExpectColor(pixels, 240, 79, 51, 204, 51);
    // The scissor is off again after the clears.
    EXPECT_FALSE(Device().IsScissorEnabled());
}

TEST_F(CameraClearGLES20Test, ADepthOnlyClearKeepsTheColourUnderIt)
{
    ClearTo(0, 0, 0, 1);
    NewCamera("A", 0, Rectf(0, 0, 1, 1), kCameraClearSolidColor, ColorRGBAf(0.2f, 0.8f, 0.2f, 1));
    NewCamera("B", 1, Rectf(0, 0, 0.5f, 1), kCameraClearDepthOnly, ColorRGBAf(1, 1, 1, 1));
    RenderAllCameras();
    const std::vector<uint8_t> pixels = Capture();
    // This pixel lies inside B. White here would mean that the depth-only clear had also written
    // its background colour.
    ExpectColor(pixels, 60, 160, 51, 204, 51);
    ExpectColor(pixels, 420, 160, 51, 204, 51);
}
