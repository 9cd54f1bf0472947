// Texture upload and image read-back of the OpenGL ES 2.0 device.

#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureUploadGLES.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>

namespace
{
// The order matches the face order in the source data, since the same index selects the target and
// the data offset.
const GLenum kCubeFaceTargets[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};

} // namespace

// Uploads six faces stored one after another, each with its levels from largest to smallest. A
// level goes to GL as it is, decoded, or converted to the upload format, the last two through one
// scratch block.
void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, int format,
                                        int mipCount)
{
    bool compressed = false;
    bool decompress = false;
    const TextureFormat uploadFormat = ResolveUploadFormat(format, &compressed, &decompress);
    SetTexture(0, texture, kTexDimCUBE);
    // Rows are tightly packed. A row whose length is not a multiple of 4 would be misread with the
    // default alignment.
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
        // Each face starts at its own multiple of faceDataSize, so uploading fewer levels than are
        // stored does not shift the next face.
        const uint8_t* source = data + size_t(face) * size_t(faceDataSize);
        int side = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const uint8_t* pixels = source;
            if (decompress && scratch.Get() != nullptr)
            {
                // Levels with side 2 or 1 decode into a 4 x 4 area, which is cleared first so that
                // no pixels of the previous level remain.
                const int decodedSide = std::max(side, 4);
                std::memset(scratch.Get(), 0, size_t(decodedSide) * size_t(decodedSide) * 4);
                DecompressNativeFormat(format, side, side, source, decodedSide, decodedSide, scratch.Get());
                pixels = scratch.Get();
            }
            else if (format != uploadFormat && scratch.Get() != nullptr)
            {
                // The cast only satisfies the view's constructor; this view is the source of the
                // copy.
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
            // The step uses the source format, not the upload format, because the data still holds
            // the original encoding.
            source += ImageByteSize(side, side, format);
            // Halving stops at 1, so a size of 4 gives 4, 2, 1 and stays at 1 for further levels.
            side = std::max(side / 2, 1);
        }
    }
}

