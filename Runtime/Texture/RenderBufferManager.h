#pragma once
// The pool behind temporary render textures (RenderTexture.GetTemporary and
// ReleaseTemporary): hands out a free render texture that matches a request
// or makes a new one, takes them back stamped with the frame, and destroys
// those nobody took for more than 15 frames. One global instance, created at
// engine start-up and destroyed at shutdown. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/SerializeTransfer/PoolNodeAllocator.h"

#include <cstdint>
#include <list>
#include <set>

// sRGB of a temporary: follow the active colour space, off, or on.
enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

class RenderBufferManager
{
public:
    enum
    {
        // Free entries older than this many frames are destroyed.
        kMaxUnusedFrames = 15,
        kFreeEntryChunkBytes = 32768,
    };

    RenderBufferManager();
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A render texture of that description, null for a cube map that is not
    // square and a power of two, or for a size below 1 (which would take the
    // current camera's). Its surfaces are made when it is first activated.
    // colorFormat Default and DefaultHDR become the device's formats.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, int colorFormat, bool isCubemap,
                                 bool createdFromScript, int sRGBMode);
    // Null does nothing; a texture not handed out here is logged and left.
    void ReleaseTempBuffer(RenderTexture* rt);
    // Once per frame: advances the frame counter and destroys the free
    // textures released more than 15 frames ago.
    void GarbageCollect();
    // Destroys every texture handed out or free.
    void Cleanup();

    size_t GetFreeCount() const { return m_FreeTextures.size(); }
    size_t GetTakenCount() const { return m_TakenTextures.size(); }
    uint32_t GetFrameCounter() const { return m_CurrentFrame; }
    // The pool of the free entries; null until the first release.
    const MemoryPool* GetFreeEntryPool() const { return m_FreeEntryPool.GetPool(); }

private:
    struct FreeEntry
    {
        uint32_t frame; // frame counter at the release
        PPtr<RenderTexture> texture;
    };
    typedef std::list<FreeEntry, PoolNodeAllocator<FreeEntry>> FreeList;
    typedef std::set<PPtr<RenderTexture>, std::less<PPtr<RenderTexture>>,
                     STLAllocator<PPtr<RenderTexture>, kMemPoolAlloc>>
        TakenSet;

    RenderTexture* NewTempBuffer(int width, int height, DepthBufferFormat depthFormat, int colorFormat,
                                 bool isCubemap, bool sRGB);

    NodePool m_FreeEntryPool;
    FreeList m_FreeTextures; // release order, oldest first
    TakenSet m_TakenTextures;
    uint32_t m_CurrentFrame;
    uint32_t m_TempBufferCounter;
};

// Null before CreateRenderBufferManager and after DestroyRenderBufferManager.
RenderBufferManager* GetRenderBufferManagerPtr();
RenderBufferManager& GetRenderBufferManager();
void CreateRenderBufferManager();
void DestroyRenderBufferManager();
// The engine steps: Cleanup and GarbageCollect of the global pool, when it exists.
void CleanupTemporaryRenderTextures();
void GarbageCollectTemporaryRenderTextures();
