// Bindings of OrrexEngine.Texture2D that do more than forward: creation from
// script, the readable check of the pixel calls, the sizes of the arrays they
// return, image files, atlas packing and reading the screen back.
#include "Runtime/Export/graphics/MipLevels.h"
#include "Runtime/Export/graphics/ScreenReadPermission.h"
#include "Runtime/Export/graphics/ScriptObjectCreation.h"
#include "Runtime/Export/graphics/ValueArrays.h"
#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Texture/TextureAtlas.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Scripts see no pixels of a texture that dropped them; nothing else happens.
Texture2D& ReadableTexture(MonoObject* self)
{
    Texture2D& texture = ResolveInstance<Texture2D>(self);
    // The pixel calls below make no check of their own and count on this raise to end the call.
    if (!texture.IsReadable())
        RaiseOrrexException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    return texture;
}

// Source of the element classes for the arrays returned below: colours, rectangles and bytes.
const CommonScriptingClasses& Common()
{
    return GetMonoManager().GetCommonClasses();
}
} // namespace

void OrrexEngine_Texture2D_Internal_Create(MonoObject* mono, int width, int height, int format, MonoBoolean mipmap,
                                           MonoBoolean linear)
{
    // The set-up runs inside this call, after Reset and before the managed object is bound, so
    // capturing the parameters by reference is sound. Returning false has the new texture
    // destroyed and gives null here.
    Texture2D* texture = CreateObjectForScript<Texture2D>(mono, [&](Texture2D& made) {
        if (!made.InitStorage(width, height, format, mipmap ? Texture2D::kInitStorageMipChain : 0, 1))
            return false;
        // The stored value is the inverse of the script's flag: linear stores 0, otherwise 1. It
        // is set only once the storage exists.
        made.SetStoredColorSpace(linear ? 0 : 1);
        return true;
    });
    // A refused texture is already destroyed at this point and was never bound to the managed
    // object, so the raise leaves nothing to free.
    if (texture == nullptr)
        RaiseOrrexException("Failed to create texture because of invalid parameters.");
}

void OrrexEngine_Texture2D_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, ColorRGBAf* color)
{
    ReadableTexture(self).SetPixel(0, x, y, *color);
}

ColorRGBAf OrrexEngine_Texture2D_GetPixel(MonoObject* self, int x, int y)
{
    return ReadableTexture(self).GetPixel(0, x, y);
}

ColorRGBAf OrrexEngine_Texture2D_GetPixelBilinear(MonoObject* self, float u, float v)
{
    return ReadableTexture(self).GetPixelBilinear(0, u, v);
}

void OrrexEngine_Texture2D_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors,
                                     int miplevel)
{
    Texture2D& texture = ReadableTexture(self);
    // The array's length goes along with the block's sides, since the elements pointer alone does
    // not tell how many colours there are.
    texture.SetPixels(x, y, blockWidth, blockHeight, ValueArrayElements<ColorRGBAf>(colors),
                      int(GetMonoArrayLengthSafe(colors)), miplevel);
}

// A block the engine refuses leaves the colours zero.
MonoArray* OrrexEngine_Texture2D_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int miplevel)
{
    Texture2D& texture = ReadableTexture(self);
    // Widened before multiplying: 65536 by 65536 is 4294967296, which does not fit 32 bits but is
    // exact here and fails the test below.
    const int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
    // A product outside the 32-bit range gives the script null, not an exception. The lower bound
    // covers one large negative side.
    if (count > INT32_MAX || count < INT32_MIN)
        return nullptr;
    // A zero or negative product makes an empty array: 4 by -1 counts -4 and allocates 0.
    // GetPixels still gets the original sides, so refusing the block is left to the engine.
    MonoArray* colors = NewValueTypeArray(Common().color, size_t(count > 0 ? count : 0));
    texture.GetPixels(x, y, blockWidth, blockHeight, miplevel, ValueArrayElements<ColorRGBAf>(colors));
    return colors;
}

// The engine reads exactly a level's pixels: shorter arrays are refused.
void OrrexEngine_Texture2D_SetPixels32(MonoObject* self, MonoArray* colors, int miplevel)
{
    Texture2D& texture = ReadableTexture(self);
    texture.SetPixels32(ValueArrayElements<ColorRGBA32>(colors), int(GetMonoArrayLengthSafe(colors)), miplevel);
}

MonoArray* OrrexEngine_Texture2D_GetPixels32(MonoObject* self, int miplevel)
{
    Texture2D& texture = ReadableTexture(self);
    // GetPixels32 is given no array length, so the array must be sized for the level here. Level 3
    // of a 256 by 4 texture is 32 by 1, as 4 >> 3 is 0 and is raised to 1, which makes 32 colours.
    const int width = ScriptMipSide(texture.PixelWidth(), miplevel);
    const int height = ScriptMipSide(texture.PixelHeight(), miplevel);
    MonoArray* colors = NewValueTypeArray(Common().color32, size_t(width) * size_t(height));
    texture.GetPixels32(miplevel, ValueArrayElements<ColorRGBA32>(colors));
    return colors;
}

void OrrexEngine_Texture2D_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    // Once makeNoLongerReadable has made the texture unreadable, later pixel calls, this one
    // included, raise in ReadableTexture.
    ReadableTexture(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

MonoBoolean OrrexEngine_Texture2D_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    Texture2D& texture = ReadableTexture(self);
    // Only the sides change: the current format and the presence of a mip chain are passed back
    // in. A failure reaches the script as false, where creation raises.
    return texture.Resize(width, height, texture.GetTextureFormat(), texture.HasMipChain());
}

// Compressed textures ask for compression on load; no device here compresses.
MonoBoolean OrrexEngine_Texture2D_LoadImage(MonoObject* self, MonoArray* data)
{
    // Resolved without the readable check, as the call fills the texture from the image's bytes
    // and hands no pixels to the script.
    Texture2D& texture = ResolveInstance<Texture2D>(self);
    const TextureFormat format = texture.GetTextureFormat();
    // Decided by the format the texture has before the load.
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return LoadImageBytesIntoTexture(texture, ValueArrayElements<uint8_t>(data), GetMonoArrayLengthSafe(data), compress,
                                     false);
}

MonoArray* OrrexEngine_Texture2D_EncodeToPNG(MonoObject* self)
{
    const Texture2D& texture = ReadableTexture(self);
    dynamic_array<uint8_t> png;
    // The encoded size is known only afterwards, so the bytes go to a native buffer first and are
    // then copied into a managed array of that size. A failed encoding gives null.
    if (!texture.EncodeToPNG(png))
        return nullptr;
    MonoArray* bytes = NewValueTypeArray(Common().byteClass, png.size());
    // An empty buffer may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!png.empty())
        memcpy(ValueArrayElements<uint8_t>(bytes), png.data(), png.size());
    return bytes;
}

// Null, destroyed and unreadable textures are packed as missing: each still
// gets its rectangle.
MonoArray* OrrexEngine_Texture2D_PackTextures(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize,
                                              MonoBoolean makeNoLongerReadable)
{
    const size_t count = GetMonoArrayLengthSafe(textures);
    std::vector<Texture2D*> packed(count);
    for (size_t i = 0; i < count; ++i)
    {
        Texture2D* texture = ConvertWrapper<Texture2D>(mono_array_get(textures, MonoObject*, i));
        // One unreadable texture is logged and does not stop the packing of the others.
        if (texture != nullptr && !texture->IsReadable())
        {
            ErrorStringWithInstanceID("Texture atlas needs textures to have Readable flag set!", texture->GetInstanceID());
            texture = nullptr;
        }
        // Missing textures keep their slot, so rectangle i belongs to input i: for A, null, C the
        // rectangle of C is at index 2.
        packed[i] = texture;
    }
    MonoArray* rects = NewValueTypeArray(Common().rect, count);
    Texture2D& atlas = ResolveInstance<Texture2D>(self);
    // The rectangles are written straight into the managed array. When packing fails the array is
    // dropped and the script gets null.
    if (!PackTexturesIntoAtlas(atlas, maximumAtlasSize, int(count), packed.data(), ValueArrayElements<Rectf>(rects),
                               padding, true, makeNoLongerReadable != 0))
        return nullptr;
    return rects;
}

// Both OpenGL ES devices read back bottom row first, as textures store their
// rows, so nothing is flipped.
void OrrexEngine_Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* self, Rectf* source, int destX, int destY,
                                                    MonoBoolean recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture(self);
    // Checked after the texture, so an unreadable texture raises its own error first, whatever the
    // flag says.
    if (!IsScreenReadAllowed())
        RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture "
                               "without proper crossdomain.xml authorization");
    // The casts cut fractions off toward zero instead of rounding: x 10.9 reads from 10 and width
    // 99.5 reads 99 pixels.
    texture.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX, destY, false,
                       recalculateMipMaps != 0);
}
