/*
 * Takes a screenshot in two stages: a request is only recorded, and a later call reads the pixels
 * back from the graphics device and hands them to a writer thread that encodes the PNG. Request
 * and writer share one state object, so a second request made before the capture replaces the
 * first. Once the thread runs, the job and its image belong to it, and it frees both. A new
 * capture waits for the previous write to end, so at most one file is being written.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PngEncoder.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Directories.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNames.h"

#include <algorithm>

namespace
{
const char kSourceFile[] = "Runtime/Misc/CaptureScreenshot";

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
    // The capture is RGBA; converting it here drops the alpha channel on the writer thread instead
    // of holding up the frame.
    image.ReformatIfDifferent(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, kImageBlitCopy);
    // The back buffer's rows run bottom-up, as the encoder expects of an
    // image: it writes the last row first.
    if (!EncodeImageToPngFile(image, job->path))
        LogScreenshotError("Failed to store screen shot", __LINE__);
    ORREX_DELETE(job->image, kMemTexture);
    ORREX_DELETE(job, kMemDefault);
    return nullptr;
}

void WaitForScreenshotWriterStep()
{
    WaitForScreenshotWriter();
}
} // namespace

void RequestScreenshot(const std::string& fileName, int superSize)
{
    ScreenshotState& state = State();
    state.pending = true;
    state.path = AppendPathComponent(GetDocumentsFolder(), fileName);
    // Kept within 0 to 16: -3 is stored as 0 and 40 as 16.
    state.superSize = std::clamp(superSize, 0, 16);
}

bool IsScreenshotRequested()
{
    return State().pending;
}

int GetRequestedScreenshotSuperSize()
{
    // The capture clears the pending flag but not the factor, so the flag decides whether the
    // stored factor still counts.
    return State().pending ? State().superSize : 0;
}

void PerformPendingScreenshot()
{
    ScreenshotState& state = State();
    if (!state.pending)
        return;
    Rectf window;
    if (RenderManager* manager = GetRenderManagerPtr())
        window = manager->GetWindowRect();
    const int x = int(window.x);
    const int y = int(window.y);
    const int width = int(window.width);
    const int height = int(window.height);

    Image* image = ORREX_NEW(Image, kMemTexture)(width, height, kTexFormatRGBA32);
    if (!image->HasData() || !GetGfxDevice().ReadbackImage(*image, x, y, width, height, 0, 0))
    {
        // The writer has not been given the image yet, so it is freed here. The request is dropped
        // as well, so a failed capture is not tried again on the next call.
        ORREX_DELETE(image, kMemTexture);
        LogScreenshotError("Failed to capture screen shot", __LINE__);
        state.pending = false;
        state.path.clear();
        return;
    }

    ScreenshotJob* job = ORREX_NEW(ScreenshotJob, kMemDefault)();
    job->path = state.path;
    job->image = image;
    // The thread object is reused, so an earlier write must end first. Captures in quick
    // succession block here.
    state.writer.WaitForExit();
    state.writer.Run(&WriteScreenshot, job);
    state.pending = false;
    state.path.clear();
}

void WaitForScreenshotWriter()
{
    State().writer.WaitForExit();
}

void InstallScreenshotServices()
{
    GetEngineServices().waitForScreenshotWriter = &WaitForScreenshotWriterStep;
}
