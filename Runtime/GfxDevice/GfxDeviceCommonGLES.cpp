#include "Runtime/GfxDevice/GfxDeviceCommonGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/TextureUploadGLES.h"

#include <GLES2/gl2.h>

void GfxDeviceCommonGLES::PresentFrame()
{
    const GfxDeviceHost* host = GetGfxDeviceHost();
    if (host != nullptr && host->presentFrame != nullptr)
        host->presentFrame();
    else
        PresentRenderbuffer();
}

bool GfxDeviceCommonGLES::IsValidState()
{
    return true;
}

void GfxDeviceCommonGLES::FinishRendering()
{
    glFinish();
}

bool GfxDeviceCommonGLES::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceCommonGLES::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                                        int destY)
{
    return ReadbackImageGLES(image, left, bottom, width, height, destX, destY);
}

RenderSurfaceBase* GfxDeviceCommonGLES::GetActiveRenderColorSurface(int /*index*/)
{
    return GetRenderTargetStateGLES().activeColor;
}

RenderSurfaceBase* GfxDeviceCommonGLES::GetActiveRenderDepthSurface()
{
    return GetRenderTargetStateGLES().activeDepth;
}

int GfxDeviceCommonGLES::GetDefaultHDRRTFormat() const
{
    return GetDefaultRTFormat();
}
