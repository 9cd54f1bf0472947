// libFuzzer target: camera frames of any width, height and row bytes,
// changing from frame to frame, handed to a playing camera texture between
// its updates, stops and plays, on the recording device; each input plays
// the camera and stops it at the end. The sanitizers catch a copy past
// either buffer; the texture must always be the size of the last frame an
// update saw.
#include "Platform/capture/AVCapture.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <unistd.h>
#include <vector>

namespace
{
WebCamTexture* PlayingCamera()
{
    static WebCamTexture* texture = [] {
        static RecordingGfxDevice device;
        SetGfxDevice(&device);
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        // A camera without frames of its own: only the fuzzer's arrive.
        static char folder[] = "/tmp/orrex-camera-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        SimulatedDevice simulated;
        simulated.videoCapture = true;
        SimulatedCamera camera;
        camera.name = "Fuzz";
        camera.framesFolder = folder;
        simulated.cameras.push_back(camera);
        SetSimulatedDevice(simulated);
        WebCamTexture* made = ORREX_NEW(WebCamTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        Object::AssignRuntimeInstanceID(made);
        made->Play();
        rmdir(folder);
        return made;
    }();
    return texture;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WebCamTexture* texture = PlayingCamera();
    texture->Play();
    std::deque<std::vector<uint8_t>> frames;
    int lastWidth = -1, lastHeight = -1;
    for (size_t at = 0; at + 4 <= size; at += 4)
    {
        const uint8_t op = data[at] % 8;
        const int width = 1 + data[at + 1] % 96;
        const int height = 1 + data[at + 2] % 96;
        // Rows from too short to well padded.
        const int padding = data[at + 3] % 3 == 0 ? int(data[at + 3] % 32) - 8 : 0;
        const size_t rowBytes = size_t(std::max(4, width * 4 + padding * 4));
        if (op < 5)
        {
            frames.emplace_back(rowBytes * size_t(height), data[at + 3]);
            texture->ReceiveFrame(CVPixelBuffer{width, height, rowBytes, kCVPixelFormatType_32BGRA, frames.back().data()});
            lastWidth = width;
            lastHeight = height;
        }
        else if (op < 7)
        {
            texture->UpdateVideo();
            if (lastWidth > 0 && texture->IsCaptureStarted() &&
                (texture->PixelWidth() != lastWidth || texture->PixelHeight() != lastHeight))
                std::abort();
            lastWidth = -1;
        }
        else
        {
            texture->Stop();
            texture->Play();
            lastWidth = -1;
        }
    }
    // The capture thread is joined before the leak check that follows an
    // input: what a running thread holds would be reported as lost.
    texture->Stop();
    return 0;
}
