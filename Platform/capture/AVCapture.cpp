/*
 * Presents a capture session over two kinds of camera: simulated ones that play a folder of PNG
 * images in a loop, and V4L2 devices. The constructor settles the kind by whether it finds a V4L2
 * path, and later calls branch on that path. StartRunning starts a thread that makes BGRA frames
 * and calls the delegate on that same thread; StopRunning joins it. The preset must be chosen
 * before starting, because the thread reads it once.
 */
#include "Platform/capture/AVCapture.h"

#include "Platform/capture/V4L2Capture.h"
#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>

const char* const AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
const char* const AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";

namespace
{
struct PresetEntry
{
    const char* const* preset;
    // Matched against the names a simulated camera lists in its presets; the size below serves
    // both kinds of camera.
    const char* profileName;
    int width;
    int height;
};
const PresetEntry kPresets[] = {
    {&AVCaptureSessionPresetLow, "low", 192, 144},
    {&AVCaptureSessionPresetMedium, "medium", 480, 360},
    {&AVCaptureSessionPreset640x480, "640x480", 640, 480},
    {&AVCaptureSessionPreset1280x720, "1280x720", 1280, 720},
};

const PresetEntry* FindPreset(const char* preset)
{
    // Compares the text, not the pointer, so a caller's own copy of a preset name works; null
    // finds nothing.
    for (const PresetEntry& entry : kPresets)
        if (preset != nullptr && std::strcmp(*entry.preset, preset) == 0)
            return &entry;
    return nullptr;
}

// [Units: s]
const double kPollInterval = 0.002;
// How long a V4L2 read waits before the queue looks for its stop. [Units: s]
const double kV4L2Wait = 0.05;

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};

// The folder's PNG images in name order, as BGRA; unreadable ones are
// logged and left out.
std::vector<Picture> LoadFrames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            // The test is case-sensitive, and a file named just .png is left out.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order. The sort goes by characters, so 10.png comes before 2.png.
    std::sort(names.begin(), names.end());
    std::vector<Picture> pictures;
    for (const std::string& name : names)
    {
        const std::string path = folder + "/" + name;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        Picture picture;
        bool ok = png_image_begin_read_from_file(&image, path.c_str()) != 0;
        if (ok)
        {
            // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from
            // it.
            image.format = PNG_FORMAT_BGRA;
            picture.width = int(image.width);
            picture.height = int(image.height);
            picture.bgra.resize(PNG_IMAGE_SIZE(image));
            ok = png_image_finish_read(&image, nullptr, picture.bgra.data(), 0, nullptr) != 0;
        }
        png_image_free(&image);
        if (!ok || picture.width <= 0 || picture.height <= 0)
        {
            ErrorString("Camera frame " + path + " could not be read");
            continue;
        }
        pictures.push_back(std::move(picture));
    }
    if (pictures.empty())
        ErrorString("Camera frames folder " + folder + " holds no readable PNG image");
    return pictures;
}

// Nearest pixels of the picture over width x height.
void ScalePicture(const Picture& picture, int width, int height, std::vector<uint8_t>* out)
{
    out->resize(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
    {
        // The 64-bit product cannot overflow, and the quotient stays below the picture's height.
        // From 480 rows to 144, row 3 takes 3 * 480 / 144 = 10.
        const int sourceY = int((int64_t(y) * picture.height) / height);
        for (int x = 0; x < width; ++x)
        {
            const int sourceX = int((int64_t(x) * picture.width) / width);
            std::memcpy(&(*out)[(size_t(y) * width + x) * 4],
                        &picture.bgra[(size_t(sourceY) * picture.width + sourceX) * 4], 4);
        }
    }
}
} // namespace

// An unknown preset returns false and leaves both outputs untouched.
bool GetPresetSize(const char* preset, int* width, int* height)
{
    const PresetEntry* entry = FindPreset(preset);
    if (entry == nullptr)
        return false;
    *width = entry->width;
    *height = entry->height;
    return true;
}

bool AVCaptureDeviceClassExists()
{
    return GetSimulatedDevice().videoCapture;
}

std::vector<AVCaptureDevice> AVCaptureDevicesWithMediaTypeVideo()
{
    std::vector<AVCaptureDevice> devices;
    if (GetSimulatedDevice().v4l2Cameras)
    {
        // The constructor lists the cameras again and picks by index, so a device's place in this
        // list is its index.
        for (const V4L2Camera& camera : ListV4L2Cameras())
        {
            AVCaptureDevice device;
            device.localizedName = camera.name;
            devices.push_back(device);
        }
        return devices;
    }
    for (const SimulatedCamera& camera : GetSimulatedDevice().cameras)
    {
        AVCaptureDevice device;
        device.localizedName = camera.name;
        device.position = camera.front ? kAVCaptureDevicePositionFront : kAVCaptureDevicePositionBack;
        devices.push_back(device);
    }
    return devices;
}

AVCaptureSession::AVCaptureSession(int deviceIndex, double minFrameDuration, uint32_t pixelFormat,
                                   AVCaptureVideoDataOutputSampleBufferDelegate* delegate)
    : m_DeviceIndex(deviceIndex), m_MinFrameDuration(minFrameDuration), m_PixelFormat(pixelFormat),
      m_Delegate(delegate), m_Preset(AVCaptureSessionPresetMedium)
{
    m_Queue.SetName("cameraQueue");
    if (GetSimulatedDevice().v4l2Cameras)
    {
        // The index becomes a path once, here. One out of range leaves the path empty, and the
        // session then goes the way of a simulated camera.
        const std::vector<V4L2Camera> cameras = ListV4L2Cameras();
        if (deviceIndex >= 0 && deviceIndex < int(cameras.size()))
            m_V4L2Path = cameras[size_t(deviceIndex)].path;
    }
}

AVCaptureSession::~AVCaptureSession()
{
    // The thread works on this object, so it must end before the members go.
    StopRunning();
}

bool AVCaptureSession::CanSetSessionPreset(const char* preset) const
{
    const PresetEntry* entry = FindPreset(preset);
    // A V4L2 device is asked whether it takes the size; a simulated camera must list the profile
    // name.
    if (!m_V4L2Path.empty())
        return entry != nullptr && V4L2CameraTakesSize(m_V4L2Path, entry->width, entry->height);
    const std::vector<SimulatedCamera>& cameras = GetSimulatedDevice().cameras;
    if (entry == nullptr || m_DeviceIndex < 0 || m_DeviceIndex >= int(cameras.size()))
        return false;
    const std::vector<std::string>& accepted = cameras[size_t(m_DeviceIndex)].presets;
    return std::find(accepted.begin(), accepted.end(), entry->profileName) != accepted.end();
}

void AVCaptureSession::SetSessionPreset(const char* preset)
{
    // A refused preset leaves the former one in place. preset[0] is the file's own constant, so
    // the caller's string need not outlive the call.
    if (CanSetSessionPreset(preset))
        m_Preset = FindPreset(preset)->preset[0];
}

void AVCaptureSession::StartRunning()
{
    if (m_Running)
        return;
    const std::vector<SimulatedCamera>& cameras = GetSimulatedDevice().cameras;
    // The folder is set before the thread starts, as Queue reads it. Without a V4L2 path, an empty
    // folder makes Queue return at once.
    if (m_DeviceIndex < 0 || m_DeviceIndex >= int(cameras.size()))
        m_FramesFolder.clear();
    else
        m_FramesFolder = cameras[size_t(m_DeviceIndex)].framesFolder;
    m_Running = true;
    m_Queue.Run(&Queue, this);
}

void AVCaptureSession::StopRunning()
{
    // Also a queue that already returned is joined.
    if (m_Running)
        m_Queue.WaitForExit(true);
    m_Running = false;
}

void* AVCaptureSession::Queue(void* data)
{
    AVCaptureSession* session = static_cast<AVCaptureSession*>(data);
    if (!session->m_V4L2Path.empty())
    {
        session->StreamV4L2Camera();
        return nullptr;
    }
    if (session->m_FramesFolder.empty() || session->m_PixelFormat != kCVPixelFormatType_32BGRA)
        return nullptr;
    const std::vector<Picture> pictures = LoadFrames(session->m_FramesFolder);
    int width = 0, height = 0;
    // The lookup succeeds because m_Preset is set only to constants from the table.
    GetPresetSize(session->m_Preset, &width, &height);
    std::vector<uint8_t> scaled;
    size_t next = 0;
    double due = GetTimeSinceStartup();
    while (!pictures.empty() && !session->m_Queue.IsQuitSignaled())
    {
        // Frames are made when due; one that would be late is never queued.
        const double now = GetTimeSinceStartup();
        if (now < due)
        {
            // Sleeps of at most 2 ms let the loop notice a stop even when the frame duration is
            // long.
            Thread::Sleep(std::min(due - now, kPollInterval));
            continue;
        }
        // Stepping from due keeps the rate: with 0.040 s, due 1.000 and now 1.001 give 1.040. If
        // now is 1.100, due becomes 1.100 and the skipped frames are not made up.
        due = std::max(due + session->m_MinFrameDuration, now);
        ScalePicture(pictures[next], width, height, &scaled);
        next = (next + 1) % pictures.size();
        // The buffer points into scaled, which the next frame overwrites, so the delegate must use
        // or copy the pixels before it returns.
        const CVPixelBuffer buffer = {width, height, size_t(width) * 4, kCVPixelFormatType_32BGRA, scaled.data()};
        session->m_Delegate->CaptureOutputDidOutputSampleBuffer(buffer);
        ++session->m_Delivered;
    }
    return nullptr;
}

void AVCaptureSession::StreamV4L2Camera()
{
    if (m_PixelFormat != kCVPixelFormatType_32BGRA)
        return;
    int width = 0, height = 0;
    GetPresetSize(m_Preset, &width, &height);
    V4L2Stream stream;
    std::string error;
    // There is no retry: the thread ends, and the session must be stopped and started to try
    // again.
    if (!stream.Open(m_V4L2Path, width, height, &error))
    {
        ErrorString("Camera " + error);
        return;
    }
    std::vector<uint8_t> frame;
    double due = GetTimeSinceStartup();
    while (!m_Queue.IsQuitSignaled())
    {
        int frameWidth = 0, frameHeight = 0;
        const int read = stream.ReadFrame(kV4L2Wait, &frame, &frameWidth, &frameHeight, &error);
        if (read < 0)
        {
            ErrorString("Camera " + m_V4L2Path + ": " + error);
            return;
        }
        // Frames sooner than the minimum duration are discarded.
        const double now = GetTimeSinceStartup();
        if (read == 0 || now < due)
            continue;
        // Counted from now, so deliveries lie at least the minimum apart. With 0.050 s and frames
        // every 0.033 s, those at 0 and 0.066 go out and the one at 0.033 is dropped.
        due = now + m_MinFrameDuration;
        // The size is the one ReadFrame reports for this frame, not the one asked for in Open.
        const CVPixelBuffer buffer = {frameWidth, frameHeight, size_t(frameWidth) * 4, kCVPixelFormatType_32BGRA,
                                      frame.data()};
        m_Delegate->CaptureOutputDidOutputSampleBuffer(buffer);
        ++m_Delivered;
    }
}
