/*
 * Puts the baked pixels of a texture on the device and brings them back after a device reset.
 * PostLoad uploads when the baked parameters have a width, and the upload then drops the bytes
 * while the parameters stay. ReuploadToDevice tells by the empty byte array that it has to read
 * the object from its file again. m_Uploaded records whether a device texture exists under this
 * texture's ID.
 */
#include "Runtime/ShaderAssets/ProceduralTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
// For the reference's class ID only (the type-tree name of the pointer).
#include "Runtime/ShaderAssets/ProceduralMaterial.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

IMPLEMENT_CLASS(ProceduralTexture)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_SubstanceTextureUID(0), m_Type(0), m_AlphaSource(0), m_Format(0),
      m_BakedData(kMemTexture), m_Uploaded(false)
{
}

ProceduralTexture::~ProceduralTexture()
{
    if (m_Uploaded)
        GetGfxDevice().DeleteTexture(GetTextureID());
}

// The destination is left untouched and false is returned for every image index.
bool ProceduralTexture::CopyIntoImage(const ImageView& /*destination*/, int /*imageIndex*/) const
{
    return false;
}

// Transfer calls this after a read while nothing is uploaded. Height and level count keep the
// values read; width 0 alone marks the texture as empty.
void ProceduralTexture::ResetTextureParameters()
{
    m_TextureParameters.textureFormat = kTexFormatRGBA32;
    m_TextureParameters.width = 0;
}

void ProceduralTexture::UploadBakedTexture()
{
    const TextureParameters& baked = m_BakedParameters;
    const TextureFormat format = TextureFormat(baked.textureFormat);
    // The chain the parameters describe must be there in full: the device
    // reads every level of it.
    const size_t needed = baked.width > 0 && baked.height > 0 && baked.mipLevels > 0
                              ? MipLevelOffset(baked.width, baked.height, format, baked.mipLevels)
                              : 0;
    if (needed == 0 || m_BakedData.size() < needed)
    {
        ErrorStringWithInstanceID(FormatString("Baked data of procedural texture '%s' holds %u bytes, its %d x %d chain of %d "
                                       "levels needs %u; nothing is uploaded",
                                       GetName(), unsigned(m_BakedData.size()), baked.width, baked.height,
                                       baked.mipLevels, unsigned(needed)),
                                  GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // A repeated upload, as after a reload, replaces the texture under the same ID, so the old one
    // goes first.
    if (m_Uploaded)
        device.DeleteTexture(GetTextureID());
    const int colorSpace = GetUploadColorSpace();
    device.UploadTexture2D(GetTextureID(), kTexDim2D, m_BakedData.data(), int(m_BakedData.size()), baked.width,
                           baked.height, format, baked.mipLevels, kUploadFlagNewTexture, GetMasterTextureLimit(),
                           m_LightmapFormat, colorSpace);
    m_Uploaded = true;
    m_TextureSettings.ApplyTo(GetTextureID(), kTexDim2D, baked.mipLevels != 1);
    // The empty array is what ReuploadToDevice takes as "dropped", so it must stay empty until the
    // next read.
    m_BakedData.resize_uninitialized(0);
}

void ProceduralTexture::PostLoad(int mode)
{
    Texture::PostLoad(mode);
    const int material = m_SubstanceMaterial.GetInstanceID();
    if (material != 0 && Object::FindByInstanceIDLocked(material) == nullptr)
        Object::LoadByInstanceID(material);
    if (m_BakedParameters.width != 0)
        UploadBakedTexture();
}

void ProceduralTexture::ReuploadToDevice()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedTexture();
        return;
    }
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->ReloadObjectFromFile(this);
}
