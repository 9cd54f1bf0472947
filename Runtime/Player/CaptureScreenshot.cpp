/*
 * Takes a requested screenshot on the main thread and leaves the PNG encoding to a writer thread.
 * RequestScreenshot stores a single pending request; PerformPendingScreenshot reads the frame
 * back, either directly or by rendering it in shifted passes, and passes the pixels to
 * WriteScreenshot in a job. The request and the writer thread live in one shared ScreenshotState.
 * The request fields are used without a lock, so they belong to the main thread, and the writer
 * works on its job alone.
 */
#include "Runtime/Player/CaptureScreenshot.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Texture/TextureSettings.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const char kSourceFile[] = "Runtime/Misc/CaptureScreenshot";

// Everything the writer thread needs, so that it never reads the shared state. The writer deletes
// both the job and the image.
struct ScreenshotJob
{
    std::string path;
    Image* image;
};

struct ScreenshotState
{
    bool pending = false;
    std::string path;
    int superSize = 0;
    Thread writer;
};

ScreenshotState& State()
{
    static ScreenshotState* state = new ScreenshotState(); // lives to the end of the run
    return *state;
}

void LogScreenshotError(const char* message, int line)
{
    LogMessage(message, 0, kSourceFile, line, kErrorMode, 0, 0);
}

// Documents may not exist yet in a fresh sandbox; the folder is the
// engine's, so it is made here. Anything below it is the game's to make.
void EnsureDocumentsFolder()
{
    const std::string documents = GetDocumentsFolder();
    if (!DirectoryExists(documents))
        CreateDirectoryRecursive(documents);
}

void* WriteScreenshot(void* userData)
{
    ScreenshotJob* job = static_cast<ScreenshotJob*>(userData);
    Image& image = *job->image;
    EnsureDocumentsFolder();
    // Drops the alpha channel that the read-back delivered, since the file is written as RGB.
    image.ReformatIfDifferent(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, kImageBlitCopy);
    // The back buffer's rows run bottom-up, as the encoder expects of an
    // image: it writes the last row first.
    if (!EncodeImageToPngFile(image, job->path))
        LogScreenshotError("Failed to store screen shot", __LINE__);
    // Runs whether or not the encoding worked, because nobody else frees the image after the
    // hand-over.
    ORREX_DELETE(job->image, kMemTexture);
    ORREX_DELETE(job, kMemDefault);
    return nullptr;
}

void WaitForScreenshotWriterStep()
{
    WaitForScreenshotWriter();
}

void DropRequest(ScreenshotState& state)
{
    // The super size may stay as it is: GetRequestedScreenshotSuperSize gives 0 while nothing is
    // pending.
    state.pending = false;
    state.path.clear();
}

// What a super-sampled capture changes and puts back: the screen cameras'
// viewports, the anisotropy limits and every texture's mipmap bias.
class SuperSampleState
{
public:
    SuperSampleState(const RenderManager& manager, int superSize)
    {
        for (const PPtr<Camera>& camera : manager.GetOnscreenCameras())
            if (Camera* c = camera)
                m_Cameras.push_back({c->GetInstanceID(), c->GetNormalizedViewportRect()});
        m_MinAniso = GetUserMinAniso();
        m_MaxAniso = GetUserMaxAniso();
        SetAnisotropyLimits(16, 16);
        // Sharper mips for the smaller footprint of each shifted pass.
        const float bias = -1.0f - std::log2(float(superSize));
        vector_labeled<Object*> textures;
        Object::FindAllDerivedObjectPointers(ClassID::Texture, &textures, false);
        for (Object* object : textures)
        {
            Texture& texture = *static_cast<Texture*>(object);
            // The old bias is saved before it changes. Textures without mipmaps keep theirs, but
            // their sampler settings are applied again too, now under the new anisotropy limits.
            m_Textures.push_back({texture.GetInstanceID(), texture.GetMipBias()});
            if (texture.HasMipChain())
                texture.SetMipMapBias(texture.GetMipBias() + bias);
            texture.ApplySamplerSettings();
        }
    }

    // Runs on every way out of CaptureSuperSampled, including a failed read-back. The limits are
    // restored before the textures apply their settings, so that these are applied under the old
    // limits.
    ~SuperSampleState()
    {
        SetAnisotropyLimits(m_MinAniso, m_MaxAniso);
        // Objects are looked up again by ID because rendering may have destroyed some since they
        // were saved; those are skipped.
        for (const SavedTexture& saved : m_Textures)
            if (Texture* texture = DynamicObjectCast<Texture>(Object::FindByInstanceIDNoLock(saved.instanceID)))
            {
                texture->SetMipMapBias(saved.bias);
                texture->ApplySamplerSettings();
            }
        for (const SavedCamera& saved : m_Cameras)
            if (Camera* camera = DynamicObjectCast<Camera>(Object::FindByInstanceIDNoLock(saved.instanceID)))
            {
                camera->SetNormalizedViewportRect(saved.viewport);
                camera->ResetProjectionMatrix();
            }
    }

    // Shifts every screen camera's projection by (dx, dy) pixels.
    void ShiftCameras(float dx, float dy) const
    {
        for (const SavedCamera& saved : m_Cameras)
        {
            Camera* camera = DynamicObjectCast<Camera>(Object::FindByInstanceIDNoLock(saved.instanceID));
            if (camera == nullptr)
                continue;
            // Each shift starts from the unshifted projection, otherwise the offsets of successive
            // passes would add up.
            camera->ResetProjectionMatrix();
            const Rectf viewport = camera->GetPixelRect();
            // The viewport is 2 units wide in normalized coordinates, so one pixel is 2 / width.
            // With a width of 800 and dx of 0.5, ox is 0.5 / 400 = 0.00125.
            const float ox = dx / (viewport.width * 0.5f);
            const float oy = dy / (viewport.height * 0.5f);
            Matrix4x4f m = camera->GetProjectionMatrix();
            // An orthographic projection is shifted in its translation column. In a perspective
            // one the third column is multiplied by z and later divided by w = -z, which flips the
            // sign; adding there moves the picture the same way as subtracting here.
            if (camera->GetOrthographic())
            {
                m.Get(0, 3) -= ox;
                m.Get(1, 3) -= oy;
            }
            else
            {
                m.Get(0, 2) += ox;
                m.Get(1, 2) += oy;
            }
            camera->SetProjectionMatrix(m);
        }
    }

private:
    struct SavedCamera
    {
        int instanceID;
        Rectf viewport;
    };
    struct SavedTexture
    {
        int instanceID;
        float bias;
    };
    std::vector<SavedCamera> m_Cameras;
    std::vector<SavedTexture> m_Textures;
    int m_MinAniso;
    int m_MaxAniso;
};

// superSize x superSize passes, each shifted by a fraction of a pixel and
// interleaved into image; false when a pass could not be read back.
bool CaptureSuperSampled(RenderManager& manager, Image& image, int x, int y, int width, int height, int superSize)
{
    // One screen-sized tile is reused for all passes. It is checked before SuperSampleState
    // exists, so a failed allocation changes no camera or texture.
    Image tile(width, height, kTexFormatRGBA32);
    if (!tile.HasData())
        return false;
    SuperSampleState state(manager, superSize);
    for (int j = 0; j < superSize; ++j)
        for (int i = 0; i < superSize; ++i)
        {
            // The offsets run from -0.5 in steps of 1 / superSize: for 4 they are -0.5, -0.25, 0
            // and 0.25 of a pixel.
            state.ShiftCameras(float(i) / superSize - 0.5f, float(j) / superSize - 0.5f);
            manager.RenderCameras();
            // The GUI is drawn again in each pass, as it would otherwise be missing from the tile.
            if (FrameSubsystems::Step repaint = GetFrameSubsystems().repaintGUI)
                repaint();
            // A failed pass would leave stale pixels in a file reported as written.
            if (!GetGfxDevice().ReadbackImage(tile, x, y, width, height, 0, 0))
                return false;
            const uint32_t* from = reinterpret_cast<const uint32_t*>(tile.GetImageData());
            uint32_t* to = reinterpret_cast<uint32_t*>(image.GetImageData());
            const int rowPixels = width * superSize;
            // Each tile pixel lands in its own superSize x superSize block, at column i and row j.
            // With superSize 2, width 100, i = 1 and j = 0, tile pixel (3, 5) goes to index (5 * 2
            // + 0) * 200 + 3 * 2 + 1 = 2007.
            for (int py = 0; py < height; ++py)
                for (int px = 0; px < width; ++px)
                    to[(py * superSize + j) * rowPixels + px * superSize + i] = from[py * width + px];
        }
    return true;
}
} // namespace

void RequestScreenshot(const std::string& fileName, int superSize)
{
    ScreenshotState& state = State();
    state.pending = true;
    state.path = AppendPathComponent(GetDocumentsFolder(), fileName);
    // Out-of-range sizes are clamped, so 40 becomes 16 and -3 becomes 0. Both 0 and 1 lead to a
    // plain capture.
    state.superSize = std::clamp(superSize, 0, 16);
}

bool IsScreenshotRequested()
{
    return State().pending;
}

int GetRequestedScreenshotSuperSize()
{
    return State().pending ? State().superSize : 0;
}

void PerformPendingScreenshot()
{
    ScreenshotState& state = State();
    if (!state.pending)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Rectf window;
    if (manager != nullptr)
        window = manager->GetWindowRect();
    const int x = int(window.x);
    const int y = int(window.y);
    const int width = int(window.width);
    const int height = int(window.height);

    // Without a render manager nothing can be drawn again.
    const int superSize = manager != nullptr ? state.superSize : 1;
    Image* image = nullptr;
    bool captured = false;
    if (superSize <= 1)
    {
        image = ORREX_NEW(Image, kMemTexture)(width, height, kTexFormatRGBA32);
        captured = image->HasData() && GetGfxDevice().ReadbackImage(*image, x, y, width, height, 0, 0);
    }
    else
    {
        // Memory grows with the square of the super size: a 1920 x 1080 window at 4 needs 7680 x
        // 4320 pixels of 4 bytes, about 133 million bytes.
        image = ORREX_NEW(Image, kMemTexture)(width * superSize, height * superSize, kTexFormatRGBA32);
        captured = image->HasData() && CaptureSuperSampled(*manager, *image, x, y, width, height, superSize);
    }
    // No job exists yet, so the image is still owned here and must be freed. The request is
    // dropped, so the next frame does not try again.
    if (!captured)
    {
        ORREX_DELETE(image, kMemTexture);
        LogScreenshotError("Failed to capture screen shot", __LINE__);
        DropRequest(state);
        return;
    }

    ScreenshotJob* job = ORREX_NEW(ScreenshotJob, kMemDefault)();
    // The path is copied because DropRequest clears the one in the state while the writer may
    // still be running.
    job->path = state.path;
    job->image = image;
    // The one Thread object is reused, so the previous writer must have ended first; a second
    // capture soon after the first holds up the main thread here.
    state.writer.WaitForExit();
    // From this call on the job and its image belong to the writer and must not be touched here.
    state.writer.Run(&WriteScreenshot, job);
    DropRequest(state);
}

void WaitForScreenshotWriter()
{
    State().writer.WaitForExit();
}

void InstallScreenshotServices()
{
    // Lets engine clean-up wait for a file still being written without calling this code directly.
    GetEngineServices().waitForScreenshotWriter = &WaitForScreenshotWriterStep;
}
