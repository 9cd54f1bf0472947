#pragma once
// Context of the render-texture tests: the OpenGL ES 2.0 device on Mesa with
// every engine class registered (TextureTestContext.cpp), the capability
// record and the render-texture switch restored after each test, and the
// render textures a test made destroyed before the device goes.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Texture/RenderTexture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

class RenderTextureTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        DestroyRenderBufferManager();
        vector_labeled<Object*> textures;
        Object::FindAllDerivedObjectPointers(ClassID::RenderTexture, &textures, false);
        for (Object* texture : textures)
            Object::DestroyLocked(texture);
        RenderTexture::SetEnabled(true);
        gGraphicsCaps = m_SavedCaps;
        GLES20DeviceTest::TearDown();
    }

    // A render texture as a script would describe one (not created yet).
    static RenderTexture& NewRenderTexture(int width, int height, int colorFormat = kRTFormatARGB32,
                                           int depthFormat = kDepthFormat24)
    {
        RenderTexture* rt = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
        rt->Reset();
        rt->SetWidth(width);
        rt->SetHeight(height);
        rt->SetColorFormat(colorFormat);
        rt->SetDepthFormat(depthFormat);
        rt->PostLoad(4);
        return *rt;
    }

    int RenderTextureBytes() { return Device().GetFrameStats().renderTextureBytes; }

private:
    GraphicsCaps m_SavedCaps;
};
