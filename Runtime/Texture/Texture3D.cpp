#include "Runtime/Texture/Texture3D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"

IMPLEMENT_CLASS(Texture3D)

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode)
{
    SetTextureDimension(kTexDim3D);
}

Texture3D::~Texture3D() {}

bool Texture3D::InitStorage(int width, int height, TextureFormat format, int flags, int depth)
{
    const bool positive = width > 0 && height > 0 && depth > 0;
    if (!positive || !IsPowerOfTwo(uint32_t(width)) || !IsPowerOfTwo(uint32_t(height)) ||
        !IsPowerOfTwo(uint32_t(depth)))
    {
        ErrorStringWithInstanceID("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (!Texture2D::InitStorage(width, height, format, flags, depth))
        return false;
    SetTextureDimension(kTexDim3D);
    return true;
}

void Texture3D::UploadToDevice(bool /*forceNew*/)
{
    const int mipCount = HasMipChain() ? MipLevelCount(DeviceWidth(), DeviceHeight(), GetDepth()) : 1;
    GetGfxDevice().UploadTexture3D(GetTextureID(), GetRawImageData(), DeviceWidth(), DeviceHeight(), GetDepth(),
                                   GetTextureFormat(), mipCount);
    ApplySamplerSettings();
    MarkUploaded();
}
