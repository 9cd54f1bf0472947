/*
 * Temporaries move between two containers: GetTempBuffer takes a match out of the free list, or
 * builds a new texture, and enters it in the taken set; ReleaseTempBuffer moves it back with a
 * frame stamp. GarbageCollect advances the counter those stamps are measured against, so unused
 * textures only go away while it keeps being called. The free functions at the end own the single
 * instance, and the two engine steps do nothing while it does not exist.
 */
#include "Runtime/Texture/RenderBufferManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
RenderBufferManager* g_RenderBufferManager = nullptr;

bool IsPowerOfTwoSide(int side)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 96 & 95 is
    // 64.
    return side > 0 && (side & (side - 1)) == 0;
}

// The pixel size of the render manager's current camera, which a temporary
// with a size below 1 takes. The render manager has no cameras yet, so there
// is never a current camera.
bool GetCurrentCameraPixelSize(float* /*width*/, float* /*height*/)
{
    return false;
}
} // namespace

// The list's nodes come from m_FreeEntryPool, so the pool must stay declared before the list:
// built first, destroyed last.
RenderBufferManager::RenderBufferManager()
    : m_FreeEntryPool("mempoolalloc", kFreeEntryChunkBytes, kMemPoolAlloc),
      m_FreeTextures(PoolNodeAllocator<FreeEntry>(m_FreeEntryPool)), m_CurrentFrame(0), m_TempBufferCounter(0)
{
}

RenderBufferManager::~RenderBufferManager()
{
    Cleanup();
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, int colorFormat,
                                                  bool isCubemap, bool createdFromScript, int sRGBMode)
{
    GfxDevice& device = GetGfxDevice();
    if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    else if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRRTFormat();

    bool sRGB = sRGBMode == kRTReadWriteSRGB || (sRGBMode == kRTReadWriteDefault && GetActiveColorSpace() == kLinearColorSpace);
    // SetSRGBReadWrite stores false for the default HDR format, so the request must be false too,
    // or a free texture of that format would never match below.
    if (colorFormat == device.GetDefaultHDRRTFormat())
        sRGB = false;

    if (width < 1 || height < 1)
    {
        if (isCubemap)
            return nullptr;
        float cameraWidth = 0.0f;
        float cameraHeight = 0.0f;
        if (!GetCurrentCameraPixelSize(&cameraWidth, &cameraHeight))
            return nullptr;
        if (width == -1)
            width = int(cameraWidth + 0.5f);
        if (height == -1)
            height = int(cameraHeight + 0.5f);
    }
    else if (isCubemap && (!IsPowerOfTwoSide(width) || width != height))
        return nullptr;

    // The list is in release order, so the match released longest ago is reused first. An entry
    // whose texture resolves to null is passed over and stays until GarbageCollect expires it.
    for (FreeList::iterator it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        RenderTexture* rt = it->texture;
        if (rt == nullptr || rt->GetDepthFormat() != depthFormat || rt->GetColorFormat() != colorFormat ||
            rt->IsCubemap() != isCubemap || rt->GetSRGBReadWrite() != sRGB || rt->GetWidth() != width ||
            rt->GetHeight() != height)
            continue;
        // The erase ends the entry and its iterator; rt was copied out before, and the loop is
        // left by the return below.
        m_FreeTextures.erase(it);
        m_TakenTextures.insert(PPtr<RenderTexture>(rt));
        // The previous user may have changed the sampler settings, so a reused texture gets the
        // defaults back, with clamping as in RenderTexture::Reset.
        const GLTextureSettings defaults;
        rt->SetFilterMode(defaults.m_FilterMode);
        rt->SetAnisoLevel(defaults.m_Aniso);
        rt->SetMipMapBias(defaults.m_MipBias);
        rt->SetWrapMode(kTexWrapClamp);
        rt->SetCreatedFromScript(createdFromScript);
        if (createdFromScript)
            rt->DiscardContents();
        return rt;
    }

    RenderTexture* rt = NewTempBuffer(width, height, depthFormat, colorFormat, isCubemap, sRGB);
    m_TakenTextures.insert(PPtr<RenderTexture>(rt));
    return rt;
}

RenderTexture* RenderBufferManager::NewTempBuffer(int width, int height, DepthBufferFormat depthFormat,
                                                  int colorFormat, bool isCubemap, bool sRGB)
{
    ++m_TempBufferCounter;
    RenderTexture* rt = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    // The setters refuse changes once surfaces exist, so the whole description is set before
    // anything activates the texture. The colour format must precede SetSRGBReadWrite, which reads
    // it.
    rt->Reset();
    rt->SetHideFlags(4);
    rt->SetName(FormatString("TempBuffer %d", int(m_TempBufferCounter)).c_str());
    rt->SetWidth(width);
    rt->SetHeight(height);
    rt->SetColorFormat(colorFormat);
    rt->SetDepthFormat(depthFormat);
    rt->SetCubemap(isCubemap);
    rt->SetSRGBReadWrite(sRGB);
    // Comes last because it corrects the final size and enters the texture in the list that
    // RenderTexture::ReleaseAll walks.
    rt->PostLoad(4);
    return rt;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* rt)
{
    if (rt == nullptr)
        return;
    TakenSet::iterator taken = m_TakenTextures.find(PPtr<RenderTexture>(rt));
    if (taken == m_TakenTextures.end())
    {
        ErrorStringWithInstanceID("Attempting to release RenderTexture that were not gotten as a temp buffer",
                                  rt->GetInstanceID());
        return;
    }
    m_TakenTextures.erase(taken);
    m_FreeTextures.push_back(FreeEntry{m_CurrentFrame, PPtr<RenderTexture>(rt)});
}

// The counter moves first, so a texture released at frame 10 is kept at 25 (15 frames) and
// destroyed at 26 (16 frames).
void RenderBufferManager::GarbageCollect()
{
    ++m_CurrentFrame;
    for (FreeList::iterator it = m_FreeTextures.begin(); it != m_FreeTextures.end();)
    {
        // A stamp ahead of the counter was made before the counter wrapped.
        const bool expired = it->frame > m_CurrentFrame || m_CurrentFrame - it->frame > kMaxUnusedFrames;
        if (!expired)
        {
            ++it;
            continue;
        }
        Object::Destroy(it->texture);
        it = m_FreeTextures.erase(it);
    }
}

void RenderBufferManager::Cleanup()
{
    // Textures still in use go as well, so their holders must not use those pointers afterwards.
    for (const PPtr<RenderTexture>& rt : m_TakenTextures)
        Object::Destroy(rt);
    m_TakenTextures.clear();
    for (const FreeEntry& entry : m_FreeTextures)
        Object::Destroy(entry.texture);
    m_FreeTextures.clear();
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return g_RenderBufferManager;
}

RenderBufferManager& GetRenderBufferManager()
{
    // There is no null check: call this only between creation and destruction of the pool.
    return *g_RenderBufferManager;
}

void CreateRenderBufferManager()
{
    if (g_RenderBufferManager == nullptr)
        g_RenderBufferManager = ORREX_NEW(RenderBufferManager, kMemRenderer)();
}

void DestroyRenderBufferManager()
{
    ORREX_DELETE(g_RenderBufferManager, kMemRenderer);
    // With the pointer cleared, the engine steps skip the pool and a later create call makes a new
    // one.
    g_RenderBufferManager = nullptr;
}

void CleanupTemporaryRenderTextures()
{
    if (g_RenderBufferManager != nullptr)
        g_RenderBufferManager->Cleanup();
}

void GarbageCollectTemporaryRenderTextures()
{
    if (g_RenderBufferManager != nullptr)
        g_RenderBufferManager->GarbageCollect();
}
