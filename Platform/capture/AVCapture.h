#pragma once
// AVFoundation capture in place of the system's, present only when the
// device profile names cameras: the video capture devices, a capture
// session for one of them with its preset, and the video data output that
// hands BGRA sample buffers to its delegate on a serial queue of its own
// ("cameraQueue", one engine Thread). A simulated camera plays the PNG
// images of its folder in name order, looped, each scaled to the session's
// preset; with "cameras": "v4l2" the machine's own cameras stream instead
// (V4L2Capture.h). Main thread, except where said.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The presets, as the system names them, with their picture sizes.
extern const char* const AVCaptureSessionPresetLow;     // 192 x 144
extern const char* const AVCaptureSessionPresetMedium;  // 480 x 360
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;

// 'BGRA'
const uint32_t kCVPixelFormatType_32BGRA = 1111970369;

enum AVCaptureDevicePosition
{
    kAVCaptureDevicePositionUnspecified = 0,
    kAVCaptureDevicePositionBack = 1,
    kAVCaptureDevicePositionFront = 2,
};

struct AVCaptureDevice
{
    std::string localizedName;
    int position = kAVCaptureDevicePositionBack;
};

// Whether the system has the capture classes at all.
bool AVCaptureDeviceClassExists();
// The video capture devices in the system's order; empty without capture.
std::vector<AVCaptureDevice> AVCaptureDevicesWithMediaTypeVideo();

// A frame as the output delivers it: valid only during the callback.
struct CVPixelBuffer
{
    int width;
    int height;
    size_t bytesPerRow;
    uint32_t pixelFormat;
    const uint8_t* baseAddress;
};

class AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() {}
    // On "cameraQueue".
    virtual void CaptureOutputDidOutputSampleBuffer(const CVPixelBuffer& buffer) = 0;
};

class AVCaptureSession
{
public:
    // A session with the device input of the device at that index (of
    // AVCaptureDevicesWithMediaTypeVideo) and a video data output that
    // always discards late frames, delivers at most one frame per
    // minFrameDuration and hands them to the delegate on "cameraQueue".
    AVCaptureSession(int deviceIndex, double minFrameDuration, uint32_t pixelFormat,
                     AVCaptureVideoDataOutputSampleBufferDelegate* delegate);
    ~AVCaptureSession();
    AVCaptureSession(const AVCaptureSession&) = delete;
    AVCaptureSession& operator=(const AVCaptureSession&) = delete;

    // Whether the device takes the preset; refused ones leave it unchanged.
    bool CanSetSessionPreset(const char* preset) const;
    void SetSessionPreset(const char* preset);
    const char* GetSessionPreset() const { return m_Preset; }

    void StartRunning();
    // Returns once "cameraQueue" has finished its current frame: no
    // delegate call runs after it.
    void StopRunning();
    bool IsRunning() const { return m_Running; }

    // Frames handed to the delegate so far. Any thread.
    int GetDeliveredFrameCount() const { return m_Delivered; }

private:
    static void* Queue(void* session);
    // The queue's loop over a V4L2 camera.
    void StreamV4L2Camera();

    int m_DeviceIndex;
    double m_MinFrameDuration;
    uint32_t m_PixelFormat;
    AVCaptureVideoDataOutputSampleBufferDelegate* m_Delegate;
    const char* m_Preset;
    // Taken when the session starts: the queue never reads the device's
    // camera list, which the main thread may replace meanwhile.
    std::string m_FramesFolder;
    // The node of a V4L2 camera; empty for a simulated one.
    std::string m_V4L2Path;
    bool m_Running = false;
    std::atomic<int> m_Delivered{0};
    Thread m_Queue;
};

// The picture size of a preset; false for an unknown one.
bool GetPresetSize(const char* preset, int* width, int* height);
