#pragma once
// The camera texture: a video texture whose pictures come from one of the
// device's cameras (Platform/capture). Frames arrive on "cameraQueue" and are
// copied into the texture's buffer there, under the buffer's lock; the main
// thread's per-frame update sizes the buffer and uploads it. Main thread,
// except where said. Scripts make, play and read one through the managed
// WebCamTexture (Runtime/Export/webcam).

#include "Runtime/Texture/BaseVideoTexture.h"

struct CVPixelBuffer;

#include <string>
#include <vector>

// What the binding turns into a managed WebCamDevice.
struct WebCamDeviceEntry
{
    std::string name;
    int flags; // bit 0: faces the user
};

// Empties the list, then one entry per camera in the system's order; names
// already listed get " 1", " 2"... appended, each added to the one before.
// Without capture support it logs and leaves the list empty.
void EnumerateVideoCaptureDevices(std::vector<WebCamDeviceEntry>* list);

// The camera an empty name (the first) or that name stands for; -1, logged,
// when there is none.
int FindVideoCaptureDeviceIndex(const std::string& name);

// The preset whose width is nearest the requested one among those the
// accepts function takes, walking low, medium, 640x480, 1280x720 (a later
// one only when strictly nearer); null when none is accepted.
const char* ChooseCapturePreset(int requestedWidth, bool (*accepts)(const char* preset, void* data), void* data);

class WebCamTexture;
// What the binding's creation call does: a camera texture for that device
// (empty: the first) and requested size and frame rate, not yet playing.
WebCamTexture* Internal_CreateWebCamTexture(const std::string& deviceName, int requestedWidth, int requestedHeight,
                                            int requestedFPS);

class WebCamTexture : public BaseVideoTexture
{
public:
    DECLARE_OBJECT_CLASS(WebCamTexture, BaseVideoTexture)

    WebCamTexture(MemLabelId label, ObjectCreationMode mode);

    void SetDeviceName(const std::string& name) { m_DeviceName = name; }
    const std::string& GetDeviceName() const { return m_DeviceName; }
    // Stored unchecked; they apply from the next capture set-up.
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    float GetRequestedFPS() const { return m_RequestedFPS; }

    // Sets capture up on the first play (logging why when it cannot) and
    // starts it; reports playing in every case.
    void Play() override;
    void Pause() override;
    // Ends capture and, when it had started, releases the video memory: no
    // frame is copied after it returns.
    void Stop() override;
    // The last frame to the device; a frame of another size than the
    // buffer's re-sizes it first.
    void UpdateVideo() override;
    TextureFormat BufferFormat() const override { return kTexFormatBGRA32; }

    bool IsCaptureStarted() const { return m_Controller != nullptr; }
    // What "cameraQueue" hands over for each frame; nothing without capture.
    // Any thread while capture runs.
    void ReceiveFrame(const CVPixelBuffer& buffer);
    // Frames copied into the buffer so far. Any thread.
    int GetCopiedFrameCount() const;

protected:
    ~WebCamTexture() override;

private:
    struct Controller;

    std::string m_DeviceName;
    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    Controller* m_Controller = nullptr;
};
