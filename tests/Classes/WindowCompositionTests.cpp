// The window as the host composes it on the real surface: the launch image
// view with its image and loading indicator over the GL view until the first
// level is loaded, upright in every orientation, and the GL view's picture
// turned by its orientation into the portrait screen.
#include "HostTestContext.h"

#include "Classes/CreateWindowAndContext.h"
#include "Classes/OrientationSupport.h"
#include "Classes/WindowComposition.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ScreenManager.h"

#include <png.h>

#include <cstring>
#include <fstream>

namespace
{
// Pure colours, which a 16-bit surface keeps exactly.
const uint8_t kRed[3] = {255, 0, 0}, kBlue[3] = {0, 0, 255}, kGreen[3] = {0, 255, 0};

// A 320 x 480 launch image: red above, blue below, a green corner square
// top left, so that a turn or a flip shows.
void WriteLaunchImage(const std::string& path)
{
    const int width = 320, height = 480;
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* colour = x < 40 && y < 40 ? kGreen : y < height / 2 ? kRed : kBlue;
            std::memcpy(&rgba[(size_t(y) * width + x) * 4], colour, 3);
        }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) << image.message;
}

struct Window
{
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;

    bool Is(int x, int y, const uint8_t colour[3], int tolerance = 2) const
    {
        const uint8_t* pixel = &rgba[(size_t(y) * width + x) * 4];
        for (int i = 0; i < 3; ++i)
            if (std::abs(pixel[i] - colour[i]) > tolerance)
                return false;
        return true;
    }
};

Window Compose()
{
    Window window;
    EXPECT_TRUE(ComposeWindowPicture(&window.rgba, &window.width, &window.height));
    return window;
}

class WindowCompositionTest : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ForgetLaunchImage();
    }
    void TearDown() override
    {
        ForgetLaunchImage();
        HostTest::TearDown();
    }

    // The surface blue with a red square of 40 pixels at its picture's top
    // left (GL's rows count from the bottom).
    void PaintSurface()
    {
        EAGLSurfaceDesc& surface = GetHostState().surface;
        glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
        glViewport(0, 0, GLsizei(surface.width), GLsizei(surface.height));
        glClearColor(kBlue[0] / 255.0f, kBlue[1] / 255.0f, kBlue[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, GLint(surface.height) - 40, 40, 40);
        glClearColor(kRed[0] / 255.0f, kRed[1] / 255.0f, kRed[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};
} // namespace

TEST_F(WindowCompositionTest, TheLaunchImageAndItsIndicatorCoverTheViewUprightInPortraitAndLandscape)
{
    const uint8_t white[3] = {255, 255, 255};
    for (const char* orientation : {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"})
    {
        SCOPED_TRACE(orientation);
        std::ofstream(sandbox / "Info.json") << "{\"UIInterfaceOrientation\": \"" << orientation << "\"}";
        WriteLaunchImage(sandbox / "Default.png");
        NSBundle::MainBundle().SetBundlePath(sandbox.Path());
        HostTestContext::Player().iosShowActivityIndicatorOnLoading = 0;
        StartHost();
        ASSERT_NE(nullptr, GetHostState().launchImageView);
        GetHostState().loadingIndicator->StartAnimating();
        PaintSurface();
        const Window window = Compose();
        ASSERT_EQ(320, window.width);
        ASSERT_EQ(480, window.height);
        // The image as drawn, whatever the view's turn: nothing of the GL view shows.
        EXPECT_TRUE(window.Is(5, 5, kGreen));
        EXPECT_TRUE(window.Is(300, 20, kRed));
        EXPECT_TRUE(window.Is(20, 460, kBlue));
        EXPECT_TRUE(window.Is(300, 460, kBlue));
        // The large white indicator, 37 points wide, in the middle; its hub
        // and what lies beyond it keep the image.
        int spokes = 0;
        for (int y = 240 - 19; y <= 240 + 19; ++y)
            for (int x = 160 - 19; x <= 160 + 19; ++x)
                spokes += window.Is(x, y, white, 60);
        EXPECT_GT(spokes, 60);
        EXPECT_TRUE(window.Is(160, 240, kRed) || window.Is(160, 240, kBlue));
        EXPECT_TRUE(window.Is(160, 200, kRed));
        // It turns: another composition moves its leading spoke.
        EXPECT_NE(window.rgba, Compose().rgba);
        ReleaseWindowAndContext();
        ForgetLaunchImage();
    }
}

TEST_F(WindowCompositionTest, WithoutALaunchImageTheViewIsBlackAndOnceRemovedTheGameShows)
{
    HostTestContext::Player().iosShowActivityIndicatorOnLoading = -1;
    StartHost();
    PaintSurface();
    const uint8_t black[3] = {0, 0, 0};
    const Window launch = Compose();
    for (int y = 0; y < launch.height; y += 7)
        for (int x = 0; x < launch.width; x += 7)
            ASSERT_TRUE(launch.Is(x, y, black, 0)) << x << "," << y;
    // As prepareRunLoop removes it once the first level is loaded.
    GetHostState().launchImageView.reset();
    const Window game = Compose();
    EXPECT_TRUE(game.Is(5, 5, kRed));
    EXPECT_TRUE(game.Is(160, 240, kBlue));
}

TEST_F(WindowCompositionTest, TheTurnedViewIsComposedTurnedIntoThePortraitWindow)
{
    // Where the view's top-left corner (the red square) lands on the screen.
    struct Case
    {
        int orientation;
        int x, y;
    };
    const Case cases[] = {
        {kPortrait, 5, 5},
        {kPortraitUpsideDown, 314, 474},
        {kLandscapeLeft, 314, 5},
        {kLandscapeRight, 5, 474},
    };
    HostTestContext::Player().iosShowActivityIndicatorOnLoading = -1;
    StartHost();
    GetHostState().launchImageView.reset();
    PrepareRunLoop();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        ApplyOrientation(c.orientation);
        PaintSurface();
        const Window window = Compose();
        ASSERT_EQ(320, window.width);
        ASSERT_EQ(480, window.height);
        EXPECT_TRUE(window.Is(c.x, c.y, kRed));
        // The square is 40 pixels on each side, whichever way it turned.
        int red = 0;
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                red += window.Is(x, y, kRed);
        EXPECT_EQ(1600, red);
        EXPECT_TRUE(window.Is(160, 240, kBlue));
    }
}
