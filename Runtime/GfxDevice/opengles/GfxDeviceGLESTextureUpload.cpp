// Texture upload and image read-back of the OpenGL ES 1.1 device: 2D chains
// only, through the upload both GL ES devices share.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/TextureUploadGLES.h"
#include "Runtime/Core/Utilities/LogAssert.h"

void GfxDeviceGLES::UploadTextureCube(TextureID, const uint8_t*, int, int, int, int)
{
    ErrorString("Cube textures are not supported by OpenGLES!");
}

