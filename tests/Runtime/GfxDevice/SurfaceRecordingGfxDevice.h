/*
 * Adds ownership of surfaces to the call recording. Each Create function passes its arguments to
 * the base class for the record and then returns a new surface, which is also put in a list. A
 * surface is freed by DestroyRenderSurface or, if it is still listed, when the device goes.
 */
#pragma once
// The recording device with render surfaces that are only records, so that
// render textures are created and bound as on a real device.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <algorithm>
#include <vector>

class SurfaceRecordingGfxDevice : public RecordingGfxDevice
{
public:
    // Frees what the test did not destroy, so pointers to surfaces must not outlive the device.
    ~SurfaceRecordingGfxDevice() override
    {
        for (RenderSurfaceBase* surface : m_Surfaces)
            delete surface;
    }
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int format,
                                                uint32_t flags) override
    {
        // Called for the recording; its return value is not used.
        RecordingGfxDevice::CreateRenderColorSurface(texture, width, height, format, flags);
        return NewSurface(texture, width, height, true, format, flags);
    }
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                DepthBufferFormat format) override
    {
        RecordingGfxDevice::CreateRenderDepthSurface(texture, width, height, format);
        // A depth surface is marked as not being colour, has no flags and stores its format as an
        // integer.
        return NewSurface(texture, width, height, false, int(format), 0);
    }
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override
    {
        // The surface leaves the list before it is deleted, or the destructor would delete it a
        // second time. A null pointer matches no entry and deleting it does nothing.
        m_Surfaces.erase(std::remove(m_Surfaces.begin(), m_Surfaces.end(), surface), m_Surfaces.end());
        delete surface;
        RecordingGfxDevice::DestroyRenderSurface(surface);
    }

private:
    RenderSurfaceBase* NewSurface(TextureID texture, int width, int height, bool color, int format, uint32_t flags)
    {
        RenderSurfaceBase* surface = new RenderSurfaceBase{texture, width, height, color, 0, format, flags};
        m_Surfaces.push_back(surface);
        return surface;
    }
    std::vector<RenderSurfaceBase*> m_Surfaces;
};
