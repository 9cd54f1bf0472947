// The camera texture over simulated cameras whose frames are PNG images made
// by the test, on the recording graphics device.
#include "Platform/capture/AVCapture.h"
#include "Platform/capture/V4L2Capture.h"
#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "SimulatedCameras.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"
#include "TextureTestContext.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace
{
class VideoTextureTest : public TextureTest
{
protected:
    void TearDown() override
    {
        SetSimulatedDevice(SimulatedDevice());
        TextureTest::TearDown();
    }

    // A device whose cameras are named so, each playing frames of the folder.
    void UseCameras(const std::vector<std::string>& names, const std::vector<std::string>& presets = {})
    {
        SetSimulatedDevice(DeviceWithCameras(names, folder.Path(), presets));
    }

    WebCamTexture* NewCamera(const std::string& name, int width)
    {
        WebCamTexture* texture = ORREX_NEW(WebCamTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        Object::AssignRuntimeInstanceID(texture);
        texture->SetDeviceName(name);
        texture->SetRequestedWidth(width);
        texture->SetRequestedFPS(60.0f);
        return texture;
    }

    // Waits (bounded) until the camera delivered frames.
    static void WaitForFrames(int* delivered, const std::function<int()>& count, int atLeast)
    {
        for (int i = 0; i < 500 && count() < atLeast; ++i)
            Thread::Sleep(0.005);
        *delivered = count();
    }

    TemporaryFolder folder;
};

TEST_F(VideoTextureTest, CamerasAreListedWithUniqueNamesAndTheFrontFlag)
{
    UseCameras({"Cam", "Cam", "Cam"});
    std::vector<WebCamDeviceEntry> devices = {{"stale", 0}};
    EnumerateVideoCaptureDevices(&devices);
    ASSERT_EQ(3u, devices.size());
    EXPECT_EQ("Cam", devices[0].name);
    EXPECT_EQ(1, devices[0].flags);
    EXPECT_EQ("Cam 1", devices[1].name);
    EXPECT_EQ(0, devices[1].flags);
    EXPECT_EQ("Cam 1 2", devices[2].name);

    SetSimulatedDevice(SimulatedDevice());
    LogCapture log;
    EnumerateVideoCaptureDevices(&devices);
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(log.Contains("Video Capture is not available on this device. Make sure you are running iOS 4.0"));
}

TEST_F(VideoTextureTest, DeviceNamesFindTheirCameraOrSayWhyNot)
{
    const struct
    {
        std::vector<std::string> cameras;
        const char* name;
        int index;
        const char* message;
    } cases[] = {
        {{"Back", "Front"}, "", 0, nullptr},
        {{"Back", "Front"}, "Front", 1, nullptr},
        {{}, "", -1, "No available webcams are found. Either there is no webcam connected, or they are all in use by "
                     "other applications (like Skype)."},
        {{"Back"}, "Nope", -1, "Cannot find webcam device Nope."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseCameras(c.cameras);
        LogCapture log;
        EXPECT_EQ(c.index, FindVideoCaptureDeviceIndex(c.name));
        EXPECT_EQ(c.message != nullptr ? 1u : 0u, log.Count());
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message));
        }
    }
}

bool AcceptAll(const char*, void*)
{
    return true;
}

bool AcceptLowAndHD(const char* preset, void*)
{
    return preset == AVCaptureSessionPresetLow || preset == AVCaptureSessionPreset1280x720;
}

TEST_F(VideoTextureTest, ThePresetNearestTheRequestedWidthIsChosen)
{
    const struct
    {
        int width;
        bool (*accepts)(const char*, void*);
        const char* preset;
    } cases[] = {
        {0, &AcceptAll, AVCaptureSessionPresetLow},      {300, &AcceptAll, AVCaptureSessionPresetLow},
        {560, &AcceptAll, AVCaptureSessionPresetMedium}, {1000, &AcceptAll, AVCaptureSessionPreset1280x720},
        {560, &AcceptLowAndHD, AVCaptureSessionPresetLow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        EXPECT_STREQ(c.preset, ChooseCapturePreset(c.width, c.accepts, nullptr));
    }
}

TEST_F(VideoTextureTest, ABlueCameraFillsTheTextureFromTheFirstUpdateOn)
{
    ASSERT_TRUE(WriteFlatPNG(folder / "a.png", 40, 30, 0, 0, 255));
    UseCameras({"Cam", "Cam"});
    WebCamTexture* texture = NewCamera("", 560);
    texture->Play();
    ASSERT_TRUE(texture->IsCaptureStarted());
    EXPECT_TRUE(texture->IsPlaying());
    // Frames before the first update have no buffer to go to. An update
    // before the first frame arrived does nothing; on a slow run (the
    // sanitizers) that frame can take longer than the sleep.
    Thread::Sleep(0.05);
    EXPECT_EQ(0, texture->GetCopiedFrameCount());
    texture->UpdateVideo();
    for (int i = 0; i < 500 && texture->PixelWidth() != 480; ++i)
    {
        Thread::Sleep(0.005);
        texture->UpdateVideo();
    }
    EXPECT_EQ(480, texture->PixelWidth());
    EXPECT_EQ(360, texture->PixelHeight());
    int copied = 0;
    WaitForFrames(&copied, [&] { return texture->GetCopiedFrameCount(); }, 2);
    ASSERT_GE(copied, 2);
    texture->UpdateVideo();
    // The capture thread writes the buffer as frames come; pausing joins it
    // before the buffer is read.
    texture->Pause();
    const uint8_t* pixel = reinterpret_cast<const uint8_t*>(
        &texture->GetImageBuffer()[size_t(180) * size_t(texture->GetBufferRowLength()) + 240]);
    EXPECT_EQ(255, pixel[0]) << "blue first in BGRA";
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_FALSE(Device().uploads.empty());

    // Stop drains the queue: nothing is copied after it, the video memory is
    // released; Play builds anew.
    texture->Stop();
    EXPECT_FALSE(texture->IsCaptureStarted());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    ASSERT_FALSE(CallsOf("DeleteTexture").empty());
    EXPECT_EQ(std::to_string(texture->GetTextureID()), CallsOf("DeleteTexture").back());
    texture->Play();
    EXPECT_TRUE(texture->IsCaptureStarted());
    EXPECT_EQ(0, texture->GetCopiedFrameCount());
    texture->Stop();
}

// Frames of another size than the buffer's are not copied into it; the next
// update re-sizes the buffer to them and takes the last such frame over, so
// the first picture shown is the camera's.
TEST_F(VideoTextureTest, AFrameOfAnotherSizeResizesTheBufferAtTheNextUpdate)
{
    UseCameras({"Cam"});
    LogCapture log; // the empty frames folder
    WebCamTexture* texture = NewCamera("Cam", 0);
    texture->Play();
    ASSERT_TRUE(texture->IsCaptureStarted());
    // Every frame's bytes live until the test ends; each is exactly as long as
    // its rows, so a copy past them is caught by the sanitizers.
    std::deque<std::vector<uint8_t>> store;
    auto frame = [&](int width, int height, size_t rowBytes, uint8_t value) {
        store.emplace_back(rowBytes * size_t(height), value);
        return CVPixelBuffer{width, height, rowBytes, kCVPixelFormatType_32BGRA, store.back().data()};
    };
    texture->ReceiveFrame(frame(8, 6, 32, 10));
    EXPECT_EQ(0, texture->GetCopiedFrameCount()) << "no buffer before the first update";
    texture->UpdateVideo();
    ASSERT_EQ(8, texture->PixelWidth());
    EXPECT_EQ(1, texture->GetCopiedFrameCount()) << "the frame that made the buffer";
    EXPECT_EQ(10, reinterpret_cast<const uint8_t*>(texture->GetImageBuffer())[5 * texture->GetBufferRowLength() * 4 + 7 * 4]);
    texture->ReceiveFrame(frame(8, 6, 40, 20));
    EXPECT_EQ(2, texture->GetCopiedFrameCount());
    // Larger and smaller frames, and one whose rows are too short.
    for (const CVPixelBuffer& other : {frame(64, 48, 256, 30), frame(2, 2, 8, 40), frame(8, 6, 16, 50)})
    {
        texture->ReceiveFrame(other);
        EXPECT_EQ(2, texture->GetCopiedFrameCount());
        EXPECT_EQ(8, texture->PixelWidth());
    }
    texture->ReceiveFrame(frame(64, 48, 300, 60));
    texture->UpdateVideo();
    EXPECT_EQ(64, texture->PixelWidth());
    EXPECT_EQ(48, texture->PixelHeight());
    EXPECT_EQ(3, texture->GetCopiedFrameCount());
    EXPECT_EQ(60, reinterpret_cast<const uint8_t*>(texture->GetImageBuffer())[47 * texture->GetBufferRowLength() * 4 + 63 * 4]);
    texture->ReceiveFrame(frame(64, 48, 300, 70));
    EXPECT_EQ(4, texture->GetCopiedFrameCount());
    EXPECT_EQ(70, reinterpret_cast<const uint8_t*>(texture->GetImageBuffer())[47 * texture->GetBufferRowLength() * 4 + 63 * 4]);
    texture->Stop();
    texture->ReceiveFrame(frame(64, 48, 256, 80));
    EXPECT_EQ(0, texture->GetCopiedFrameCount()) << "none after the release";
}

TEST_F(VideoTextureTest, ATextureWhoseCaptureCannotStartStillPlays)
{
    UseCameras({"Cam"});
    LogCapture log;
    WebCamTexture* texture = NewCamera("Nope", 0);
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCaptureStarted());
    EXPECT_TRUE(log.Contains("Cannot find webcam device Nope."));
    texture->UpdateVideo();
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
}
} // namespace

namespace
{
// BGR24 rows as libv4l2 hands them: widened when they fit their buffer,
// refused when they do not.
TEST(V4L2CaptureTest, BGR24FramesWidenOnlyWhenTheirRowsFitTheBuffer)
{
    // 2 x 2, rows padded to 8 bytes; the last row needs only its 6 bytes.
    const std::vector<uint8_t> frame = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12};
    std::vector<uint8_t> bgra;
    ASSERT_TRUE(WidenBGR24ToBGRA(frame.data(), frame.size(), 2, 2, 8, &bgra));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}), bgra);

    const struct
    {
        const char* name;
        size_t size;
        int width, height;
        size_t bytesPerLine;
    } refused[] = {
        {"the last row cut short", 13, 2, 2, 8},
        {"rows shorter than the picture", 14, 2, 2, 5},
        {"a row step past the buffer", 14, 2, 2, 15},
        {"no rows", 14, 2, 0, 8},
        {"a height whose rows would wrap", 14, 2, 1 << 30, 8},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> untouched = {42};
        EXPECT_FALSE(WidenBGR24ToBGRA(frame.data(), c.size, c.width, c.height, c.bytesPerLine, &untouched));
        EXPECT_EQ(std::vector<uint8_t>{42}, untouched);
    }
}

// With "cameras": "v4l2" the system lists the machine's own capture nodes
// (none on most test machines), named as their drivers name them.
TEST(V4L2CaptureTest, TheMachinesCamerasAreTheDevicesList)
{
    SimulatedDevice device;
    device.videoCapture = true;
    device.v4l2Cameras = true;
    SetSimulatedDevice(device);
    std::vector<std::string> expected;
    for (const V4L2Camera& camera : ListV4L2Cameras())
    {
        EXPECT_EQ(0u, camera.path.rfind("/dev/video", 0)) << camera.path;
        expected.push_back(camera.name);
    }
    std::vector<std::string> listed;
    for (const AVCaptureDevice& camera : AVCaptureDevicesWithMediaTypeVideo())
        listed.push_back(camera.localizedName);
    EXPECT_EQ(expected, listed);
    SetSimulatedDevice(SimulatedDevice());
}
} // namespace
