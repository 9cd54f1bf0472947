#pragma once
// Device creation: the platform layer makes the GL context (OpenGL ES 2.0
// first, 1.1 as fallback) and the factory registered for the level it made
// builds the device, running its capability probe first.

class GfxDevice;

typedef GfxDevice* (*GfxDeviceFactory)();

// Replaces the device made for a context level (level 2 makes the OpenGL ES
// 2.0 device and level 1 the 1.1 device unless replaced; null makes none).
void RegisterGfxDeviceFactory(int apiLevel, GfxDeviceFactory factory);

// The context, its drawable and the matching device; null, with the reason
// logged and no context left behind, when none could be made. For processes
// without a host; InitializeGfxDevice asks the host when there is one.
GfxDevice* CreateGfxDeviceForPlatform();

// The device registered for a context level, made over the current context;
// null (logged) when the level has none.
GfxDevice* CreateGfxDeviceForAPI(int apiLevel);

// Undoes InitializeGfxDevice: deletes the device and unsets it, while its
// context is still current so that the GL names it holds go with it. The
// context stays: a host releases its own after this, a process without one
// calls DestroyGLESContext.
void CleanupGfxDevice();
