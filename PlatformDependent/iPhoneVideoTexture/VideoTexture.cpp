/*
 * Turns camera frames into texture uploads. Play finds the device by name and builds a Controller,
 * whose capture session hands it each frame. The Controller copies a frame into the texture's
 * buffer, or sets it aside when the size does not fit. UpdateVideo then sizes the buffer if
 * needed, takes over the waiting picture and uploads. Both sides meet in the Controller's fields
 * under its mutex, and Stop ends the session before freeing them.
 */
#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"

#include "Platform/capture/AVCapture.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

IMPLEMENT_CLASS(WebCamTexture)

void EnumerateVideoCaptureDevices(std::vector<WebCamDeviceEntry>* list)
{
    list->clear();
    if (!AVCaptureDeviceClassExists())
    {
        ErrorString("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer");
        return;
    }
    for (const AVCaptureDevice& device : AVCaptureDevicesWithMediaTypeVideo())
    {
        std::string name = device.localizedName;
        // The suffix goes onto the name as already changed. With three cameras called "Cam", the
        // second becomes "Cam 1"; the third tries "Cam 1", finds it taken and becomes "Cam 1 2".
        // The loop ends because the name grows at each try while the list stays the same.
        for (int attempt = 1;; ++attempt)
        {
            const bool taken = std::any_of(list->begin(), list->end(),
                                           [&](const WebCamDeviceEntry& entry) { return entry.name == name; });
            if (!taken)
                break;
            name += FormatString(" %d", attempt);
        }
        list->push_back({name, device.position == kAVCaptureDevicePositionFront ? 1 : 0});
    }
}

int FindVideoCaptureDeviceIndex(const std::string& name)
{
    // Listed anew at each call, so the index fits the cameras present now. The names compared are
    // the ones made unique, so a second "Cam" is found as "Cam 1".
    std::vector<WebCamDeviceEntry> devices;
    EnumerateVideoCaptureDevices(&devices);
    if (name.empty())
    {
        if (!devices.empty())
            return 0;
        ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).");
        return -1;
    }
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return int(i);
    ErrorString("Cannot find webcam device " + name + ".");
    return -1;
}

const char* ChooseCapturePreset(int requestedWidth, bool (*accepts)(const char* preset, void* data), void* data)
{
    const char* const presets[] = {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium,
                                   AVCaptureSessionPreset640x480, AVCaptureSessionPreset1280x720};
    const char* chosen = nullptr;
    int chosenDistance = 0;
    for (const char* preset : presets)
    {
        int width = 0, height = 0;
        GetPresetSize(preset, &width, &height);
        const int distance = std::abs(width - requestedWidth);
        // The distance is tested first, so accepts is asked only about a preset that would win. A
        // refused preset leaves chosenDistance alone, and the best accepted one so far stands. On
        // a tie the earlier one stays: if widths 640 and 1280 are the nearest, a request for 960
        // is 320 from both and keeps 640x480.
        if ((chosen == nullptr || distance < chosenDistance) && accepts(preset, data))
        {
            chosen = preset;
            chosenDistance = distance;
        }
    }
    return chosen;
}

// The capture controller: the session and the frame hand-over. The lock
// guards the buffer the queue copies into, so the main thread can resize or
// release it while frames arrive; a frame may still tear against an upload.
struct WebCamTexture::Controller : public AVCaptureVideoDataOutputSampleBufferDelegate
{
    // Held by the queue for a whole frame copy, and by UpdateVideo from its look at isUpdated
    // through the upload.
    Mutex mutex;
    // The texture's buffer and its size; null until the first update.
    uint8_t* imageBuffer = nullptr;
    // Both are 0 while there is no buffer.
    int bufferWidth = 0;
    int bufferHeight = 0;
    // Comes from GetBufferRowLength, so a row may be longer than bufferWidth * 4.
    size_t bufferRowBytes = 0;
    // The last frame's size and whether one arrived since the last update.
    int width = 0;
    int height = 0;
    bool isUpdated = false;
    // A frame that did not fit the buffer (the first one, or one of a new
    // size), packed, for the update that makes the buffer to take over: the
    // first picture scripts see is the camera's, not the buffer's black.
    std::vector<uint8_t> pending;
    // Atomic because GetCopiedFrameCount reads it without the mutex.
    std::atomic<int> copied{0};
    // Declared last and so destroyed first, while the mutex and buffers its callbacks use still
    // exist.
    std::unique_ptr<AVCaptureSession> session;

    void CaptureOutputDidOutputSampleBuffer(const CVPixelBuffer& buffer) override
    {
        MutexAutoLock lock(mutex);
        // Recorded even when the frame does not fit: this is how UpdateVideo learns of a new size.
        width = buffer.width;
        height = buffer.height;
        // Mended: a frame of another size than the buffer's waits for the
        // main thread to resize it, instead of running past its end.
        if (imageBuffer != nullptr && buffer.width == bufferWidth && buffer.height == bufferHeight &&
            buffer.bytesPerRow >= size_t(buffer.width) * 4)
        {
            // Each view carries its own row length, since camera rows may be padded: a 360-pixel
            // row holds 1440 bytes, but may start 1472 bytes after the one before.
            ImageView destination(bufferWidth, bufferHeight, int(bufferRowBytes), kTexFormatBGRA32, imageBuffer);
            destination.Blit(ImageView(buffer.width, buffer.height, int(buffer.bytesPerRow), kTexFormatBGRA32,
                                       const_cast<uint8_t*>(buffer.baseAddress)),
                             kImageBlitCopy);
            ++copied;
        }
        else if (buffer.bytesPerRow >= size_t(buffer.width) * 4 && buffer.width > 0 && buffer.height > 0)
        {
            // Packed without row padding, so 640x480 takes exactly 1,228,800 bytes, the size
            // UpdateVideo checks for. A newer frame that does not fit replaces the one waiting.
            pending.resize(size_t(buffer.width) * size_t(buffer.height) * 4);
            ImageView(buffer.width, buffer.height, buffer.width * 4, kTexFormatBGRA32, pending.data())
                .Blit(ImageView(buffer.width, buffer.height, int(buffer.bytesPerRow), kTexFormatBGRA32,
                                const_cast<uint8_t*>(buffer.baseAddress)),
                      kImageBlitCopy);
        }
        // Raised for a waiting frame too, or UpdateVideo would never make the first buffer.
        isUpdated = true;
    }
};

namespace
{
// Fits the session's method to the plain function pointer ChooseCapturePreset takes; its data
// argument is the session.
bool SessionAccepts(const char* preset, void* session)
{
    return static_cast<AVCaptureSession*>(session)->CanSetSessionPreset(preset);
}
} // namespace

WebCamTexture* Internal_CreateWebCamTexture(const std::string& deviceName, int requestedWidth, int requestedHeight,
                                            int requestedFPS)
{
    WebCamTexture* texture = static_cast<WebCamTexture*>(
        Object::CreateByClassID(ClassID::WebCamTexture, 0, kMemTexture, kCreateObjectDefault));
    // Comes before the setters, so it cannot undo the requested values.
    texture->Reset();
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(float(requestedFPS));
    texture->SetDeviceName(deviceName);
    return texture;
}

WebCamTexture::WebCamTexture(MemLabelId label, ObjectCreationMode mode) : BaseVideoTexture(label, mode)
{
}

WebCamTexture::~WebCamTexture()
{
    // Only Stop deletes the Controller, which is held by a raw pointer.
    Stop();
}

void WebCamTexture::Play()
{
    // A Controller is still there after Pause, so only its session restarts; a changed device,
    // size or rate waits until Stop has removed it.
    if (m_Controller != nullptr)
    {
        m_Controller->session->StartRunning();
    }
    else
    {
        const int index = FindVideoCaptureDeviceIndex(m_DeviceName);
        if (index != -1)
        {
            m_Controller = new Controller();
            // The fraction is dropped first: 29.97 becomes 29 and an interval of 1/29 s. A rate
            // below 1 passes 0.0 instead of being divided by.
            const double fps = double(int(m_RequestedFPS));
            m_Controller->session.reset(
                new AVCaptureSession(index, fps > 0.0 ? 1.0 / fps : 0.0, kCVPixelFormatType_32BGRA, m_Controller));
            // Chosen before the session starts; when it accepts none of the presets, none is set.
            if (const char* preset = ChooseCapturePreset(m_RequestedWidth, &SessionAccepts,
                                                         m_Controller->session.get()))
                m_Controller->session->SetSessionPreset(preset);
            m_Controller->session->StartRunning();
        }
    }
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    // Controller and buffer are kept, so Play can resume without a new set-up.
    if (m_Controller != nullptr)
        m_Controller->session->StopRunning();
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (m_Controller != nullptr)
    {
        // Mended: the queue is drained before the controller goes, so no
        // frame lands in freed memory.
        m_Controller->session->StopRunning();
        delete m_Controller;
        m_Controller = nullptr;
        // Released only once the Controller is gone, because its imageBuffer points into this
        // memory.
        ReleaseVideoMemory();
    }
    BaseVideoTexture::Stop();
}

void WebCamTexture::UpdateVideo()
{
    if (m_Controller == nullptr)
        return;
    Controller& controller = *m_Controller;
    // A frame arriving meanwhile waits on the queue, so it cannot write into a buffer being
    // replaced.
    MutexAutoLock lock(controller.mutex);
    if (!controller.isUpdated)
        return;
    const bool sizeChanged = controller.width != controller.bufferWidth || controller.height != controller.bufferHeight;
    // Taken for the first frame and for a new size: with a 640x480 buffer, a 1280x720 frame waits
    // in pending until the buffer is remade here.
    if ((controller.imageBuffer == nullptr || sizeChanged) && controller.width != 0)
    {
        InitVideoMemory(controller.width, controller.height);
        controller.imageBuffer = reinterpret_cast<uint8_t*>(GetImageBuffer());
        // Without a buffer the size goes back to 0, so frames keep going to pending and the next
        // update with a new frame tries again.
        controller.bufferWidth = controller.imageBuffer != nullptr ? controller.width : 0;
        controller.bufferHeight = controller.imageBuffer != nullptr ? controller.height : 0;
        controller.bufferRowBytes = size_t(GetBufferRowLength()) * 4;
        if (controller.imageBuffer != nullptr &&
            controller.pending.size() == size_t(controller.width) * size_t(controller.height) * 4)
        {
            ImageView(controller.bufferWidth, controller.bufferHeight, int(controller.bufferRowBytes), kTexFormatBGRA32,
                      controller.imageBuffer)
                .Blit(ImageView(controller.width, controller.height, controller.width * 4, kTexFormatBGRA32,
                                controller.pending.data()),
                      kImageBlitCopy);
            ++controller.copied;
        }
        // Emptied so that an old picture cannot turn up at a later resize.
        controller.pending.clear();
    }
    UploadFrame();
    controller.isUpdated = false;
}

// Takes the same path as a frame from the session, lock included.
void WebCamTexture::ReceiveFrame(const CVPixelBuffer& buffer)
{
    if (m_Controller != nullptr)
        m_Controller->CaptureOutputDidOutputSampleBuffer(buffer);
}

int WebCamTexture::GetCopiedFrameCount() const
{
    return m_Controller != nullptr ? m_Controller->copied.load() : 0;
}
