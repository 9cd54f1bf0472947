// Texture upload and image read-back of the OpenGL ES 2.0 device.

#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureUploadGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/PVRTCDecompressor.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>

namespace
{
const GLenum kCubeFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};

// A temporary pixel block of the texture label, freed with its scope.
class TemporaryPixels
{
public:
    explicit TemporaryPixels(size_t bytes, bool zeroed = false)
        : m_Data(static_cast<uint8_t*>(ORREX_MALLOC(kMemTexture, bytes)))
    {
        if (zeroed && m_Data != nullptr)
            std::memset(m_Data, 0, bytes);
    }
    ~TemporaryPixels()
    {
        if (m_Data != nullptr)
            ORREX_FREE(kMemTexture, m_Data);
    }
    TemporaryPixels(const TemporaryPixels&) = delete;
    TemporaryPixels& operator=(const TemporaryPixels&) = delete;
    uint8_t* Get() const { return m_Data; }

private:
    uint8_t* m_Data;
};

// Reads the rectangle as RGBA into a temporary block, then blits it into the
// destination, whose rows need not be the rectangle's width apart.
void ReadThroughRGBA(const ImageView& destination, int left, int bottom, int width, int height)
{
    TemporaryPixels rgba(size_t(width) * size_t(height) * 4);
    if (rgba.Get() == nullptr)
        return;
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.Get());
    destination.Blit(ImageView(width, height, width * 4, kTexFormatRGBA32, rgba.Get()), kImageBlitCopy);
}
} // namespace

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int /*dataSize*/,
                                      int width, int height, int format, int mipCount, uint32_t /*uploadFlags*/,
                                      int masterTextureLimit, int /*lightmapFormat*/, int /*colorSpace*/)
{
    TextureUploadGLESOptions options;
    options.gles11 = false;
    UploadTexture2DGLES(*this, texture, dim, data, width, height, format, mipCount, masterTextureLimit, options);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, int format)
{
    bool compressed = false;
    bool decompress = false;
    const TextureFormat uploadFormat = ResolveUploadFormat(format, &compressed, &decompress);
    // Rectangles of compressed levels cannot be replaced.
    if (compressed || decompress || data == nullptr || width <= 0 || height <= 0)
        return;
    SetTexture(0, texture, kTexDim2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const TextureFormatGLES& gl = GetTextureFormatGLES(uploadFormat);
    if (uploadFormat == format)
    {
        glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(gl.pixelFormat), GLenum(gl.pixelType),
                        data);
        return;
    }
    const int rowBytes = RowPitchForFormat(width, uploadFormat);
    TemporaryPixels converted(size_t(rowBytes) * size_t(height));
    if (converted.Get() == nullptr)
        return;
    const ImageView from(width, height, RowPitchForFormat(width, format), format, const_cast<uint8_t*>(data));
    ImageView(width, height, rowBytes, uploadFormat, converted.Get()).Blit(from, kImageBlitCopy);
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GLenum(gl.pixelFormat), GLenum(gl.pixelType),
                    converted.Get());
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                                        int mipCount)
{
    bool compressed = false;
    bool decompress = false;
    const TextureFormat uploadFormat = ResolveUploadFormat(format, &compressed, &decompress);
    SetTexture(0, texture, kTexDimCUBE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const TextureFormatGLES& gl = GetTextureFormatGLES(uploadFormat);
    if (gl.internalFormat <= 0)
    {
        ErrorString(FormatString("Format not supported: %u!", unsigned(uploadFormat)));
        return;
    }
    if (data == nullptr || size <= 0)
        return;
    const int edge = std::max(size, 4);
    // Decoded levels need at least 4 x 4 pixels; converted ones their own size.
    TemporaryPixels scratch(decompress ? size_t(edge) * size_t(edge) * 4
                                       : size_t(RowPitchForFormat(size, uploadFormat)) * size_t(size),
                            decompress);
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* source = data + size_t(face) * size_t(faceDataSize);
        int side = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const uint8_t* pixels = source;
            if (decompress && scratch.Get() != nullptr)
            {
                const int decodedSide = std::max(side, 4);
                std::memset(scratch.Get(), 0, size_t(decodedSide) * size_t(decodedSide) * 4);
                DecompressNativeFormat(format, side, side, source, decodedSide, decodedSide, scratch.Get());
                pixels = scratch.Get();
            }
            else if (format != uploadFormat && scratch.Get() != nullptr)
            {
                const ImageView from(side, side, RowPitchForFormat(side, format), format, const_cast<uint8_t*>(source));
                ImageView(side, side, RowPitchForFormat(side, uploadFormat), uploadFormat, scratch.Get())
                    .Blit(from, kImageBlitCopy);
                pixels = scratch.Get();
            }
            if (compressed)
                glCompressedTexImage2D(kCubeFaceTargets[face], level, GLenum(gl.internalFormat), side, side, 0,
                                       GLsizei(ImageByteSize(side, side, uploadFormat)), pixels);
            else
                glTexImage2D(kCubeFaceTargets[face], level, gl.internalFormat, side, side, 0, GLenum(gl.pixelFormat),
                             GLenum(gl.pixelType), pixels);
            source += ImageByteSize(side, side, format);
            side = std::max(side / 2, 1);
        }
    }
}

bool GfxDeviceGLES20::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const TextureFormat format = image.GetFormat();
    if (format != kTexFormatRGBA32 && format != kTexFormatAlpha8 && format != kTexFormatRGB24 &&
        format != kTexFormatARGB32)
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The rectangle is cut to the image, so that no row lands outside it.
    const ImageView destination = image.SubView(destX, destY, width, height);
    if (!destination.HasData() || destination.GetWidth() <= 0 || destination.GetHeight() <= 0)
        return true;
    width = destination.GetWidth();
    height = destination.GetHeight();
    const bool tightRows = destination.GetRowBytes() == RowPitchForFormat(width, format);

    bool direct = format == kTexFormatRGBA32;
    const TextureFormatGLES& gl = GetTextureFormatGLES(format);
    GLenum pixelFormat = GL_RGBA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
    if (!direct && gl.pixelFormat > 0)
    {
        GLint readFormat = 0;
        GLint readType = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
        direct = readFormat == gl.pixelFormat && readType == gl.pixelType;
        pixelFormat = GLenum(gl.pixelFormat);
        pixelType = GLenum(gl.pixelType);
    }
    if (direct && tightRows)
        glReadPixels(left, bottom, width, height, pixelFormat, pixelType, destination.GetImageData());
    else
        ReadThroughRGBA(destination, left, bottom, width, height);
    return true;
}
