/*
 * Carries RGBA pixels from the graphics device, or from a caller, through a conversion to RGB24
 * into a PNG file, logging the reason and returning false at the step that fails.
 */
#include "Classes/BackBufferCapture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

bool SaveBackBufferAsPNG(const std::string& path, int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString("Cannot save a back buffer of no pixels");
        return false;
    }
    dynamic_array<uint8_t> rgba;
    // Widening to size_t before multiplying keeps the byte count out of int range limits: 960 x
    // 640 pixels at 4 bytes need 2,457,600.
    rgba.resize_uninitialized(size_t(width) * size_t(height) * 4);
    if (!GetGfxDevice().CaptureScreenshot(0, 0, width, height, rgba.data()))
    {
        ErrorString("Failed to read the back buffer for '" + path + "'");
        return false;
    }
    return SavePixelsAsPNG(path, width, height, rgba.data());
}

bool SavePixelsAsPNG(const std::string& path, int width, int height, const uint8_t* rgba)
{
    // RGB24 first, so that the file stays 24-bit RGB.
    Image rgb(width, height, kTexFormatRGB24);
    // The cast is needed only to build the view; the pixels are the source of the copy. Rows are
    // taken as tightly packed, so 640 pixels give a stride of 2560 bytes.
    rgb.Blit(ImageView(width, height, width * 4, kTexFormatRGBA32, const_cast<uint8_t*>(rgba)), kImageBlitCopy);
    std::string reason;
    if (!EncodeImageToPngFile(rgb, path, &reason))
    {
        ErrorString("Failed to write the back buffer to '" + path + "': " + reason);
        return false;
    }
    return true;
}
