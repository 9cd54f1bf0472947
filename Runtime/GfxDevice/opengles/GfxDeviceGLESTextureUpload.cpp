// Texture upload and image read-back of the OpenGL ES 1.1 device: 2D chains
// only, through the upload both GL ES devices share.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/TextureUploadGLES.h"
#include "Runtime/Utilities/LogAssert.h"

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int /*dataSize*/,
                                    int width, int height, int format, int mipCount, uint32_t /*uploadFlags*/,
                                    int masterTextureLimit, int /*lightmapFormat*/, int /*colorSpace*/)
{
    TextureUploadGLESOptions options;
    options.gles11 = true;
    UploadTexture2DGLES(*this, texture, dim, data, width, height, format, mipCount, masterTextureLimit, options);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                           int width, int height, int format)
{
    UploadTextureSubData2DGLES(*this, texture, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES::UploadTextureCube(TextureID, const uint8_t*, int, int, int, int)
{
    ErrorString("Cube textures are not supported by OpenGLES!");
}

