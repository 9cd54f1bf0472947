// The camera texture drawn through the OpenGL ES 2.0 device on Mesa: a blue
// image-sequence camera asked for 560 pixels shows blue over the drawable.

#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "SimulatedCameras.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

namespace
{
class VideoTextureGLES20Test : public GLES20DeviceTest
{
protected:
    void TearDown() override
    {
        SetSimulatedDevice(SimulatedDevice());
        GLES20DeviceTest::TearDown();
    }

    TemporaryFolder folder;
};

TEST_F(VideoTextureGLES20Test, ABlueCameraDrawsBlue)
{
    ASSERT_TRUE(WriteFlatPNG(folder / "a.png", 40, 30, 0, 0, 255));
    SetSimulatedDevice(DeviceWithCameras({"Cam"}, folder.Path()));
    // Made through the class registry, as the binding will.
    WebCamTexture* texture = Internal_CreateWebCamTexture("", 560, 0, 60);
    ASSERT_EQ(ClassID::WebCamTexture, texture->GetClassID());
    texture->Play();
    ASSERT_TRUE(texture->IsCaptureStarted());
    // The first update after a frame arrived sizes the buffer for the frames.
    for (int i = 0; i < 500 && texture->GetImageBuffer() == nullptr; ++i)
    {
        Thread::Sleep(0.005);
        texture->UpdateVideo();
    }
    ASSERT_EQ(480, texture->PixelWidth());
    ASSERT_EQ(360, texture->PixelHeight());
    const int before = texture->GetCopiedFrameCount();
    for (int i = 0; i < 500 && texture->GetCopiedFrameCount() < before + 2; ++i)
        Thread::Sleep(0.005);
    ASSERT_GE(texture->GetCopiedFrameCount(), before + 2);
    texture->UpdateVideo();

    ClearTo(0.5f, 0.5f, 0.5f, 0.5f);
    DrawTextureFullScreen(*texture);
    const std::vector<uint8_t> frame = Capture();
    for (int y : {1, kHeight / 2, kHeight - 2})
        for (int x : {1, kWidth / 2, kWidth - 2})
            EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelAt(frame, x, y)) << x << ", " << y;

    texture->Stop();
    Object::DestroyLocked(texture);
}
} // namespace
