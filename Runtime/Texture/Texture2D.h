#pragma once
// Texture2D (class 28): a texture with a CPU copy of its pixels, stored as
// m_ImageCount images of m_CompleteImageSize bytes, each its level 0 and,
// with m_MipMap, every smaller level (bottom row first). It uploads itself
// to the device on load; a side that is not a power of two is uploaded twice,
// scaled up to the next powers of two under the texture ID and padded under
// the unscaled ID. A non-readable texture drops its CPU copy after its first
// upload. Main thread, except construction, reading and PostLoadThreaded on
// the loading thread.

#include "Runtime/Texture/Texture.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class ImageView;

class Texture2D : public Texture
{
public:
    DECLARE_OBJECT_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()

    enum InitStorageFlags
    {
        kInitStorageMipChain = 1,
        // The device copies stay (the old CPU copy is replaced all the same).
        kInitStorageKeepDeviceCopies = 4,
    };

    Texture2D(MemLabelId label, ObjectCreationMode mode);

    TextureDimension Dimension() const override { return TextureDimension(m_TextureDimension); }
    // Always scaled to the destination.
    bool CopyIntoImage(const ImageView& destination, int imageIndex) const override;
    TextureID UnscaledTextureId() const override;
    int PixelWidth() const override { return m_Width; }
    int PixelHeight() const override { return m_Height; }
    int DeviceWidth() const override { return m_DeviceWidth; }
    int DeviceHeight() const override { return m_DeviceHeight; }
    bool HasMipChain() const override { return m_MipMap; }
    // Also applies them to the unscaled texture while it exists.
    void ApplySamplerSettings() override;
    void ReuploadToDevice() override;

    // Texture2D operations, in slot order.
    virtual void UploadToDevice(bool forceNew);
    // New storage of imageCount images (flags: InitStorageFlags). False, with
    // the old storage intact, for a side above 10000 or a negative height
    // ("Texture has out of range widht / height"), an unknown format
    // ("TextureFormat is invalid!") or a size that overflows. The pixels are
    // not cleared.
    virtual bool InitStorage(int width, int height, TextureFormat format, int flags, int imageCount);
    // Rebuilds the mip chain, then uploads.
    virtual void CommitWithMipRebuild();
    virtual void CommitPixels();

    void Reset() override;
    void PostLoad(int mode) override;
    // Queues the upload for the main thread.
    void PostLoadThreaded() override;
    // The object itself; the pixels are not counted.
    int GetObjectMemorySize() const override;

    // Frees the CPU copy and deletes the device copies.
    void Unload();
    // The view of one level; false without a CPU copy, for a compressed
    // format or an image or level that does not exist.
    bool GetImageView(int image, int mip, ImageView* view) const;
    // With the source level that best matches the destination's size: scaled
    // (filtered) into it, or copied to its lower-left corner with the edges
    // padded. False without a CPU copy ("Texture is not accessible.") or for
    // a compressed format the decoder refuses.
    bool CopyIntoImage(const ImageView& destination, bool scale, int imageIndex) const;
    // Levels stored per image: the whole chain with m_MipMap, else 1.
    int StoredMipCount() const;
    void RebuildMipMap();

    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    // Null without a CPU copy.
    uint8_t* GetRawImageData() const { return m_TexData; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_IsUploaded; }
    bool IsUnscaledInUse() const { return m_UnscaledInUse; }

    // --- Pixel operations of scripts (Texture2DPixels.cpp) ---
    // Each first checks that the CPU copy exists, else logs "Texture '%s' has
    // no data" or, for a non-readable texture, "Texture '%s' is not readable,
    // ..." and answers white or false. image is 0 for a 2D texture.
    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    // width x height colours of level mip, row by row from row y.
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBAf* colors) const;
    bool SetPixels(int x, int y, int width, int height, const ColorRGBAf* colors, int arraySize, int mip);
    // Exactly max(width >> mip, 1) x max(height >> mip, 1) colours; the array
    // is left untouched when the level cannot be read.
    void GetPixels32(int mip, ColorRGBA32* colors) const;
    // The whole level from arraySize colours: fewer than it holds write
    // nothing ("Array size must be at least width*height").
    void SetPixels32(const ColorRGBA32* colors, int arraySize, int mip);
    // Reads a rectangle of the current frame buffer into level 0 of an
    // ARGB32 or RGB24 image at (destinationX, destinationY).
    void ReadPixels(int image, int sourceX, int sourceY, int width, int height, int destinationX, int destinationY,
                    bool flipRows, bool recalculateMipMaps);
    // Level 0 of an ARGB32 or RGB24 texture as a PNG file.
    bool EncodeToPNG(dynamic_array<uint8_t>& png) const;
    // Only reports a non-readable texture: no compressor exists here.
    void Compress(bool highQuality);
    // New storage (not cleared); refused for non-readable textures and
    // compressed formats.
    bool Resize(int width, int height, TextureFormat format, bool mipmap);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    // A texture made for a script: null (the object destroyed) when the
    // storage is refused; uploaded otherwise.
    static Texture2D* CreateForScripting(int width, int height, TextureFormat format, bool mipmap, bool linear);
    // The uploads queued by the loading thread, on the main thread.
    static void UploadQueuedTextures();

protected:
    ~Texture2D() override;

    // Cube maps and volumes keep their images in the same storage and
    // upload them their own way.
    void SetTextureDimension(TextureDimension dimension) { m_TextureDimension = dimension; }
    void MarkUploaded() { m_IsUploaded = true; }

    bool CheckPixelsReadable() const;
    // CheckPixelsReadable, then "Invalid mip level" for a level not stored.
    bool CheckPixelLevel(int mip) const;
    bool IsValidImage(int image) const { return image >= 0 && image < m_ImageCount; }
    bool IsValidMip(int mip) const { return mip >= 0 && mip < StoredMipCount(); }
    // The stored level; null when it does not exist.
    const uint8_t* LevelData(int image, int mip) const;

private:
    int BestSourceLevel(int destinationWidth, int destinationHeight) const;
    bool CopyCompressedLevel(uint8_t* destination, int destinationWidth, int destinationHeight, int image) const;
    bool DecodeCompressedLevel(int image, int level, uint8_t* rgba, int decodeWidth, int decodeHeight) const;
    void UploadImages(const uint8_t* data, int byteSize, int width, int height, TextureFormat format, int mipCount,
                      TextureID texture, bool isNew);
    void UploadNonPowerOfTwo(bool forceNew);
    void DeleteDeviceCopies();
    void FreePixelData();
    void AllocatePixelData(size_t bytes);
    void SetSizeDerivedState();
    // Reading: keeps the pixels only when they hold what the fields say.
    void ValidateReadPixels(uint32_t byteCount);
    void RemoveFromUploadQueue();

    uint8_t* m_TexData;
    size_t m_TexDataSize;
    int m_Width;
    int m_Height;
    TextureFormat m_TextureFormat;
    int m_CompleteImageSize;
    TextureID m_UnscaledTexID;
    int m_ImageCount;
    int m_TextureDimension;
    int m_DeviceWidth;
    int m_DeviceHeight;
    bool m_MipMap;
    bool m_PowerOfTwo;
    bool m_IsUploaded;
    bool m_UnscaledInUse;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_IsUnreloadable;
};

// A new Texture2D made from code: constructed, given its run-time instance
// ID and registered.
Texture2D* NewTexture2DObject(ObjectCreationMode mode, MemLabelId label);

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    if (transfer.IsReading())
    {
        uint32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "image data", 1);
        FreePixelData();
        if (byteCount != 0)
            AllocatePixelData(byteCount);
        transfer.TransferTypelessData(byteCount, m_TexData);
        ValidateReadPixels(byteCount);
        return;
    }
    uint32_t byteCount = m_TexData != nullptr && m_ImageCount > 0 && m_CompleteImageSize > 0
                             ? uint32_t(m_CompleteImageSize) * uint32_t(m_ImageCount)
                             : 0;
    transfer.TransferTypeless(&byteCount, "image data", 1);
    transfer.TransferTypelessData(byteCount, m_TexData);
}
