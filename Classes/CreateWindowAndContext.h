#pragma once
// The window, the GL view and its view controller, the launch image with its
// loading indicator, the initial orientation, the OpenGL ES context (API 2,
// else 1) and the drawing surface. Main thread; during start-up.

class UIWindow;

// True on success, with the main window, the drawable size in pixels and the
// context's API (1 or 2). False when no context can be made or made current.
bool CreateWindowAndContext(UIWindow** window, int* width, int* height, int* api);

// What the delegate's deallocation releases: the surface, the context, the
// motion services and the window with its views.
void ReleaseWindowAndContext();
