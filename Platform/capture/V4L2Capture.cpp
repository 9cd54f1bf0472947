/*
 * Finds the cameras under /dev/video, tests whether one gives frames of an exact size, and streams
 * its frames as BGRA through libv4l2. Listing and testing open a node briefly and close it again,
 * while a V4L2Stream keeps its node open between calls. Open settles the size, row spacing and
 * buffer that ReadFrame relies on, so a successful Open must come first. Each frame then goes from
 * select through v4l2_read into m_Buffer, and is widened from there into the caller's vector.
 * Nodes are opened non-blocking, which leaves select as the place where a read waits.
 */
#include "Platform/capture/V4L2Capture.h"

#include <libv4l2.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/select.h>

namespace
{
const int kMaxNodes = 64;

std::string NodePath(int index)
{
    return "/dev/video" + std::to_string(index);
}

// Repeats a request that a signal interrupted; any other failure comes back as -1 with errno set.
int Ioctl(int file, unsigned long request, void* argument)
{
    int result;
    do
        result = v4l2_ioctl(file, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

bool CapturesVideo(const v4l2_capability& capability)
{
    // With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole physical device and device_caps
    // just this node. Reading the wrong one would list a camera's metadata node as a capture node.
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps
                                                                                 : capability.capabilities;
    // ReadFrame fetches frames with v4l2_read, so a node must offer read I/O as well as capture.
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_READWRITE) != 0;
}

// The format the camera would give for BGR24 at that size.
bool TryFormat(int file, int width, int height, v4l2_format* format, bool set)
{
    std::memset(format, 0, sizeof(*format));
    format->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format->fmt.pix.width = uint32_t(width);
    format->fmt.pix.height = uint32_t(height);
    format->fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
    format->fmt.pix.field = V4L2_FIELD_NONE;
    // A driver may change the size or pixel format and still report success, so the answer is
    // compared with the request: 640 x 480 answered by 640 x 360 is refused. VIDIOC_TRY_FMT only
    // asks, while VIDIOC_S_FMT changes the device's format.
    return Ioctl(file, set ? VIDIOC_S_FMT : VIDIOC_TRY_FMT, format) == 0 &&
           format->fmt.pix.pixelformat == V4L2_PIX_FMT_BGR24 && int(format->fmt.pix.width) == width &&
           int(format->fmt.pix.height) == height;
}
} // namespace

std::vector<V4L2Camera> ListV4L2Cameras()
{
    std::vector<V4L2Camera> cameras;
    for (int index = 0; index < kMaxNodes; ++index)
    {
        const std::string path = NodePath(index);
        const int file = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
        // Node numbers can have gaps, so a node that does not open is skipped and the search goes
        // on.
        if (file < 0)
            continue;
        v4l2_capability capability;
        std::memset(&capability, 0, sizeof(capability));
        if (Ioctl(file, VIDIOC_QUERYCAP, &capability) == 0 && CapturesVideo(capability))
        {
            const char* card = reinterpret_cast<const char*>(capability.card);
            // The length is bounded by the array, so a name that fills it without a terminating
            // zero is not read past.
            cameras.push_back({path, std::string(card, strnlen(card, sizeof(capability.card)))});
        }
        v4l2_close(file);
    }
    return cameras;
}

bool V4L2CameraTakesSize(const std::string& path, int width, int height)
{
    const int file = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (file < 0)
        return false;
    v4l2_format format;
    const bool takes = TryFormat(file, width, height, &format, false);
    v4l2_close(file);
    return takes;
}

bool WidenBGR24ToBGRA(const uint8_t* data, size_t size, int width, int height, size_t bytesPerLine,
                      std::vector<uint8_t>* bgra)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return false;
    const size_t rowBytes = size_t(width) * 3;
    // The last row needs only its pixels, not its padding. With width 2, height 2 and rows 8 bytes
    // apart, 14 bytes pass, as (14 - 6) / 8 = 1, and 13 fail. The first two tests keep the
    // subtraction from wrapping and the divisor above zero, so their order matters; dividing also
    // avoids an overflowing product.
    if (bytesPerLine < rowBytes || bytesPerLine > size || (size - rowBytes) / bytesPerLine < size_t(height - 1))
        return false;
    bgra->resize(size_t(width) * size_t(height) * 4);
    uint8_t* out = bgra->data();
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = data + size_t(y) * bytesPerLine;
        for (int x = 0; x < width; ++x, out += 4)
        {
            out[0] = row[3 * x];
            out[1] = row[3 * x + 1];
            out[2] = row[3 * x + 2];
            out[3] = 255;
        }
    }
    return true;
}

V4L2Stream::~V4L2Stream()
{
    Close();
}

bool V4L2Stream::Open(const std::string& path, int width, int height, std::string* error)
{
    // Opening again first releases the node held so far.
    Close();
    m_File = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (m_File < 0)
    {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    v4l2_format format;
    if (!TryFormat(m_File, width, height, &format, true))
    {
        *error = path + " gives no " + std::to_string(width) + " x " + std::to_string(height) + " BGR24 frames";
        // Puts m_File back to -1, so a later ReadFrame reports a closed camera instead of reading
        // in a refused format.
        Close();
        return false;
    }
    m_Width = width;
    m_Height = height;
    // A driver that leaves these fields zero is taken to pack its rows tightly: 640 x 480 gives
    // 1920 bytes a row and 921600 in all.
    m_BytesPerLine = format.fmt.pix.bytesperline != 0 ? format.fmt.pix.bytesperline : size_t(width) * 3;
    m_ImageSize = format.fmt.pix.sizeimage != 0 ? format.fmt.pix.sizeimage : m_BytesPerLine * size_t(height);
    m_Buffer.resize(m_ImageSize);
    return true;
}

int V4L2Stream::ReadFrame(double timeout, std::vector<uint8_t>* bgra, int* width, int* height, std::string* error)
{
    if (m_File < 0)
    {
        *error = "the camera is not open";
        return -1;
    }
    fd_set files;
    FD_ZERO(&files);
    FD_SET(m_File, &files);
    // Splits the seconds into whole seconds and microseconds: 1.5 becomes 1 and 500000.
    timeval wait = {long(timeout), long((timeout - double(long(timeout))) * 1e6)};
    const int ready = select(m_File + 1, &files, nullptr, nullptr, &wait);
    // An interrupted wait counts as no frame yet, so the caller can simply call again.
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return 0;
    if (ready < 0)
    {
        *error = std::string("waiting for a frame: ") + std::strerror(errno);
        return -1;
    }
    const ssize_t read = v4l2_read(m_File, m_Buffer.data(), m_Buffer.size());
    if (read < 0)
    {
        // The node can turn out to have nothing to read even after select reported it ready; that
        // is no error either.
        if (errno == EAGAIN || errno == EINTR)
            return 0;
        *error = std::string("reading a frame: ") + std::strerror(errno);
        return -1;
    }
    // A short read is a frame cut off: dropped, not read past.
    if (!WidenBGR24ToBGRA(m_Buffer.data(), size_t(read), m_Width, m_Height, m_BytesPerLine, bgra))
        return 0;
    *width = m_Width;
    *height = m_Height;
    return 1;
}

void V4L2Stream::Close()
{
    if (m_File >= 0)
        v4l2_close(m_File);
    // Marks the stream closed, which makes a second Close, or the destructor after one, do
    // nothing.
    m_File = -1;
}
