// A 1280 x 720 BGRA camera frame handed to a playing camera texture (taken
// under its buffer's lock, size-checked and blitted row by row into the
// 1281-pixel rows of its buffer) against a memcpy of the same rows into a
// buffer of the same pitch (the baseline), in one run. The texture's camera
// has no frames of its own, so only the frames given here arrive.
#include "Platform/capture/AVCapture.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Support/GLES20BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const int kWidth = 1280;
const int kHeight = 720;

struct CameraScene
{
    WebCamTexture* texture = nullptr;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> copy;
    size_t rowBytes = 0;
    bool ready = false;

    CameraScene()
    {
        if (CreateBenchDeviceGLES20() == nullptr)
            return;
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        char folder[] = "/tmp/orrex-camera-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        SimulatedDevice device;
        device.videoCapture = true;
        SimulatedCamera camera;
        camera.name = "Bench";
        camera.framesFolder = folder;
        device.cameras.push_back(camera);
        SetSimulatedDevice(device);

        texture = ORREX_NEW(WebCamTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        Object::AssignRuntimeInstanceID(texture);
        texture->SetRequestedWidth(kWidth);
        texture->Play();
        rmdir(folder);
        frame.resize(size_t(kWidth) * kHeight * 4);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(i * 31);
        texture->ReceiveFrame(Buffer());
        texture->UpdateVideo();
        rowBytes = size_t(texture->GetBufferRowLength()) * 4;
        copy.resize(rowBytes * kHeight);
        ready = texture->IsCaptureStarted() && texture->PixelWidth() == kWidth;
    }

    CVPixelBuffer Buffer() const
    {
        return CVPixelBuffer{kWidth, kHeight, size_t(kWidth) * 4, kCVPixelFormatType_32BGRA, frame.data()};
    }
};

CameraScene& Scene()
{
    static CameraScene scene;
    return scene;
}

void MemcpyRows(benchmark::State& state)
{
    CameraScene& scene = Scene();
    if (!scene.ready)
        state.SkipWithError("no OpenGL ES 2.0 context or no capture");
    for (auto _ : state)
    {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&scene.copy[size_t(y) * scene.rowBytes], &scene.frame[size_t(y) * kWidth * 4], kWidth * 4);
        benchmark::ClobberMemory();
    }
}

void ReceiveFrame(benchmark::State& state)
{
    CameraScene& scene = Scene();
    if (!scene.ready)
        state.SkipWithError("no OpenGL ES 2.0 context or no capture");
    const CVPixelBuffer buffer = scene.Buffer();
    for (auto _ : state)
    {
        scene.texture->ReceiveFrame(buffer);
        benchmark::ClobberMemory();
    }
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("CameraFrame1280x720/baseline", &MemcpyRows)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CameraFrame1280x720/ReceiveFrame", &ReceiveFrame)->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace
