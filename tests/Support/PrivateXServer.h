#pragma once
// An X server of the test's own (Xvfb on the first free display, stopped
// with the test) and the pixels of its windows read back. Include it last:
// Xlib's macros (None, Bool, Status) would rename headers after it.

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// The colour (r, g, b) at (x, y), y from the top, of the server's only
// top-level window of that size; false when there is none.
inline bool ReadWindowPixel(const std::string& displayName, int width, int height, int x, int y, unsigned char rgb[3])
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
            XImage* image = XGetImage(display, children[i], x, y, 1, 1, AllPlanes, ZPixmap);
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
