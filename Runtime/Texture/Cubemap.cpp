/*
 * Restricts Texture2D storage to six square power-of-two faces and sends them to the device as one
 * cube. InitStorage sets the shape, the face operations read and write single levels in CPU
 * memory, and Apply commits the result. UploadToDevice checks the stored shape again, since it may
 * not match the device size, and pads what is too small.
 */
#include "Runtime/Texture/Cubemap.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageTexelAccess.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_CLASS(Cubemap)

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode)
{
    SetTextureDimension(kTexDimCUBE);
}

Cubemap::~Cubemap() {}

bool Cubemap::InitStorage(int width, int height, TextureFormat format, int flags, int /*imageCount*/)
{
    // The sign is tested before the casts, because a negative side turns into a large unsigned
    // number and the lowest int would become 2^31, a power of two. A 64 x 32 size passes this test
    // and is refused by the next one.
    if (width <= 0 || height <= 0 || !IsPowerOfTwo(uint32_t(width)) || !IsPowerOfTwo(uint32_t(height)))
    {
        ErrorStringWithInstanceID("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringWithInstanceID("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    if (!Texture2D::InitStorage(width, height, format, flags, kFaceCount))
        return false;
    // Set again after the base class has run, so the texture leaves here as a cube whatever the
    // base stored.
    SetTextureDimension(kTexDimCUBE);
    return true;
}

void Cubemap::UploadToDevice(bool forceNew)
{
    if (!gGraphicsCaps.hasCubeMapTextures)
        return;
    const int size = DeviceWidth();
    // A mismatch is logged but does not stop the upload; the padding below makes the data fit.
    if (size != DeviceHeight() || GetImageCount() != kFaceCount)
        ErrorStringWithInstanceID("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", GetInstanceID());

    const int mipCount = HasMipChain() ? MipLevelCount(size, size, 1) : 1;
    const TextureFormat format = GetTextureFormat();
    const size_t faceBytes = mipCount > 1 ? MipChainByteSize(size, size, format) : ImageByteSize(size, size, format);
    const uint8_t* data = GetRawImageData();
    int faceDataSize = GetCompleteImageSize();
    // The device reads six faces of the device size; stored faces that are
    // fewer or smaller (only a broken file has them) go through a copy
    // padded with black, so that no read runs past the pixels.
    std::vector<uint8_t> padded;
    if (data != nullptr && (GetImageCount() < kFaceCount || size_t(faceDataSize) < faceBytes))
    {
        padded.assign(faceBytes * kFaceCount, 0);
        const size_t copied = std::min(faceBytes, size_t(faceDataSize));
        // With two stored faces of 32 bytes and faceBytes of 64, faces 0 and 1 get 32 bytes
        // followed by 32 zeros, and faces 2 to 5 stay zero. The vector lives until the upload call
        // has returned.
        for (int face = 0; face < std::min(GetImageCount(), int(kFaceCount)); ++face)
            std::memcpy(padded.data() + face * faceBytes, data + size_t(face) * size_t(faceDataSize), copied);
        data = padded.data();
        faceDataSize = int(faceBytes);
    }
    (void)forceNew; // a cube upload always replaces every face
    GetGfxDevice().UploadTextureCube(GetTextureID(), data, faceDataSize, size, format, mipCount);
    // Forced before the sampler settings are applied, so each upload overrides a wrap mode chosen
    // earlier.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySamplerSettings();
    MarkUploaded();
}

bool Cubemap::CheckFace(int face, const char* operation) const
{
    if (IsValidImage(face))
        return true;
    ErrorString(FormatString("%s called on an undefined image (valid values are 0 - %d", operation,
                             GetImageCount() - 1));
    return false;
}

// Level and face are both checked before LevelData computes an address from them. No array size is
// passed, so colors must have room for side * side entries: a 64-wide face at mip 3 needs 8 * 8 =
// 64.
bool Cubemap::GetFacePixels(int face, int mip, ColorRGBAf* colors) const
{
    if (!CheckPixelLevel(mip))
        return false;
    if (!CheckFace(face, "GetPixels"))
        return false;
    const int side = MipLevelSide(PixelWidth(), mip);
    return ReadImageBlock(LevelData(face, mip), side, side, GetTextureFormat(), 0, 0, side, side, colors);
}

// Changes the CPU copy only; Apply has to follow before the device shows it. Colours written to a
// smaller level survive only Apply(false), since a rebuild replaces them.
bool Cubemap::SetFacePixels(const ColorRGBAf* colors, int arraySize, int face, int mip)
{
    if (!CheckPixelLevel(mip))
        return false;
    if (!CheckFace(face, "SetPixels"))
        return false;
    const int side = MipLevelSide(PixelWidth(), mip);
    return WriteImageBlock(const_cast<uint8_t*>(LevelData(face, mip)), side, side, GetTextureFormat(), 0, 0, side,
                           side, arraySize, colors);
}

void Cubemap::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        CommitWithMipRebuild();
    else
        CommitPixels();
}

Cubemap* Cubemap::CreateForScripting(int size, TextureFormat format, bool mipmap)
{
    Cubemap* cubemap = ORREX_NEW(Cubemap, kMemTexture)(kMemTexture, kCreateObjectDefault);
    // Assigned before InitStorage, whose refusal messages carry the instance ID.
    Object::AssignRuntimeInstanceID(cubemap);
    cubemap->Reset();
    if (!cubemap->InitStorage(size, size, format, mipmap ? kInitStorageMipChain : 0, kFaceCount))
    {
        Object::DestroyLocked(cubemap);
        return nullptr;
    }
    cubemap->PostLoad(4);
    return cubemap;
}
