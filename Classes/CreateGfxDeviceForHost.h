#pragma once
// The host's graphics device: InitializeGfxDevice asks for it once the host
// has registered itself as the devices' host (RegisterHostGfxDevice), which
// also routes presentation and the back-buffer resolve to the host's
// drawing surface. Main thread.

class GfxDevice;

// Creates the window, view, context and surface, tells the device services
// and the screen manager the drawable size, sets the render manager's
// window, and constructs the OpenGL ES 2.0 device for API 2 or the 1.1
// device for API 1. Null when the window or context cannot be made.
GfxDevice* CreateGfxDeviceForHost();

// Makes the host the graphics devices' host, or no longer.
void RegisterHostGfxDevice();
void UnregisterHostGfxDevice();
