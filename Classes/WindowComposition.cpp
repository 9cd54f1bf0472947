/*
 * Composes the player's window in memory, for a PNG, for the window on the display or for a
 * caller. Each screen pixel is carried back through the views' transforms into the GL view and
 * then the launch image view, and takes the nearest pixel of their pictures. The layers go from
 * back to front: black, the GL view with the system's screens, the launch image, the loading
 * indicator. The launch image last read and the indicator's phase outlive a composition, until
 * ForgetLaunchImage resets them.
 */
#include "Classes/WindowComposition.h"

#include "Classes/BackBufferCapture.h"
#include "Classes/EAGLView.h"
#include "Classes/HostState.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/mediaplayer/MovieScreen.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/SystemScreenDrawing.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <cmath>
#include <cstring>

namespace
{
// A picture, RGBA, top row first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // No range check: x and y must lie inside the picture. In a picture 10 wide, pixel (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// The launch image as last read, by the file it came from.
struct LaunchImage
{
    std::string path;
    // Also true after a failed read, so a missing or broken file is not tried again at each
    // composition.
    bool loaded = false;
    Picture picture; // empty: no image
};
LaunchImage g_LaunchImage;
// Steps of the loading indicator's turn, one each composition it animates in.
int g_IndicatorPhase = 0;

// Reads the file only when the path differs from the last one. The reference is to the shared
// cache, so its contents change with a call for another name or with ForgetLaunchImage.
const Picture& LaunchPicture(const std::string& name)
{
    const std::string path = NSBundle::MainBundle().GetBundlePath() + "/" + name + ".png";
    if (g_LaunchImage.loaded && g_LaunchImage.path == path)
        return g_LaunchImage.picture;
    g_LaunchImage = LaunchImage();
    g_LaunchImage.path = path;
    g_LaunchImage.loaded = true;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return g_LaunchImage.picture; // none: the view stays black
    // Must be set before the size is taken: PNG_IMAGE_SIZE computes from it, and libpng converts
    // the file to it whatever its own colour type.
    image.format = PNG_FORMAT_RGBA;
    Picture& picture = g_LaunchImage.picture;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
    {
        ErrorString("The launch image '" + path + "' could not be read: " + image.message);
        png_image_free(&image);
        picture = Picture();
        return picture;
    }
    // Set only after a complete read, so a width of 0 tells the composer that there is no image.
    picture.width = int(image.width);
    picture.height = int(image.height);
    return picture;
}

// A view's placement in its superview: a point of the superview (points)
// into the view's own bounds.
struct Placement
{
    float a, b, c, d;   // the inverse of the view's transform
    float cx, cy;       // its centre in the superview
    float ox, oy;       // its bounds' origin plus half its size
    float width, height;

    explicit Placement(const UIView& view)
    {
        const CGAffineTransform& t = view.GetTransform();
        const float det = t.a * t.d - t.b * t.c;
        // A determinant of 0 has no inverse; zeros take its place and keep infinities out of the
        // mapping.
        const float inv = det != 0.0f ? 1.0f / det : 0.0f;
        a = t.d * inv;
        b = -t.b * inv;
        c = -t.c * inv;
        d = t.a * inv;
        // UIKit applies a transform about the view's centre, so its translation simply moves that
        // centre.
        cx = view.GetCenter().x + t.tx;
        cy = view.GetCenter().y + t.ty;
        const CGRect& bounds = view.GetBounds();
        width = bounds.size.width;
        height = bounds.size.height;
        ox = bounds.origin.x + width * 0.5f;
        oy = bounds.origin.y + height * 0.5f;
    }

    // Goes from the superview to the view, the inverse of drawing. Take a 480 by 320 view centred
    // at (160, 240) and turned by +pi/2, whose inverse is a 0, b -1, c 1, d 0. The screen point
    // (160, 10) has dx 0 and dy -230 and lands at (10, 160), the middle of the view's left edge.
    void Into(float x, float y, float* vx, float* vy) const
    {
        const float dx = x - cx, dy = y - cy;
        *vx = a * dx + c * dy + ox;
        *vy = b * dx + d * dy + oy;
    }
    // The right and bottom edges are outside, which keeps the sampled fraction below 1.
    bool Holds(float vx, float vy) const { return vx >= 0.0f && vy >= 0.0f && vx < width && vy < height; }
};

// The callback for ReadSurfaceFrame; userData must point to a Picture. The picture is changed only
// when the read succeeds.
bool ReadPixels(int width, int height, void* userData)
{
    Picture& picture = *static_cast<Picture*>(userData);
    std::vector<uint8_t> bottomFirst(size_t(width) * size_t(height) * 4);
    // Clears errors left by earlier calls, so that the check after glReadPixels speaks of that
    // read alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // Rows are packed without padding, as the row size below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(bottomFirst.size());
    const size_t row = size_t(width) * 4;
    // OpenGL delivers the bottom row first; row 0 of the picture comes from row height - 1.
    for (int y = 0; y < height; ++y)
        std::memcpy(&picture.rgba[size_t(y) * row], &bottomFirst[size_t(height - 1 - y) * row], row);
    return true;
}

// The GL view's picture: the movie covering it, else its surface; the
// system's web views and screens over it.
bool ReadGLViewPicture(Picture* picture)
{
    EAGLSurfaceDesc& surface = GetHostState().surface;
    const int width = int(surface.width), height = int(surface.height);
    MovieScreen screen;
    // A movie that covers the view supplies the whole picture, and the surface is then not read at
    // all.
    if (width > 0 && height > 0 && ComposeCoveringMovie(&screen, width, height))
    {
        picture->width = width;
        picture->height = height;
        picture->rgba = screen.GetPixels();
    }
    else if (!ReadSurfaceFrame(&surface, &ReadPixels, picture))
        return false;
    const UIView* glView = GetHostState().glView.get();
    // Drawn last and into the same pixels, so web views and system screens lie over a movie as
    // well as over the game.
    DrawSystemScreens(glView, SystemScreenArea(glView), picture->rgba.data(), picture->width, picture->height);
    return true;
}

// The indicator's spokes at a point of its own, centred: the colour's share
// there, 0 off the spokes. [Units: points]
float IndicatorCover(float x, float y, float size, int phase)
{
    const float radius = std::sqrt(x * x + y * y);
    // The spokes fill a ring: at size 37 they run from 8.14 to 18.5 points from the centre and are
    // 3.7 wide.
    const float outer = size * 0.5f, inner = size * 0.22f, half = size * 0.05f;
    if (radius > outer || radius < inner)
        return 0.0f;
    const float step = float(2.0 * M_PI / 12.0);
    // Spoke 0 points up; they follow clockwise on the screen.
    float angle = std::atan2(x, -y);
    if (angle < 0.0f)
        angle += float(2.0 * M_PI);
    // Rounds to the nearest of twelve spokes, 30 degrees apart. 350 degrees rounds to 12, which
    // the remainder turns back into spoke 0.
    const int spoke = int(std::lround(angle / step)) % 12;
    const float along = spoke * step;
    // The distance from the spoke's axis, which gives the spokes parallel sides instead of wedges.
    const float across = std::fabs(x * std::cos(along) + y * std::sin(along));
    if (across > half)
        return 0.0f;
    // The leading spoke is whole; those behind it fade.
    const int behind = ((phase - spoke) % 12 + 12) % 12;
    // The share falls from 1 at the leading spoke to 0.23 at the eleventh behind it. At phase 1,
    // spoke 3 is (-2 + 12) % 12 = 10 behind and gets 0.3; the added 12 is needed because % keeps
    // the minus sign.
    return 1.0f - 0.07f * float(behind);
}

void Blend(uint8_t* pixel, const uint8_t colour[3], float share)
{
    for (int i = 0; i < 3; ++i)
        pixel[i] = uint8_t(std::lround(pixel[i] + (colour[i] - pixel[i]) * share));
}
} // namespace

// Returns false before writing any output when there is no window or GL view, or when the view's
// picture cannot be read.
bool ComposeWindowPicture(std::vector<uint8_t>* rgba, int* width, int* height)
{
    HostState& host = GetHostState();
    if (host.window == nullptr || host.glView == nullptr)
        return false;
    Picture glPicture;
    if (!ReadGLViewPicture(&glPicture))
        return false;
    const UIScreen& screen = UIScreen::MainScreen();
    const float scale = screen.GetScale();
    const CGRect bounds = screen.GetBounds();
    // From points to pixels: 320 by 480 points at scale 2 make 640 by 960.
    const int w = int(std::lround(bounds.size.width * scale));
    const int h = int(std::lround(bounds.size.height * scale));
    *width = w;
    *height = h;
    rgba->assign(size_t(w) * size_t(h) * 4, 0);
    // Opaque black wherever no view reaches; the later steps write colour only.
    for (size_t i = 3; i < rgba->size(); i += 4)
        (*rgba)[i] = 255;

    const Placement glView(*host.glView);
    const UIImageView* launch = host.launchImageView.get();
    // Placement has no default constructor, so the GL view's fills in without a launch image; the
    // loop then never uses it.
    const Placement launchView = launch != nullptr ? Placement(*launch) : glView;
    const Picture* image = launch != nullptr ? &LaunchPicture(launch->GetImageName()) : nullptr;
    const UIActivityIndicatorView* indicator = launch != nullptr ? host.loadingIndicator.get() : nullptr;
    // UIKit's large white style is 37 points across, the other two are 20.
    const float indicatorSize = indicator != nullptr && indicator->GetStyle() == 0 ? 37.0f : 20.0f;
    const uint8_t white[3] = {255, 255, 255}, gray[3] = {128, 128, 128};
    const uint8_t* spokes = indicator != nullptr && indicator->GetStyle() == 2 ? gray : white;
    // One step per composition, not per unit of time, and only while the indicator animates.
    if (indicator != nullptr && indicator->IsAnimating())
        ++g_IndicatorPhase;

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t* pixel = &(*rgba)[(size_t(y) * size_t(w) + size_t(x)) * 4];
            float gx, gy;
            // Samples at the pixel's centre, hence the added half.
            glView.Into((x + 0.5f) / scale, (y + 0.5f) / scale, &gx, &gy);
            if (glView.Holds(gx, gy))
            {
                // The clamp covers float rounding, which can bring a point just inside the edge up
                // to the picture's full width.
                const int px = std::min(glPicture.width - 1, int(gx / glView.width * glPicture.width));
                const int py = std::min(glPicture.height - 1, int(gy / glView.height * glPicture.height));
                std::memcpy(pixel, glPicture.At(px, py), 3);
            }
            if (launch == nullptr)
                continue;
            float lx, ly;
            // Starts from the GL view's coordinates, not the screen's, because the launch view
            // lies inside the GL view and turns with it.
            launchView.Into(gx, gy, &lx, &ly);
            if (!launchView.Holds(lx, ly))
                continue;
            // An image view without an image is black; its image fills it.
            std::memset(pixel, 0, 3);
            if (image->width > 0)
            {
                const int ix = std::min(image->width - 1, int(lx / launchView.width * image->width));
                const int iy = std::min(image->height - 1, int(ly / launchView.height * image->height));
                const uint8_t* source = image->At(ix, iy);
                const uint8_t colour[3] = {source[0], source[1], source[2]};
                Blend(pixel, colour, source[3] / 255.0f);
            }
            if (indicator != nullptr && !indicator->IsHidden())
            {
                // The indicator's centre is in the launch view's coordinates, so the spokes turn
                // with that view.
                const float cover = IndicatorCover(lx - indicator->GetCenter().x, ly - indicator->GetCenter().y,
                                                   indicatorSize, g_IndicatorPhase);
                if (cover > 0.0f)
                    Blend(pixel, spokes, cover);
            }
        }
    }
    return true;
}

// The view's own picture in the surface's size, neither turned nor scaled to the screen, and
// without the launch image.
bool ComposeGLViewPicture(std::vector<uint8_t>* rgba, int* width, int* height)
{
    Picture picture;
    if (!ReadGLViewPicture(&picture))
        return false;
    *width = picture.width;
    *height = picture.height;
    rgba->swap(picture.rgba);
    return true;
}

bool SaveWindowPicture(const std::string& path)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!ComposeWindowPicture(&rgba, &width, &height))
    {
        ErrorString("Failed to compose the window for '" + path + "'");
        return false;
    }
    // The writer takes rows bottom first, as the back buffer reads.
    std::vector<uint8_t> bottomFirst(rgba.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&bottomFirst[size_t(height - 1 - y) * row], &rgba[size_t(y) * row], row);
    return SavePixelsAsPNG(path, width, height, bottomFirst.data());
}

// Without a window on the display nothing is composed, so the indicator's phase does not advance
// either.
bool PresentComposedWindow()
{
    if (!HasGLESWindow())
        return false;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    return ComposeWindowPicture(&rgba, &width, &height) && PresentPictureInWindow(rgba.data(), width, height);
}

// Frees the pixels and makes the next composition with a launch image read its file again.
void ForgetLaunchImage()
{
    g_LaunchImage = LaunchImage();
    g_IndicatorPhase = 0;
}
