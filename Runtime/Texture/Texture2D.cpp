/*
 * Keeps a 2D texture's pixels in memory as one block, image after image, each with its mip chain,
 * and copies them to the device. InitStorage or loading fills in the size fields, and
 * UploadToDevice sends the block. A texture read on the loading thread is queued by
 * PostLoadThreaded and uploaded when the main thread calls UploadQueuedTextures. Sizes that are
 * not powers of two become two device textures, one stretched and one padded. Once uploaded, a
 * texture that is not readable drops its pixels, so a later device reset reloads it from its file.
 */
#include "Runtime/Texture/Texture2D.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <climits>
#include <cstring>

IMPLEMENT_CLASS(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

namespace
{
const int kMaxTextureSide = 10000;
const size_t kPixelDataAlignment = 32;
// Queued uploads above this many bytes keep the queue locked while they run.
const int kLargeUploadBatchBytes = 0x80000;

// Textures the loading thread read, waiting for their upload on the main thread.
struct UploadQueue
{
    // Guards the textures list, which the loading thread appends to and the main thread empties.
    Mutex mutex;
    vector_labeled<Texture2D*, kMemTexture> textures;
};

UploadQueue& GetUploadQueue()
{
    static UploadQueue queue;
    return queue;
}

int FloorLog2(uint32_t value)
{
    // Rounds down, so 100 gives 6; 0 and 1 both give 0.
    int log = 0;
    while (value > 1)
    {
        value >>= 1;
        ++log;
    }
    return log;
}

bool IsPowerOfTwo(int side)
{
    // A power of two has a single bit set, so 64 & 63 is 0 while 96 & 95 is 64. The first test
    // rejects 0, which would otherwise pass.
    return side > 0 && (side & (side - 1)) == 0;
}

// A zeroed temporary chain of count images for the non-power-of-two upload.
class UploadImageChain
{
public:
    // The initialisers depend on the declaration order of the members: m_Levels must be set before
    // m_ImageBytes, which is the offset just past the last level and so the size of one whole
    // image.
    UploadImageChain(int width, int height, TextureFormat format, bool mipMap, int count)
        : m_Width(width), m_Height(height), m_Format(format),
          m_Levels(mipMap ? MipLevelCount(width, height, 1) : 1),
          m_ImageBytes(MipLevelOffset(width, height, format, m_Levels))
    {
        const size_t bytes = m_ImageBytes * size_t(count) + size_t(BytesPerPixelOf(format));
        m_Data = static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemTexture, bytes, kPixelDataAlignment));
        // Levels that a failed copy leaves unwritten are then uploaded as zeros, not as leftover
        // memory.
        if (m_Data != nullptr)
            std::memset(m_Data, 0, bytes);
    }
    ~UploadImageChain()
    {
        if (m_Data != nullptr)
            ORREX_FREE(kMemTexture, m_Data);
    }
    // Copying is disabled because the destructor frees m_Data, and two owners would free it twice.
    UploadImageChain(const UploadImageChain&) = delete;
    UploadImageChain& operator=(const UploadImageChain&) = delete;

    uint8_t* Data() const { return m_Data; }
    int Levels() const { return m_Levels; }
    size_t ImageBytes() const { return m_ImageBytes; }
    uint8_t* LevelData(int image, int level) const
    {
        return m_Data + size_t(image) * m_ImageBytes + MipLevelOffset(m_Width, m_Height, m_Format, level);
    }
    ImageView LevelView(int image, int level) const
    {
        const int w = MipLevelSide(m_Width, level);
        const int h = MipLevelSide(m_Height, level);
        return ImageView(w, h, RowPitchForFormat(w, m_Format), m_Format, LevelData(image, level));
    }

private:
    int m_Width;
    int m_Height;
    TextureFormat m_Format;
    int m_Levels;
    size_t m_ImageBytes;
    uint8_t* m_Data;
};
} // namespace

Texture2D* NewTexture2DObject(ObjectCreationMode mode, MemLabelId label)
{
    // The instance ID is assigned before the texture is returned, so that errors logged by its
    // methods, InitStorage for example, can name it. Default settings are left to the caller,
    // which calls Reset.
    Texture2D* texture = ORREX_NEW(Texture2D, label)(label, mode);
    if (mode == kCreateObjectDefaultNoLock)
        Object::AssignRuntimeInstanceIDNoLock(texture);
    else
        Object::AssignRuntimeInstanceID(texture);
    return texture;
}

// Both device IDs are taken at construction, even though the second holds an image only for sizes
// that are not powers of two; m_IsUploaded and m_UnscaledInUse tell whether an ID has an image
// behind it.
Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_TexData(nullptr), m_TexDataSize(0), m_Width(0), m_Height(0),
      m_TextureFormat(kTexFormatARGB32), m_CompleteImageSize(0), m_UnscaledTexID(GetGfxDevice().CreateTextureID()),
      m_ImageCount(0), m_TextureDimension(kTexDim2D), m_DeviceWidth(0), m_DeviceHeight(0), m_MipMap(false),
      m_PowerOfTwo(true), m_IsUploaded(false), m_UnscaledInUse(false), m_IsReadable(true), m_ReadAllowed(true),
      m_IsUnreloadable(false)
{
}

Texture2D::~Texture2D()
{
    // The texture leaves the queue first, since UploadQueuedTextures would otherwise use a dead
    // pointer. Unload must come before the IDs are freed, because it deletes the device images by
    // those IDs; the base destructor frees the other ID afterwards.
    RemoveFromUploadQueue();
    Unload();
    GetGfxDevice().FreeTextureID(m_UnscaledTexID);
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int Texture2D::GetObjectMemorySize() const
{
    return int(sizeof(Texture2D));
}

TextureID Texture2D::UnscaledTextureId() const
{
    // For power-of-two sizes the main texture already shows the picture at its own size, so it
    // serves for both.
    return m_UnscaledInUse ? m_UnscaledTexID : GetTextureID();
}

int Texture2D::StoredMipCount() const
{
    return m_MipMap ? MipLevelCount(m_Width, m_Height, 1) : 1;
}

void Texture2D::ApplySamplerSettings()
{
    Texture::ApplySamplerSettings();
    // The padded copy has its own sampler state on the device, so it must follow each change too.
    if (m_UnscaledInUse)
        m_TextureSettings.ApplyTo(m_UnscaledTexID, Dimension(), HasMipChain());
}

// --- Storage ---

void Texture2D::FreePixelData()
{
    // The label is worked out exactly as in AllocatePixelData, since memory has to be freed under
    // the label it was allocated with. m_CompleteImageSize is left alone; callers that drop the
    // pixels for good clear it themselves.
    if (m_TexData != nullptr)
        ORREX_FREE(GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture, m_TexData);
    m_TexData = nullptr;
    m_TexDataSize = 0;
}

void Texture2D::AllocatePixelData(size_t bytes)
{
    const MemLabelId label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
    // Uncompressed formats get one spare pixel at the end, which m_TexDataSize does not count: 64
    // bytes at 4 bytes per pixel allocate 68 and record 64. Existing data must be freed before the
    // call, as the pointer is overwritten.
    const size_t slack = IsBlockCompressedFormat(m_TextureFormat) ? 0 : size_t(BytesPerPixelOf(m_TextureFormat));
    m_TexData = static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(label, bytes + slack, kPixelDataAlignment));
    m_TexDataSize = m_TexData != nullptr ? bytes : 0;
}

void Texture2D::SetSizeDerivedState()
{
    // Device sides are the sides rounded up to powers of two: 100 x 60 gives 128 x 64 and a texel
    // size of 1/128 x 1/64. An empty texture gets a texel size of 1, which avoids dividing by
    // zero. This must run again whenever the width or height changes.
    m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    m_DeviceWidth = int(NextPowerOfTwo(uint32_t(m_Width)));
    m_DeviceHeight = int(NextPowerOfTwo(uint32_t(m_Height)));
    SetTexelSize(m_DeviceWidth > 0 ? 1.0f / float(m_DeviceWidth) : 1.0f,
                 m_DeviceHeight > 0 ? 1.0f / float(m_DeviceHeight) : 1.0f);
}

bool Texture2D::InitStorage(int width, int height, TextureFormat format, int flags, int imageCount)
{
    // The cast turns a negative width into a huge unsigned number, so one comparison refuses both
    // ends of the range. All checks come before the old storage is released, so a refused call
    // leaves the texture as it was.
    if (uint32_t(width) > uint32_t(kMaxTextureSide) || height < 0 || height > kMaxTextureSide)
    {
        ErrorStringWithInstanceID("Texture has out of range widht / height", GetInstanceID());
        return false;
    }
    if (!FormatIsKnown(format))
    {
        ErrorStringWithInstanceID("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const bool mipChain = (flags & kInitStorageMipChain) != 0;
    const size_t imageSize = mipChain ? MipChainByteSize(width, height, format) : ImageByteSize(width, height, format);
    if (imageCount < 0)
        return false;
    // Computed in 64 bits so that the product cannot wrap before it is compared: 32 images of 4096
    // x 4096 at 4 bytes per pixel are 2147483648 bytes, one more than INT_MAX, and are refused.
    const uint64_t total = uint64_t(imageSize) * uint64_t(imageCount);
    const uint64_t slack = IsBlockCompressedFormat(format) ? 0 : uint64_t(BytesPerPixelOf(format));
    if (imageSize > uint64_t(INT_MAX) || total + slack > uint64_t(INT_MAX))
        return false;

    if ((flags & kInitStorageKeepDeviceCopies) == 0)
        Unload();
    else
        FreePixelData();
    // The format must be set before the allocation, because AllocatePixelData takes the size of
    // the spare pixel from it.
    m_TextureFormat = format;
    if (total != 0)
        AllocatePixelData(size_t(total));
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_CompleteImageSize = int(imageSize);
    m_MipMap = mipChain;
    m_ImageCount = imageCount;
    SetSizeDerivedState();
    return true;
}

void Texture2D::DeleteDeviceCopies()
{
    // The flags are cleared with the images, so the next upload passes the new-texture flag and a
    // second call does nothing.
    if (m_IsUploaded)
    {
        GetGfxDevice().DeleteTexture(GetTextureID());
        m_IsUploaded = false;
    }
    if (m_UnscaledInUse)
    {
        GetGfxDevice().DeleteTexture(m_UnscaledTexID);
        m_UnscaledInUse = false;
    }
}

void Texture2D::Unload()
{
    FreePixelData();
    DeleteDeviceCopies();
}

const uint8_t* Texture2D::LevelData(int image, int mip) const
{
    if (m_TexData == nullptr || !IsValidImage(image) || !IsValidMip(mip))
        return nullptr;
    // Skips whole images, then the larger levels of the chosen one. For 4 x 4 pixels of 4 bytes
    // with mips an image takes 64 + 16 + 4 = 84 bytes, so image 1, mip 1 starts at 84 + 64 = 148.
    return m_TexData + size_t(image) * size_t(m_CompleteImageSize) +
           MipLevelOffset(m_Width, m_Height, m_TextureFormat, mip);
}

bool Texture2D::GetImageView(int image, int mip, ImageView* view) const
{
    // A view addresses single pixels by row and column, which block-compressed data does not
    // allow.
    if (IsBlockCompressedFormat(m_TextureFormat))
        return false;
    const uint8_t* data = LevelData(image, mip);
    if (data == nullptr)
        return false;
    const int w = MipLevelSide(m_Width, mip);
    const int h = MipLevelSide(m_Height, mip);
    *view = ImageView(w, h, RowPitchForFormat(w, m_TextureFormat), m_TextureFormat, const_cast<uint8_t*>(data));
    // The view points straight into m_TexData and can write to it, so it is valid only until the
    // pixels are freed, for example by InitStorage or by the upload of a texture that is not
    // readable.
    return view->HasData();
}

void Texture2D::RebuildMipMap()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        ErrorStringWithInstanceID("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Each image has its own chain, m_CompleteImageSize bytes after the previous one, and is
    // filtered from its own top level.
    for (int image = 0; image < m_ImageCount; ++image)
        BoxFilterMipChain(m_TexData + size_t(image) * size_t(m_CompleteImageSize), m_Width, m_Height, 1,
                          BytesPerPixelOf(m_TextureFormat), m_TextureFormat);
}

void Texture2D::CommitWithMipRebuild()
{
    // The levels must be rebuilt before the upload, which may free the pixels when the texture is
    // not readable.
    RebuildMipMap();
    UploadToDevice(false);
}

void Texture2D::CommitPixels()
{
    // The smaller levels go up as they are stored, so changes to the top level alone do not show
    // in them.
    UploadToDevice(false);
}

// --- Copies into images ---

int Texture2D::BestSourceLevel(int destinationWidth, int destinationHeight) const
{
    // Counts the halvings between the stored size and the destination, both rounded up to powers
    // of two: 256 to 64 is 8 - 6 = 2, so level 2 is read. Rounding makes a 100-texel side match a
    // 128-texel destination at level 0.
    const int across = FloorLog2(NextPowerOfTwo(uint32_t(m_Width))) - FloorLog2(NextPowerOfTwo(uint32_t(destinationWidth)));
    const int up = FloorLog2(NextPowerOfTwo(uint32_t(m_Height))) - FloorLog2(NextPowerOfTwo(uint32_t(destinationHeight)));
    // The side that shrinks more decides. A larger destination gives a negative count, which
    // becomes level 0, and a texture without mips has only level 0 to offer.
    return std::clamp(std::max(across, up), 0, StoredMipCount() - 1);
}

bool Texture2D::DecodeCompressedLevel(int image, int level, uint8_t* rgba, int decodeWidth, int decodeHeight) const
{
    const uint8_t* data = LevelData(image, level);
    if (data == nullptr)
        return false;
    // A level whose sides are no multiples of its blocks (possible only in a
    // file) holds fewer bytes than a decode at the larger size reads.
    const size_t stored = ImageByteSize(MipLevelSide(m_Width, level), MipLevelSide(m_Height, level), m_TextureFormat);
    if (ImageByteSize(decodeWidth, decodeHeight, m_TextureFormat) > stored)
        return false;
    return DecompressNativeFormat(m_TextureFormat, decodeWidth, decodeHeight, data, decodeWidth, decodeHeight, rgba);
}

bool Texture2D::CopyIntoImage(const ImageView& destination, int imageIndex) const
{
    // Callers through the base class get the filtered, scaled copy.
    return CopyIntoImage(destination, true, imageIndex);
}

bool Texture2D::CopyIntoImage(const ImageView& destination, bool scale, int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringWithInstanceID("Texture is not accessible.", GetInstanceID());
        return false;
    }
    // Starting from the nearest smaller level leaves less to shrink than starting from the top
    // level.
    const int level = BestSourceLevel(destination.GetWidth(), destination.GetHeight());
    const int w = MipLevelSide(m_Width, level);
    const int h = MipLevelSide(m_Height, level);
    ImageView source;
    // Declared outside the branch because source points into its memory until the blit below is
    // done.
    Image decoded;
    if (IsBlockCompressedFormat(m_TextureFormat))
    {
        // Room is made for whole 4 x 4 blocks: a 50 x 25 level gets 52 x 28 pixels.
        decoded.Reallocate((w + 3) / 4 * 4, (h + 3) / 4 * 4, kTexFormatRGBA32, false);
        if (!decoded.HasData() || !DecodeCompressedLevel(imageIndex, level, decoded.GetImageData(), w, h))
            return false;
        // The decoder packs the level's rows at its own width.
        source = ImageView(w, h, w * 4, kTexFormatRGBA32, decoded.GetImageData());
    }
    else
    {
        const uint8_t* data = LevelData(imageIndex, level);
        if (data == nullptr)
            return false;
        source = ImageView(w, h, RowPitchForFormat(w, m_TextureFormat), m_TextureFormat, const_cast<uint8_t*>(data));
    }
    if (scale)
    {
        destination.Blit(source, kImageBlitScaleFiltered);
    }
    else
    {
        // The level keeps its own size here, so a larger destination has an area beyond w and h
        // that ExtendEdges then deals with.
        destination.Blit(source, kImageBlitCopy);
        destination.ExtendEdges(w, h);
    }
    return true;
}

bool Texture2D::CopyCompressedLevel(uint8_t* destination, int destinationWidth, int destinationHeight, int image) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringWithInstanceID("Texture data can not be accessed", GetInstanceID());
        return false;
    }
    const int level = BestSourceLevel(destinationWidth, destinationHeight);
    const uint8_t* data = LevelData(image, level);
    if (data == nullptr)
        return false;
    // Only formats laid out in rows of blocks can be copied block for block;
    // the padded level of any other stays cleared.
    const int w = MipLevelSide(m_Width, level);
    const int h = MipLevelSide(m_Height, level);
    // A format whose block layout needs more bytes than the level stores would be read past its
    // end, or written past the end of the destination, so both sizes are tested before copying.
    if (CompressedBlockLayoutBytes(m_TextureFormat, w, h) > ImageByteSize(w, h, m_TextureFormat) ||
        CompressedBlockLayoutBytes(m_TextureFormat, destinationWidth, destinationHeight) >
            ImageByteSize(destinationWidth, destinationHeight, m_TextureFormat))
        return false;
    CopyCompressedBlocks(m_TextureFormat, data, w, h, destination, destinationWidth, destinationHeight, true);
    return true;
}

// --- Upload ---

void Texture2D::UploadImages(const uint8_t* data, int byteSize, int width, int height, TextureFormat format,
                             int mipCount, TextureID texture, bool isNew)
{
    // byteSize is the size of one image, not of all the data, and the master texture limit is
    // passed along for the device to apply.
    GetGfxDevice().UploadTexture2D(texture, Dimension(), data, byteSize, width, height, format, mipCount,
                                   isNew ? kUploadFlagNewTexture : 0, GetMasterTextureLimit(), m_LightmapFormat,
                                   GetUploadColorSpace());
}

void Texture2D::UploadNonPowerOfTwo(bool forceNew)
{
    const bool compressed = IsBlockCompressedFormat(m_TextureFormat);
    // Stretching needs single pixels, so compressed pictures are decoded to RGBA32 for the scaled
    // chain; the padded chain keeps the original format because its blocks are copied unchanged.
    const TextureFormat scaledFormat = compressed ? kTexFormatRGBA32 : m_TextureFormat;
    UploadImageChain scaled(m_DeviceWidth, m_DeviceHeight, scaledFormat, m_MipMap, m_ImageCount);
    UploadImageChain padded(m_DeviceWidth, m_DeviceHeight, m_TextureFormat, m_MipMap, m_ImageCount);
    if (scaled.Data() == nullptr || padded.Data() == nullptr)
        return;
    for (int image = 0; image < m_ImageCount; ++image)
    {
        for (int level = 0; level < scaled.Levels(); ++level)
        {
            // Each level picks its own source. For a 100 x 60 picture with mips, level 1 of the
            // 128 x 64 chain is 64 x 32 and is stretched from the stored 50 x 30 level, while the
            // padded chain holds those 50 x 30 texels unscaled.
            CopyIntoImage(scaled.LevelView(image, level), true, image);
            if (compressed)
                CopyCompressedLevel(padded.LevelData(image, level), MipLevelSide(m_DeviceWidth, level),
                                    MipLevelSide(m_DeviceHeight, level), image);
            else
            {
                CopyIntoImage(padded.LevelView(image, level), false, image);
            }
        }
    }

    UploadImages(scaled.Data(), int(scaled.ImageBytes()), m_DeviceWidth, m_DeviceHeight, scaledFormat,
                 scaled.Levels(), GetTextureID(), forceNew || !m_IsUploaded);
    // The base version is called on purpose: the override would also set up the padded texture
    // when m_UnscaledInUse is set, and that one gets its settings after its own upload below.
    Texture::ApplySamplerSettings();
    m_IsUploaded = true;

    // The new-texture test must read m_UnscaledInUse before it is set, so that the first upload
    // under this ID is marked as new.
    UploadImages(padded.Data(), int(padded.ImageBytes()), m_DeviceWidth, m_DeviceHeight, m_TextureFormat,
                 padded.Levels(), m_UnscaledTexID, forceNew || !m_UnscaledInUse);
    m_UnscaledInUse = true;
    m_TextureSettings.ApplyTo(m_UnscaledTexID, Dimension(), HasMipChain());
}

void Texture2D::UploadToDevice(bool forceNew)
{
    if (m_TexData == nullptr)
    {
        ErrorStringWithInstanceID("No Texture memory available to upload", GetInstanceID());
        return;
    }
    // An empty texture has nothing to upload, and the texel size below would divide by zero.
    if (m_Width == 0 || m_Height == 0)
        return;
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;

    if (m_PowerOfTwo)
    {
        // Here the device size equals the picture size, so the stored block can be sent directly
        // without a temporary chain.
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
        UploadImages(m_TexData, m_CompleteImageSize, m_Width, m_Height, m_TextureFormat, StoredMipCount(),
                     GetTextureID(), forceNew || !m_IsUploaded);
        ApplySamplerSettings();
        m_IsUploaded = true;
    }
    else
    {
        UploadNonPowerOfTwo(forceNew);
    }

    // The device now holds the picture and no script may read it, so the memory copy goes. From
    // here on LevelData returns null, and ReuploadToDevice has to go back to the file.
    if (!m_IsReadable)
    {
        FreePixelData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::ReuploadToDevice()
{
    if (m_IsUnreloadable)
        return;
    // Pixels in memory are the quickest source. A readable texture also stays on this path, since
    // the file could not restore changes made to it at run time.
    if (m_TexData != nullptr || m_IsReadable)
    {
        DeleteDeviceCopies();
        UploadToDevice(true);
        return;
    }
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return;
    // Sampler settings changed at run time are kept across the reload: they are saved here, put
    // back after it and sent to the device again.
    const GLTextureSettings settings = m_TextureSettings;
    persistent->ReloadObjectFromFile(this);
    m_TextureSettings = settings;
    ApplySamplerSettings();
}

// --- Loading ---

void Texture2D::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // In modes 0 and 4 having no pixels is normal, for example for an empty texture, and is passed
    // over without the error that UploadToDevice would log.
    if ((mode == 0 || mode == 4) && m_TexData == nullptr)
        return;
    // With bit 2 set, a texture that UploadQueuedTextures has already sent is not sent a second
    // time. Mode 4, used by CreateForScripting, lacks that bit and uploads again even when a
    // device image exists.
    if ((mode & 2) != 0 && m_IsUploaded)
        return;
    UploadToDevice(false);
}

void Texture2D::PostLoadThreaded()
{
    UploadQueue& queue = GetUploadQueue();
    {
        MutexAutoLock lock(queue.mutex);
        queue.textures.push_back(this);
    }
    // The sleep comes after the lock is released, so the main thread can take the queue in the
    // meantime.
    Thread::Sleep(0.001);
}

void Texture2D::RemoveFromUploadQueue()
{
    UploadQueue& queue = GetUploadQueue();
    MutexAutoLock lock(queue.mutex);
    // Removes every entry of this texture, as it may have been queued more than once; a texture
    // that was never queued changes nothing.
    queue.textures.erase(std::remove(queue.textures.begin(), queue.textures.end(), this), queue.textures.end());
}

void Texture2D::UploadQueuedTextures()
{
    UploadQueue& queue = GetUploadQueue();
    queue.mutex.Lock();
    vector_labeled<Texture2D*, kMemTexture> taken;
    // Swapping empties the shared list in one step, so the uploads walk a private list that the
    // loader cannot change.
    taken.swap(queue.textures);
    int64_t bytes = 0;
    for (Texture2D* texture : taken)
        bytes += texture->m_CompleteImageSize;
    // Large batches keep the loader from adding while they upload.
    const bool holdLock = bytes > kLargeUploadBatchBytes;
    if (!holdLock)
        queue.mutex.Unlock();
    // Textures without pixels are skipped, because UploadToDevice would log an error for them.
    for (Texture2D* texture : taken)
        if (texture->m_TexData != nullptr)
            texture->UploadToDevice(false);
    if (holdLock)
        queue.mutex.Unlock();
}

void Texture2D::ValidateReadPixels(uint32_t byteCount)
{
    const char* name = GetName();
    std::string problem;
    // This test must come first, because the size calculations below rely on sides, format and
    // image count being in range. The unsigned cast also catches a negative width.
    const bool sizeRefused = uint32_t(m_Width) > uint32_t(kMaxTextureSide) || m_Height < 0 ||
                             m_Height > kMaxTextureSide || !FormatIsKnown(m_TextureFormat) || m_ImageCount < 0;
    if (sizeRefused)
    {
        problem = FormatString("Texture '%s' has a size (%d x %d), format (%d) or image count (%d) that cannot be "
                               "stored; its pixels are not read",
                               name, m_Width, m_Height, m_TextureFormat, m_ImageCount);
        // The refused values are cleared so that SetSizeDerivedState and later callers never
        // compute with them.
        m_Width = 0;
        m_Height = 0;
        m_ImageCount = 0;
    }
    else if (byteCount != 0 && (m_Width == 0 || m_Height == 0 || ImageByteSize(1, 1, m_TextureFormat) == 0))
    {
        // A side of 0, or a format without a stored size (38 to 40), leaves
        // no pixels to keep.
        problem = FormatString("Texture '%s' has image data but its size (%d x %d) or format (%d) stores no pixels; "
                               "its pixels are not read",
                               name, m_Width, m_Height, m_TextureFormat);
    }
    else if (byteCount != 0 || m_CompleteImageSize != 0)
    {
        // Two things must hold: the stored image size covers the pixels, and the bytes read cover
        // all images. Without mips, 64 x 64 at 4 bytes needs 16384, so a stored 8192 fails the
        // first; two images of 16384 with only 16384 bytes read fail the second.
        const size_t needed = m_MipMap ? MipChainByteSize(m_Width, m_Height, m_TextureFormat)
                                       : ImageByteSize(m_Width, m_Height, m_TextureFormat);
        // A negative image size counts as 0 here, since the cast would otherwise turn it into a
        // huge total; the next test reports it.
        const uint64_t total = uint64_t(uint32_t(std::max(m_CompleteImageSize, 0))) * uint64_t(m_ImageCount);
        if (m_CompleteImageSize < 0 || size_t(m_CompleteImageSize) < needed)
            problem = FormatString("Texture '%s' stores %d bytes per image, fewer than its %d x %d pixels of format "
                                   "%d%s need (%zu); its pixels are not read",
                                   name, m_CompleteImageSize, m_Width, m_Height, m_TextureFormat,
                                   m_MipMap ? " with mip maps" : "", needed);
        else if (uint64_t(byteCount) < total || (m_TexData == nullptr && total != 0))
            problem = FormatString("Texture '%s' has %u bytes of image data, fewer than its %d images of %d bytes; "
                                   "its pixels are not read",
                                   name, byteCount, m_ImageCount, m_CompleteImageSize);
    }
    if (!problem.empty())
    {
        ErrorStringWithInstanceID(problem, GetInstanceID());
        // The texture stays alive without pixels, so LevelData returns null and the copy methods
        // refuse instead of reading too far.
        FreePixelData();
        m_CompleteImageSize = 0;
    }
    if (byteCount == 0)
        FreePixelData();
    // Runs on every outcome, because the device size and texel size are worked out from the width
    // and height just read or cleared.
    SetSizeDerivedState();
}

Texture2D* Texture2D::CreateForScripting(int width, int height, TextureFormat format, bool mipmap, bool linear)
{
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    // Defaults come first, since Reset also clears the stored colour space that is set further
    // down.
    texture->Reset();
    if (!texture->InitStorage(width, height, format, mipmap ? kInitStorageMipChain : 0, 1))
    {
        // InitStorage has already logged a refused size or format; the half-made object is
        // destroyed and the caller gets null.
        Object::DestroyLocked(texture);
        return nullptr;
    }
    // Must be set before PostLoad, whose upload passes the colour space to the device. Linear data
    // is stored as 0, the rest as 1.
    texture->SetStoredColorSpace(linear ? 0 : 1);
    texture->PostLoad(4);
    return texture;
}
