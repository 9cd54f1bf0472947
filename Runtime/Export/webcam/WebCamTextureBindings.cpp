// The hand-written bindings of OrrexEngine.WebCamTexture: its creation, the
// camera list, the name scripts see and the pixel reads. The picture lives in
// the texture's buffer (BGRA, rows GetBufferRowLength() pixels apart), which
// exists from the first frame that reached it until Stop.
#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "Runtime/Export/graphics/ScriptObjectCreation.h"
#include "Runtime/Export/graphics/ValueArrays.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageTexelAccess.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Shared by GetPixel and GetPixels, which log it when capture has not started; GetPixels32 has no
// such check.
const char kNotRunningMessage[] = "Cannot get pixels when webcam is not running";

// The managed WebCamDevice: a string reference, then the flags word.
struct ManagedWebCamDevice
{
    // The elements of the managed array are written through this struct, so its field order and
    // size must stay equal to those of the managed one.
    MonoString* name;
    int32_t flags;
};

MonoClass* WebCamDeviceClass()
{
    // Looked up by name on each call, unlike the colour classes, which come from the common
    // classes.
    return mono_class_from_name(GetMonoManager().GetEngineImage(), "OrrexEngine", "WebCamDevice");
}

// Its bytes in RGBA order, as the texture's wrap mode places (x, y).
ColorRGBA32 ReadPicturePixel(const WebCamTexture& texture, int x, int y)
{
    // The caller must have checked that the buffer exists, since the pointer is used here without
    // a test.
    const int width = texture.PixelWidth();
    const int height = texture.PixelHeight();
    const int wrap = texture.GetWrapMode();
    // The buffer is addressed in 32-bit pixels and stepped by the row length, which may exceed the
    // width. With a row length of 656 and a width of 640, pixel (3, 2) is element 2 * 656 + 3 =
    // 1315. Wrapping uses the width, so the padding at the end of a row is not read.
    const uint32_t* row = texture.GetImageBuffer() + size_t(WrapTexelCoordinate(y, height, wrap)) * texture.GetBufferRowLength();
    const uint8_t* bgra = reinterpret_cast<const uint8_t*>(row + WrapTexelCoordinate(x, width, wrap));
    // Swaps the first and third bytes: stored bytes 10, 20, 30, 255 come out as red 30, green 20,
    // blue 10, alpha 255.
    return ColorRGBA32(bgra[2], bgra[1], bgra[0], bgra[3]);
}

// The picture as a view of the buffer.
ImageView PictureView(const WebCamTexture& texture)
{
    // ImageView wants the row length in bytes, hence the factor of 4: 656 pixels make 2624 bytes.
    // The view points into the texture's buffer, so use it only while that buffer exists.
    return ImageView(texture.PixelWidth(), texture.PixelHeight(), texture.GetBufferRowLength() * 4, texture.BufferFormat(),
                     texture.GetImageBuffer());
}
} // namespace

void OrrexEngine_WebCamTexture_Internal_CreateWebCamTexture(MonoObject* self, MonoString* device, int requestedWidth,
                                                           int requestedHeight, int requestedFPS)
{
    // The callback has no setup of its own to do and just reports success; the requested values
    // are set below, once the object is known to exist.
    WebCamTexture* texture = CreateObjectForScript<WebCamTexture>(self, [](WebCamTexture&) { return true; });
    if (texture == nullptr)
        return;
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(float(requestedFPS));
    texture->SetDeviceName(ManagedStringToUtf8(device));
}

MonoArray* OrrexEngine_WebCamTexture_get_devices()
{
    std::vector<WebCamDeviceEntry> devices;
    EnumerateVideoCaptureDevices(&devices);
    // With no camera the array has length zero, not null, so scripts can loop over the result
    // without a test.
    MonoArray* array = mono_array_new(mono_domain_get(), WebCamDeviceClass(), devices.size());
    for (size_t i = 0; i < devices.size(); ++i)
    {
        // The element address is computed from the native struct size, which is why that size has
        // to equal the managed element size.
        ManagedWebCamDevice* element =
            reinterpret_cast<ManagedWebCamDevice*>(mono_array_addr_with_size(array, int(sizeof(ManagedWebCamDevice)), i));
        // A reference written into a heap array needs the write barrier; the flags word is plain
        // data.
        mono_gc_wbarrier_generic_store(&element->name, reinterpret_cast<MonoObject*>(NewManagedString(devices[i].name.c_str())));
        element->flags = devices[i].flags;
    }
    return array;
}

MonoString* OrrexEngine_WebCamTexture_get_deviceName(MonoObject* self)
{
    const WebCamTexture& texture = ResolveInstance<WebCamTexture>(self);
    // A name that was set wins. Otherwise the first camera listed is reported, or a fixed text if
    // there is none; the texture itself is not changed by this.
    if (!texture.GetDeviceName().empty())
        return NewManagedString(texture.GetDeviceName().c_str());
    std::vector<WebCamDeviceEntry> devices;
    EnumerateVideoCaptureDevices(&devices);
    return NewManagedString(devices.empty() ? "no camera available." : devices[0].name.c_str());
}

ColorRGBAf OrrexEngine_WebCamTexture_GetPixel(MonoObject* self, int x, int y)
{
    const WebCamTexture& texture = ResolveInstance<WebCamTexture>(self);
    // A stopped camera logs an error, while a running one that has no frame yet returns the same
    // transparent black silently.
    if (!texture.IsCaptureStarted())
    {
        ErrorString(kNotRunningMessage);
        return ColorRGBAf(0, 0, 0, 0);
    }
    // Capture runs, but no frame has reached the buffer yet.
    if (texture.GetImageBuffer() == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    // Coordinates outside the picture are not an error here: the wrap mode maps them back inside,
    // unlike the block read, which refuses them.
    return ColorRGBAf().SetFromBytes(ReadPicturePixel(texture, x, y));
}

MonoArray* OrrexEngine_WebCamTexture_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    // A negative block would ask for an array of negative length.
    if (blockWidth < 0 || blockHeight < 0)
        return nullptr;
    // Multiplied in 64 bits because the int product could overflow: 65536 * 65536 is 4294967296,
    // above INT32_MAX, so the request is refused before anything is allocated.
    if (blockWidth != 0 && int64_t(blockWidth) * blockHeight > INT32_MAX)
        return nullptr;
    // Allocated ahead of the remaining checks, so each later failure returns an array of the
    // requested size with no pixels written to it, not null.
    MonoArray* colors = NewValueTypeArray(GetMonoManager().GetCommonClasses().color, size_t(blockWidth) * blockHeight);
    const WebCamTexture& texture = ResolveInstance<WebCamTexture>(self);
    // An empty block is answered before the capture check, so it logs nothing even when the camera
    // is stopped.
    if (blockWidth == 0 || blockHeight == 0)
        return colors;
    if (!texture.IsCaptureStarted())
    {
        ErrorString(kNotRunningMessage);
        return colors;
    }
    if (texture.GetImageBuffer() == nullptr)
        return colors;
    const int width = texture.PixelWidth();
    const int height = texture.PixelHeight();
    // The last failing check names the problem, as every block read says it.
    std::string outOfBounds;
    if (x < 0)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    // The sum is taken in 64 bits so that a large x cannot wrap round and pass. With x 600, a
    // block width of 50 and a picture 640 wide, 650 exceeds 640 and the block is refused.
    if (int64_t(x) + blockWidth > width)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        outOfBounds = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!outOfBounds.empty())
    {
        ErrorString(outOfBounds);
        return colors;
    }
    // Filled row by row in block order: in a block 4 wide, row 2, column 1 is element 9 and holds
    // picture pixel (x + 1, y + 2). The checks above keep these coordinates inside the picture.
    ColorRGBAf* out = ValueArrayElements<ColorRGBAf>(colors);
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            out[size_t(row) * blockWidth + column].SetFromBytes(ReadPicturePixel(texture, x + column, y + row));
    return colors;
}

MonoArray* OrrexEngine_WebCamTexture_GetPixels32(MonoObject* self, MonoArray* colors)
{
    const WebCamTexture& texture = ResolveInstance<WebCamTexture>(self);
    const int width = texture.PixelWidth();
    const int height = texture.PixelHeight();
    const size_t count = size_t(width) * size_t(height);
    // An array passed in is filled in place, so its length must match exactly: a 640 by 480
    // picture needs 307200 elements. Anything else is logged and returns null.
    if (colors != nullptr && GetMonoArrayLengthSafe(colors) != count)
    {
        ErrorString(FormatString("Input color array length needs to match width * height, but %d != %d * %d",
                                 int(GetMonoArrayLengthSafe(colors)), width, height));
        return nullptr;
    }
    if (colors == nullptr)
        colors = NewValueTypeArray(GetMonoManager().GetCommonClasses().color32, count);
    // Without a frame in the buffer there is nothing to read.
    if (texture.GetImageBuffer() == nullptr || count == 0)
        return colors;
    // This view lies directly over the managed array, so the blit writes the result in place. Its
    // rows are packed at width * 4 bytes while the source keeps its own row length and format, so
    // the copy also drops row padding and reorders the channels.
    ImageView destination(width, height, width * 4, kTexFormatRGBA32, ValueArrayElements<ColorRGBA32>(colors));
    destination.Blit(PictureView(texture), kImageBlitCopy);
    return colors;
}
