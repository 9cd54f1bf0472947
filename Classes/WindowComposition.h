#pragma once
// What the window shows, composed by the host as the device's screen shows
// it: the GL view's picture (or the movie covering it) with the system's web
// views and screens over it (Platform/uikit/SystemScreenDrawing.h), turned
// by the view's transform into the portrait screen and, until the first
// level is loaded, the launch image view over it with its image and its
// loading indicator.
// The launch image is a PNG beside the bundle's Data folder, named as
// LaunchImageName gives ("Default.png"); without one the view is black, as
// on the device. Main thread, with the context current.

#include <cstdint>
#include <string>
#include <vector>

// The window's pixels at the main screen's bounds times its scale: RGBA,
// top row first. False when the GL view's picture cannot be read.
bool ComposeWindowPicture(std::vector<uint8_t>* rgba, int* width, int* height);

// The GL view's own picture as the window shows it before it is turned:
// RGBA, top row first, at the drawable's size. False when it cannot be read.
bool ComposeGLViewPicture(std::vector<uint8_t>* rgba, int* width, int* height);

// ComposeWindowPicture written as a PNG; false (logged) when it fails.
bool SaveWindowPicture(const std::string& path);

// Shows the composed picture in the window; false without a window or when
// it cannot be composed. The host's presentation of every frame in a window
// (EAGLContext::SetWindowPresenter), and of the launch image and a covering
// movie, which no frame presents.
bool PresentComposedWindow();

// Forgets the loaded launch image, so that the next composition reads it
// again (tests change the bundle).
void ForgetLaunchImage();
