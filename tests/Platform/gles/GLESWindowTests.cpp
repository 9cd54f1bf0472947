// The SDL2 window on an X server of the test's own (Xvfb, started on a free
// display and stopped at the end): a picture shown in place of the drawable,
// then a swap that presents the drawable over it again, read back from the
// server.
#include "Platform/gles/GLESContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would rename the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Xvfb on the first free display it finds, its number read from -displayfd.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        int pipeEnds[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(pipeEnds) != 0)
            return;
        m_Process = fork();
        if (m_Process == 0)
        {
            // The server goes with the test, also when Xlib ends it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
                  "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The number and its newline come in writes of their own: the pipe
        // stays open until the line is whole, or the server cannot start.
        std::string number;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (c == '\n' && !number.empty())
            m_Display = ":" + number;
    }
    ~PrivateXServer()
    {
        if (m_Process > 0)
        {
            kill(m_Process, SIGTERM);
            waitpid(m_Process, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Process = -1;
    std::string m_Display;
};

// The colour (r, g, b) at the middle of the server's only top-level window
// of that size; false when there is none.
bool ReadWindowMiddle(const std::string& displayName, int width, int height, unsigned char rgb[3])
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr)
        return false;
    XSync(display, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count && !found; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.width != width ||
                attributes.height != height || attributes.map_state != IsViewable)
                continue;
            XImage* image = XGetImage(display, children[i], width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr)
                continue;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            rgb[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            rgb[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            rgb[2] = static_cast<unsigned char>(pixel & image->blue_mask);
            XDestroyImage(image);
            found = true;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

TEST(GLESWindowTest, APictureShowsUntilTheNextSwapPresentsTheDrawable)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to open a window on (tools/install-deps.sh installs it)";
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.display = server.Display().c_str();
    ASSERT_NE(kGLESAPINone, CreateGLESContext(settings)) << GetGLESContextError();
    ASSERT_TRUE(HasGLESWindow());

    // No picture without pixels; the window's own size only.
    EXPECT_FALSE(PresentPictureInWindow(nullptr, 480, 320));
    std::vector<unsigned char> tooLarge(size_t(481) * 320 * 4, 0);
    EXPECT_FALSE(PresentPictureInWindow(tooLarge.data(), 481, 320));

    std::vector<unsigned char> magenta(size_t(480) * 320 * 4);
    for (size_t i = 0; i < magenta.size(); i += 4)
    {
        magenta[i] = 230;
        magenta[i + 1] = 40;
        magenta[i + 2] = 200;
        magenta[i + 3] = 255;
    }
    ASSERT_TRUE(PresentPictureInWindow(magenta.data(), 480, 320));
    unsigned char shown[3] = {};
    ASSERT_TRUE(ReadWindowMiddle(server.Display(), 480, 320, shown));
    EXPECT_EQ(230, shown[0]);
    EXPECT_EQ(40, shown[1]);
    EXPECT_EQ(200, shown[2]);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(PresentRenderbuffer());
    glFinish();
    ASSERT_TRUE(ReadWindowMiddle(server.Display(), 480, 320, shown));
    EXPECT_EQ(0, shown[0]);
    EXPECT_EQ(255, shown[1]);
    EXPECT_EQ(0, shown[2]);

    DestroyGLESContext();
    SetGLESContextSettings(DefaultGLESContextSettings());
    EXPECT_FALSE(PresentPictureInWindow(magenta.data(), 480, 320)) << "no window after the context";
}
} // namespace
