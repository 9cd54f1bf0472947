#pragma once
// What the OpenGL ES 1.1 and 2.0 devices do alike, written once: presenting
// and finishing the frame, reading pixels back, and the active render
// surfaces. Both devices derive from it; the GL calls here exist in both
// versions.

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceCommonGLES : public GfxDevice
{
public:
    // Through the host's present when it has one, else the context's.
    void PresentFrame() override;
    bool IsValidState() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    // The device's default format; there is no separate HDR one.
    int GetDefaultHDRRTFormat() const override;
};
