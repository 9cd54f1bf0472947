/*
 * Keeps a video picture in main memory and copies it to a texture with power-of-two sides.
 * InitVideoMemory sizes and blackens both; after that, UploadFrame pads the picture's edges and
 * sends the buffer to the texture. Constructor and destructor maintain a shared list of live
 * textures, which UpdateAll, PauseAll and StopAll walk through a copy. The buffer block also marks
 * whether there is a texture to delete.
 */
#include "Runtime/Texture/BaseVideoTexture.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Live video textures in creation order.
std::vector<BaseVideoTexture*>& VideoTextures()
{
    static std::vector<BaseVideoTexture*> textures;
    return textures;
}

// Opaque black as one 32-bit pixel of the format: alpha first for ARGB32,
// last for the formats that keep it there.
uint32_t OpaqueBlack(TextureFormat format)
{
    uint32_t pixel = 0;
    // Written as a byte, so alpha lands at the same memory position whatever the machine's byte
    // order.
    reinterpret_cast<uint8_t*>(&pixel)[format == kTexFormatARGB32 ? 0 : 3] = 255;
    return pixel;
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_VideoWidth(16), m_VideoHeight(16), m_PaddedWidth(16), m_PaddedHeight(16),
      m_BufferRowLength(16), m_BufferRows(16), m_BufferBlock(nullptr), m_ImageBuffer(nullptr), m_IsPlaying(false),
      m_UpdatedThisFrame(false)
{
    VideoTextures().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // Comes before the base destructor, while the texture ID can still be asked for.
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& textures = VideoTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
}

void BaseVideoTexture::FreeBuffer()
{
    if (m_BufferBlock != nullptr)
        ORREX_FREE(kMemTexture, m_BufferBlock);
    m_BufferBlock = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // Without a block InitVideoMemory has not uploaded a texture, so nothing is deleted and a
    // repeated call does nothing.
    if (m_BufferBlock == nullptr)
        return;
    FreeBuffer();
    GetGfxDevice().DeleteTexture(GetTextureID());
}

bool BaseVideoTexture::CopyIntoImage(const ImageView& destination, int /*imageIndex*/) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The view has the picture's size but the buffer's row stride, so the padding column and row
    // are not copied.
    const ImageView picture(m_VideoWidth, m_VideoHeight, m_BufferRowLength * 4, BufferFormat(), m_ImageBuffer);
    destination.Blit(picture, kImageBlitCopy);
    return true;
}

int BaseVideoTexture::GetObjectMemorySize() const
{
    // Counts the padded texture, not the buffer: 640 x 360 pads to 1024 x 512 and gives 2,097,152
    // bytes.
    return m_PaddedWidth * m_PaddedHeight * 4;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString(FormatString("Invalid video size %d x %d", width, height));
        return;
    }
    const int paddedWidth = int(NextPowerOfTwo(uint32_t(width)));
    const int paddedHeight = int(NextPowerOfTwo(uint32_t(height)));
    // One extra column and row for edge padding, unless the size already fills the padded one. 640
    // x 360 gives rows of 641 pixels and 361 rows; a width of 512 stays 512.
    const int rowLength = std::min(width + 1, paddedWidth);
    const int rows = std::min(height + 1, paddedHeight);
    // The block holds one slack row before the picture.
    const uint64_t blockPixels = uint64_t(uint32_t(rowLength)) * uint64_t(uint32_t(rows) + 1);
    // Checked before any member changes, so a refused size leaves the previous video intact. Fewer
    // than 2^30 pixels keeps the byte count below 2^32.
    if (paddedWidth <= 0 || paddedHeight <= 0 || blockPixels > 0xFFFFFFFFu || blockPixels >= (uint64_t(1) << 30))
    {
        ErrorString("integer overflow in multiplication");
        return;
    }

    m_VideoWidth = width;
    m_VideoHeight = height;
    m_PaddedWidth = paddedWidth;
    m_PaddedHeight = paddedHeight;
    m_BufferRowLength = rowLength;
    m_BufferRows = rows;

    const TextureFormat format = BufferFormat();
    const uint32_t black = OpaqueBlack(format);
    // Frees only the buffer; the texture ID stays and is uploaded to anew below.
    FreeBuffer();
    m_BufferBlock = static_cast<uint8_t*>(ORREX_MALLOC(kMemTexture, size_t(blockPixels) * 4));
    // The picture starts after the slack row, so free m_BufferBlock, never this pointer.
    m_ImageBuffer = reinterpret_cast<uint32_t*>(m_BufferBlock) + rowLength;
    std::fill(m_ImageBuffer, m_ImageBuffer + size_t(rows) * size_t(rowLength), black);

    // The whole padded area is filled once, because UploadFrame later sends just the buffer's part
    // of it.
    const std::vector<uint32_t> picture(size_t(paddedWidth) * size_t(paddedHeight), black);
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(picture.data()),
                           int(picture.size() * 4), paddedWidth, paddedHeight, format, 1, kUploadFlagNewTexture, 0, 0,
                           GetUploadColorSpace());
    m_UpdatedThisFrame = true;
    device.SetTextureParams(GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false);
    // Limits sampling to the picture: 640 of 1024 gives 0.625, 360 of 512 gives about 0.703.
    SetUVScale(float(width) / float(paddedWidth), float(height) / float(paddedHeight));
}

void BaseVideoTexture::UploadFrame()
{
    if (m_ImageBuffer == nullptr)
        return;
    const size_t rowLength = size_t(m_BufferRowLength);
    // Repeats the last picture row below it, so bilinear filtering at the edge does not blend in
    // black.
    if (m_BufferRows > m_VideoHeight && m_BufferRows > 1)
        std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * rowLength,
                    m_ImageBuffer + size_t(m_VideoHeight - 1) * rowLength, rowLength * 4);
    // Runs after the row copy and covers the padding row too, which fills the corner. At 640 x
    // 360, pixel 639 goes to 640 in all 361 rows.
    if (m_BufferRowLength > m_VideoWidth && m_BufferRowLength > 1)
        for (int row = 0; row < m_BufferRows; ++row)
        {
            uint32_t* pixels = m_ImageBuffer + size_t(row) * rowLength;
            pixels[m_VideoWidth] = pixels[m_VideoWidth - 1];
        }
    GetGfxDevice().UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer), 0, 0, 0,
                                          m_BufferRowLength, m_BufferRows, BufferFormat());
    m_UpdatedThisFrame = true;
}

void BaseVideoTexture::UpdateAll()
{
    // A texture's update may create or destroy video textures.
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
    {
        // Looked up afresh each time, since an earlier update may have destroyed this texture; the
        // pointer is compared before it is used. Textures created meanwhile wait for the next
        // call.
        const std::vector<BaseVideoTexture*>& live = VideoTextures();
        if (std::find(live.begin(), live.end(), texture) == live.end())
            continue;
        // Cleared for paused textures too; UploadFrame sets it again when a new picture is sent.
        texture->m_UpdatedThisFrame = false;
        if (texture->IsPlaying())
            texture->UpdateVideo();
    }
}

void BaseVideoTexture::PauseAll()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Pause();
}

void BaseVideoTexture::StopAll()
{
    const std::vector<BaseVideoTexture*> textures = VideoTextures();
    for (BaseVideoTexture* texture : textures)
        texture->Stop();
}
