/*
 * Generates the engine's own textures from small per-texel functions. BuildBuiltinTextures passes
 * a layout and a generator to MakeBuiltin for each texture. The result is then bound to named
 * shader environments by AssignToBuiltins, or its instance ID is kept in g_Builtins; white and
 * black take both paths. The getters resolve those IDs anew on each call, so they find nothing
 * before the build or when a creation failed. Both paths accept the null that MakeBuiltin returns
 * on failure.
 */
#include "Runtime/Texture/BuiltinTextures.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Texture/LightAttenuation.h"
#include "Runtime/Texture/Texture3D.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace
{
// Hidden, not saved, not editable.
const int kBuiltinHideFlags = 13;
// Indexed by y * 4 + x. Levels 0 to 7 occur once each; the other eight texels hold 9, above every
// threshold in DitherMask, so they appear only in slices 8 to 15.
const int kDitherLevels[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

// Instance IDs, so that a texture destroyed at engine shutdown reads as null.
struct BuiltinTextureIDs
{
    // Set before the first texture is made and not cleared afterwards, so a texture that failed is
    // not tried again by a later call.
    bool built = false;
    int white = 0;
    int black = 0;
    int radialFalloff = 0;
    int lightFalloff = 0;
    int defaults[kTexDimAny] = {}; // by dimension - 1; dimension 1 stays empty
};

BuiltinTextureIDs g_Builtins;

// The random-rotation texture's own generator, seeded when the program starts.
Rand g_RotationRand(0);

struct BuiltinLayout
{
    int width;
    int height;
    int depth; // images: 1, slices of a volume, or the faces of a cube map
    TextureFormat format;
    bool mipChain;
    bool clamp;
    bool pointFilter;
};

// The instance ID has to be assigned here, because g_Builtins keeps IDs and no pointers. The
// caller still has to reset the object and give it storage.
template<class T>
T* NewTextureObject()
{
    T* texture = ORREX_NEW(T, kMemTexture)(kMemTexture, kCreateObjectDefault);
    Object::AssignRuntimeInstanceID(texture);
    return texture;
}

template<>
Texture2D* NewTextureObject<Texture2D>()
{
    return NewTexture2DObject(kCreateObjectDefault, kMemTexture);
}

// Rounds to the nearest byte. The clamp keeps the sum at or below 255.5, so the cast cannot wrap;
// 0.5 gives 127.5 + 0.5 = 128.
uint8_t UnitToByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Every texel of every image from generate (texel bytes, x, y, image,
// width, height), rows from the bottom up, then committed.
template<class TextureClass, class Generator>
TextureClass* MakeBuiltin(const BuiltinLayout& layout, Generator generate)
{
    TextureClass* texture = NewTextureObject<TextureClass>();
    texture->Reset();
    texture->SetHideFlags(kBuiltinHideFlags);
    const int flags = layout.mipChain ? Texture2D::kInitStorageMipChain : 0;
    // A refusal destroys the half-made object, so callers get either a texture with storage or
    // null.
    if (!texture->InitStorage(layout.width, layout.height, layout.format, flags, layout.depth))
    {
        Object::DestroyLocked(texture);
        return nullptr;
    }
    texture->SetAnisoLevel(0);
    if (layout.clamp)
        texture->SetWrapMode(kTexWrapClamp);
    if (layout.pointFilter)
        texture->SetFilterMode(kTexFilterNearest);

    const int bytesPerPixel = BytesPerPixelOf(layout.format);
    for (int image = 0; image < layout.depth; ++image)
    {
        // Images lie one complete size apart, which includes the smaller levels when there is a
        // chain, so each start is computed afresh. The generator fills level 0; the smaller levels
        // come from the rebuild at the end.
        uint8_t* texel = texture->GetRawImageData() + size_t(image) * size_t(texture->GetCompleteImageSize());
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x, texel += bytesPerPixel)
                generate(texel, x, y, image, layout.width, layout.height);
    }
    if (layout.mipChain)
        texture->CommitWithMipRebuild();
    else
        texture->CommitPixels();
    return texture;
}

// The lambda holds copies of the four bytes and writes all of them, so the layout needs a format
// of 4 bytes per texel.
auto Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](uint8_t* texel, int, int, int, int, int) {
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = a;
    };
}

// All four channels, alpha included, take the column number. The layout may be at most 256 wide,
// or x would wrap in the byte.
void GrayscaleRamp(uint8_t* texel, int x, int, int, int, int)
{
    std::memset(texel, x, 4);
}

// Stores the 2 x 2 rotation matrix (cos, -sin, sin, cos) of a random angle, each entry moved from
// [-1, 1] to [0, 1]. An angle of 0 gives the bytes 255, 128, 128, 255.
void RandomRotation(uint8_t* texel, int, int, int, int, int)
{
    const uint32_t random = g_RotationRand.Get();
    // The low 23 bits divided by 2^23 (8388608) give a fraction below 1, so the angle stays under
    // a full turn.
    const float angle = float(random & 0x7FFFFF) * (1.0f / 8388608.0f) * kTwoPI;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    texel[0] = UnitToByte(c * 0.5f + 0.5f);
    texel[1] = UnitToByte(0.5f - s * 0.5f);
    texel[2] = UnitToByte(s * 0.5f + 0.5f);
    texel[3] = UnitToByte(c * 0.5f + 0.5f);
}

// Stores 1 - d * d, where d is the distance from texel (width / 2, height / 2) in half sides. At
// 64 x 64, texel (48, 32) has d = 0.5, and 0.75 * 255 = 191.25 becomes 191. The comparison with 1
// keeps negative values in the corners away from the byte cast.
void RadialFalloff(uint8_t* texel, int x, int y, int, int width, int height)
{
    const float cx = float(width / 2);
    const float cy = float(height / 2);
    const float dx = (float(x) - cx) / cx;
    const float dy = (float(y) - cy) / cy;
    const float distanceSquared = dx * dx + dy * dy;
    texel[0] = distanceSquared <= 1.0f ? uint8_t(std::floor((1.0f - distanceSquared) * 255.0f + 0.5f)) : 0;
}

// x / width stops short of 1: the last of 1024 texels samples the curve at 1023 / 1024.
void LightFalloff8(uint8_t* texel, int x, int, int, int width, int)
{
    texel[0] = uint8_t(std::floor(LightAttenuationCurve(float(x) / float(width)) * 255.0f + 0.5f));
}

void LightFalloff16(uint8_t* texel, int x, int, int, int width, int)
{
    const uint16_t value = uint16_t(std::floor(LightAttenuationCurve(float(x) / float(width)) * 65535.0f + 0.5f));
    std::memcpy(texel, &value, 2);
}

// Slice i of the first eight shows the texels whose level is below i; slice
// 15 - i those whose level is at least i.
void DitherMask(uint8_t* texel, int x, int y, int slice, int, int)
{
    // Slice 3 shows levels 0, 1 and 2, so three texels; slice 12 has the threshold 15 - 12 = 3 and
    // shows the other thirteen. The count rises from 0 in slice 0 to 7 in slice 7, then from 9 in
    // slice 8 to 16 in slice 15.
    const int level = kDitherLevels[y * 4 + x];
    const bool shown = slice < 8 ? level < slice : level >= 15 - slice;
    texel[0] = shown ? 255 : 0;
}

// The texture of each named built-in environment, and its texel size in the
// "<name>_TexelSize" built-in vector.
void AssignToBuiltins(Texture* texture, std::initializer_list<const char*> names)
{
    if (texture == nullptr)
        return;
    for (const char* name : names)
    {
        const int environment = FindBuiltinTexEnvParam(name);
        if (environment < 0)
            continue;
        const int texelSize = FindBuiltinVectorParam((std::string(name) + "_TexelSize").c_str());
        ShaderLang::GetBuiltinTexEnv(environment).SetTextureFromTexture(texture, nullptr, texelSize);
    }
}

int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

template<class T>
T* Find(int instanceID)
{
    return instanceID != 0 ? DynamicObjectCast<T>(Object::FindByInstanceIDNoLock(instanceID)) : nullptr;
}
} // namespace

void BuildBuiltinTextures()
{
    if (g_Builtins.built)
        return;
    g_Builtins.built = true;

    const BuiltinLayout small = {4, 4, 1, kTexFormatRGBA32, false, false, false};
    AssignToBuiltins(MakeBuiltin<Texture2D>(small, Solid(127, 127, 255, 127)), {"bump"});
    Texture2D* white = MakeBuiltin<Texture2D>(small, Solid(255, 255, 255, 255));
    AssignToBuiltins(white, {"white"});
    Texture2D* black = MakeBuiltin<Texture2D>(small, Solid(0, 0, 0, 0));
    AssignToBuiltins(black, {"black", "lightmap", "orrex_Lightmap", "orrex_LightmapInd", "orrex_LightmapThird"});
    AssignToBuiltins(MakeBuiltin<Texture2D>({16, 16, 1, kTexFormatRGBA32, false, false, false}, &RandomRotation),
                     {"orrex_RandomRotation16"});
    AssignToBuiltins(MakeBuiltin<Texture2D>({4, 4, 1, kTexFormatRGBA32, true, false, false}, Solid(255, 0, 0, 0)),
                     {"red"});
    AssignToBuiltins(MakeBuiltin<Texture2D>(small, Solid(127, 127, 127, 127)), {"gray", "grey"});
    AssignToBuiltins(MakeBuiltin<Texture2D>({256, 2, 1, kTexFormatRGBA32, false, true, false}, &GrayscaleRamp),
                     {"grayscaleRamp", "greyscaleRamp"});
    g_Builtins.white = InstanceIDOf(white);
    g_Builtins.black = InstanceIDOf(black);

    g_Builtins.radialFalloff =
        InstanceIDOf(MakeBuiltin<Texture2D>({64, 64, 1, kTexFormatAlpha8, false, true, false}, &RadialFalloff));
    const bool alpha16 = gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16];
    g_Builtins.lightFalloff = InstanceIDOf(
        alpha16 ? MakeBuiltin<Texture2D>({1024, 1, 1, kTexFormatAlpha16, false, true, false}, &LightFalloff16)
                : MakeBuiltin<Texture2D>({1024, 1, 1, kTexFormatAlpha8, false, true, false}, &LightFalloff8));

    const auto midGrey = Solid(128, 128, 128, 128);
    // One object serves both dimension 2 and "any", so a change made through one shows in the
    // other.
    const int default2D = InstanceIDOf(MakeBuiltin<Texture2D>({16, 16, 1, kTexFormatRGBA32, false, false, false}, midGrey));
    g_Builtins.defaults[kTexDim2D - 1] = default2D;
    g_Builtins.defaults[kTexDimAny - 1] = default2D;
    // A kind the device lacks keeps the ID 0, which Find turns into null.
    if (gGraphicsCaps.has3DTexture)
        g_Builtins.defaults[kTexDim3D - 1] =
            InstanceIDOf(MakeBuiltin<Texture3D>({1, 1, 1, kTexFormatRGBA32, false, false, false}, midGrey));
    // The cube map's generator could take each texel's face direction; mid
    // grey needs none.
    if (gGraphicsCaps.hasCubeMapTextures)
        g_Builtins.defaults[kTexDimCUBE - 1] = InstanceIDOf(
            MakeBuiltin<Cubemap>({1, 1, Cubemap::kFaceCount, kTexFormatRGBA32, false, true, false}, midGrey));
    if (gGraphicsCaps.has3DTexture)
        AssignToBuiltins(MakeBuiltin<Texture3D>({4, 4, 16, kTexFormatAlpha8, false, false, true}, &DitherMask),
                         {"_DitherMaskLOD"});
}

Texture2D* GetWhiteTexture()
{
    return Find<Texture2D>(g_Builtins.white);
}

TextureID GetBlackTextureId()
{
    Texture2D* black = Find<Texture2D>(g_Builtins.black);
    return black != nullptr ? black->GetTextureID() : 0;
}

Texture2D* GetRadialFalloffTexture()
{
    return Find<Texture2D>(g_Builtins.radialFalloff);
}

Texture2D* GetLightFalloffTexture()
{
    return Find<Texture2D>(g_Builtins.lightFalloff);
}

Texture* GetDefaultTextureForDimension(int dimension)
{
    // Guards the index dimension - 1. Dimension 1 passes the test but finds the ID 0, hence null.
    if (dimension < kTexDim1D || dimension > kTexDimAny)
        return nullptr;
    return Find<Texture>(g_Builtins.defaults[dimension - 1]);
}
