#pragma once
// ProceduralTexture (class 186): one texture of a procedural material. This
// player has no generator: a texture shows the baked pixels its asset
// carries (uploaded once at load, the bytes then dropped and read from the
// file again after a device reset) and is otherwise an empty texture of
// width 0. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class ProceduralMaterial;

// A generated texture's size, level count and format (TextureFormat, 4 =
// RGBA32).
struct TextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = 4;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
    static const char* GetTypeString() { return "TextureParameters"; }
};

class ProceduralTexture : public Texture
{
public:
    DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);

    TextureDimension Dimension() const override { return kTexDim2D; }
    bool CopyIntoImage(const ImageView& destination, int imageIndex) const override;
    int PixelWidth() const override { return m_TextureParameters.width; }
    int PixelHeight() const override { return m_TextureParameters.height; }
    bool HasMipChain() const override { return m_TextureParameters.mipLevels != 1; }
    // Without baked parameters nothing; without the bytes (dropped after the
    // first upload) the object is read from its file again, whose post-load
    // uploads it; else the bytes are uploaded.
    void ReuploadToDevice() override;
    bool SkipsReferenceMarking() const override { return false; }

    // Loads the material when it is not in memory; uploads the baked pixels
    // when the baked parameters have a width.
    void PostLoad(int mode) override;

    // Format RGBA32 and width 0 (there is never a generator to keep them).
    void ResetTextureParameters();
    // The baked bytes to the device under the texture ID with the sampler
    // settings, then the bytes are dropped. Baked bytes shorter than the chain
    // their parameters describe are refused with an error and nothing is
    // uploaded.
    void UploadBakedTexture();

    bool IsUploaded() const { return m_Uploaded; }
    int GetFormat() const { return m_Format; }
    const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }

protected:
    ~ProceduralTexture() override;

private:
    void SanitizeFormat()
    {
        if (m_Format < 0 || m_Format > 1)
            m_Format = 0;
    }

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    uint64_t m_SubstanceTextureUID;
    int m_Type;
    int m_AlphaSource;
    int m_Format; // 0 or 1
    TextureParameters m_TextureParameters;
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    bool m_Uploaded;
};

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // The NamedObject fields, then this class's own texture fields (not the
    // Texture2D form).
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    // Only 0 and 1 exist: anything else is neither written nor kept.
    SanitizeFormat();
    transfer.Transfer(m_Format, "Format");
    SanitizeFormat();
    transfer.Transfer(m_TextureParameters, "m_TextureParameters");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    if (transfer.IsReading() && !m_Uploaded)
        ResetTextureParameters();
}
