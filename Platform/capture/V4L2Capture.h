#pragma once
// The machine's own cameras through libv4l2, for a device profile whose
// "cameras" is "v4l2": the video capture nodes /dev/video0 to /dev/video63,
// and a stream of BGRA frames from one of them at a chosen size. libv4l2
// converts what the camera gives into BGR24, which is widened here; every
// buffer's size and row bytes are checked before a pixel is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct V4L2Camera
{
    std::string path; // "/dev/videoN"
    std::string name; // the driver's card name
};

// The nodes that capture video, in node order; empty without any.
std::vector<V4L2Camera> ListV4L2Cameras();

// Whether the camera gives frames of exactly that size.
bool V4L2CameraTakesSize(const std::string& path, int width, int height);

// A BGR24 frame widened into BGRA (alpha 255), rows bytesPerLine apart in a
// buffer of size bytes. False, leaving bgra alone, when the rows do not fit
// the buffer or are shorter than the picture.
bool WidenBGR24ToBGRA(const uint8_t* data, size_t size, int width, int height, size_t bytesPerLine,
                      std::vector<uint8_t>* bgra);

class V4L2Stream
{
public:
    V4L2Stream() = default;
    ~V4L2Stream();
    V4L2Stream(const V4L2Stream&) = delete;
    V4L2Stream& operator=(const V4L2Stream&) = delete;

    // Opens the camera for BGR24 frames of that size; false with the reason.
    bool Open(const std::string& path, int width, int height, std::string* error);
    // Waits at most timeout for the next frame and widens it into bgra; 0 when
    // none came in time, -1 on an error (with the reason), else 1.
    // [Units: timeout s]
    int ReadFrame(double timeout, std::vector<uint8_t>* bgra, int* width, int* height, std::string* error);
    void Close();

private:
    int m_File = -1;
    int m_Width = 0;
    int m_Height = 0;
    size_t m_BytesPerLine = 0;
    size_t m_ImageSize = 0;
    std::vector<uint8_t> m_Buffer;
};
