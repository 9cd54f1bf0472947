#pragma once
// What the OpenGL ES 1.1 and 2.0 devices share of texture upload: the GL
// format of every texture format, the choice of the format a level goes to
// the GPU in, and the loop over the levels of a 2D chain. Main thread, with
// the device's context current.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class ImageView;

struct TextureFormatGLES
{
    // 0 or less: the GPU cannot take the format as it is.
    int internalFormat;
    int pixelFormat;
    int pixelType;
    // The format to convert or decode to when the GPU cannot; 0 means RGBA32.
    TextureFormat fallback;
};

// The row of format 0 for values outside 0 to 40.
const TextureFormatGLES& GetTextureFormatGLES(TextureFormat format);

// The format the data goes to the GPU in: the format itself when it has a
// GL mapping and the capabilities support it, else its fallback (RGBA32 for
// none). compressed tells whether the upload is compressed; decompress
// whether the data must be decoded on the CPU first, in which case the
// family's warning is printed ("WARNING: PVRTC texture format is not
// supported, decompressing texture").
TextureFormat ResolveUploadFormat(TextureFormat format, bool* compressed, bool* decompress);

struct TextureUploadGLESOptions
{
    // OpenGL ES 1.1: levels beyond floor(log2 (maximum texture size)) are
    // not sent.
    bool gles11;
};

// Uploads a whole chain to GL_TEXTURE_2D of the texture, bound on unit 0
// through the device: mip skip levels are left out (source level skip becomes
// GL level 0), levels above the maximum texture size are left out while the
// GL level still advances, and levels the GPU cannot take are decoded or
// converted through one scratch buffer. Logs "Incorrect texture dimension!
// (dimension = %d)" for a dimension other than 2D.
void UploadTexture2DGLES(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data,
                         int width, int height, TextureFormat format, int mipCount, int mipSkip,
                         const TextureUploadGLESOptions& options);

// Replaces a rectangle of one level of a 2D texture, converting the pixels
// when the GPU takes another format; rectangles of compressed levels cannot
// be replaced and are ignored.
void UploadTextureSubData2DGLES(GfxDevice& device, TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                int width, int height, TextureFormat format);

// Reads a rectangle of the current colour buffer into the image at (destX,
// destY), cut to the image. False for formats other than RGBA32, Alpha8,
// RGB24 and ARGB32.
bool ReadbackImageGLES(ImageView& image, int left, int bottom, int width, int height, int destX, int destY);

// A temporary pixel block of the texture label, freed with its scope.
class TemporaryPixels
{
public:
    explicit TemporaryPixels(size_t bytes, bool zeroed = false);
    ~TemporaryPixels();
    TemporaryPixels(const TemporaryPixels&) = delete;
    TemporaryPixels& operator=(const TemporaryPixels&) = delete;
    uint8_t* Get() const { return m_Data; }

private:
    uint8_t* m_Data;
};
