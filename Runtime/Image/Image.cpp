/*
 * Copies, scales, flips and reallocates pixel images, and copies blocks of compressed ones.
 * ImageView is a window on memory it does not own; its Blit describes both views to BlitSurface by
 * size, pitch and channel layout. Image adds ownership: Allocate and Free manage the block,
 * Reallocate reuses it where it can, and Reformat converts into a second image and takes over its
 * block. A refused size or format leaves no data, and the view methods test for that before
 * touching pixels.
 */
#include "Runtime/Image/Image.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const size_t kImageSlackBytes = 16;

BlitterPixelLayout IntegerLayout(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    BlitterPixelLayout layout = {};
    layout.kind = kBlitterLayoutInteger;
    layout.bitsPerPixel = bits;
    layout.redMask = red;
    layout.greenMask = green;
    layout.blueMask = blue;
    layout.alphaMask = alpha;
    return layout;
}

BlitterSurface SurfaceOf(const ImageView& view)
{
    BlitterSurface surface;
    surface.width = view.GetWidth();
    surface.height = view.GetHeight();
    surface.pitch = view.GetRowBytes();
    surface.layout = BlitterLayoutOf(view.GetFormat());
    surface.pixels = view.GetImageData();
    return surface;
}

// Bytes and block sides of one block for the compressed block copy.
void CompressedBlockShape(TextureFormat format, int* blockBytes, int* blockWidth, int* blockHeight)
{
    *blockWidth = 4;
    *blockHeight = 4;
    // Relies on these formats having consecutive enum values. Rounding a 1 x 1 size up to the
    // format's block yields the block's sides. A format not named here counts as 16 bytes per 4 x
    // 4 block, even an uncompressed one, so callers must pass compressed formats.
    if (format >= kTexFormatBlock13 && format <= kTexFormatBlock20)
    {
        *blockBytes = 32;
        int width = 1;
        int height = 1;
        AlignToFormatBlock(format, &width, &height);
        *blockWidth = width;
        *blockHeight = height;
    }
    else if (format == kTexFormatDXT1 || format == kTexFormatETC_RGB4 || format == kTexFormatATC_RGB4)
        *blockBytes = 8;
    else
        *blockBytes = 16;
}

int BlocksAlong(int side, int block)
{
    // Rounds up, so 5 texels take 2 blocks of 4; a zero or negative side takes none.
    return (std::max(side, 0) + block - 1) / block;
}
} // namespace

BlitterPixelLayout BlitterLayoutOf(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return IntegerLayout(8, 0, 0, 0, 0xFF);
    case kTexFormatARGB4444:
        return IntegerLayout(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    case kTexFormatRGB24:
    case kTexFormatRGB24Variant:
        return IntegerLayout(24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    case kTexFormatRGBA32:
        return IntegerLayout(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    case kTexFormatARGB32:
        return IntegerLayout(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF);
    case kTexFormatBGRA32:
        return IntegerLayout(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    case kTexFormatRGB565:
        return IntegerLayout(16, 0xF800, 0x07E0, 0x001F, 0);
    case kTexFormatARGBFloat:
    {
        BlitterPixelLayout layout = {};
        layout.kind = kBlitterLayoutFloat;
        layout.bitsPerPixel = 128;
        layout.redSelector = 2;
        layout.greenSelector = 4;
        layout.blueSelector = 8;
        layout.alphaSelector = 1;
        return layout;
    }
    default:
        return BlitterPixelLayout{};
    }
}

// The sizes are kept even when the format check fails; the null data pointer is what marks such a
// view as unusable.
ImageView::ImageView(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes),
      m_Data(ImageFormatAccepted(width, height, format) ? static_cast<uint8_t*>(data) : nullptr)
{
}

void ImageView::Blit(const ImageView& source, ImageBlitMode mode) const
{
    if (!HasData() || !source.HasData())
        return;
    // Linear filtering needs matching formats; scaling with a format conversion falls back to
    // nearest.
    BlitterScale scale = kBlitterNoScale;
    if (mode == kImageBlitScaleNearest)
        scale = kBlitterScaleNearest;
    else if (mode == kImageBlitScaleFiltered)
        scale = source.GetFormat() == m_Format ? kBlitterScaleLinear : kBlitterScaleNearest;
    if (BlitSurface(SurfaceOf(source), SurfaceOf(*this), scale) == kBlitterFloatRefused)
        ErrorString("Float blitting is not supported in the standalone player");
}

void ImageView::BlitAt(int x, int y, const ImageView& source) const
{
    if (!HasData() || !source.HasData())
        return;
    // Clips the source's rectangle to this view. With x = -2 and a source 5 wide, left is 0 and
    // right is 3, so the copy reads from source column 2.
    const int left = std::max(x, 0);
    const int bottom = std::max(y, 0);
    const int right = std::min(x + source.GetWidth(), m_Width);
    const int top = std::min(y + source.GetHeight(), m_Height);
    if (right <= left || top <= bottom)
        return;
    const ImageView target = SubView(left, bottom, right - left, top - bottom);
    // Subtracting x and y moves the clipped rectangle into the source's own coordinates. Both
    // views now have the same size, so no scaling is needed.
    const ImageView from = source.SubView(left - x, bottom - y, right - left, top - bottom);
    target.Blit(from, kImageBlitCopy);
}

void ImageView::FlipRows() const
{
    if (!HasData())
        return;
    // Counts the bytes of the pixels, not the pitch, so in a sub-view the parent's pixels beside
    // it stay untouched.
    const size_t rowSize = size_t(RowPitchForFormat(m_Width, m_Format));
    uint8_t buffer[256];
    // Swaps rows from the outside in; the middle row of an odd height stays put.
    for (int y = 0; y < m_Height / 2; ++y)
    {
        uint8_t* a = GetRowPtr(y);
        uint8_t* b = GetRowPtr(m_Height - 1 - y);
        for (size_t done = 0; done < rowSize; done += sizeof(buffer))
        {
            const size_t n = std::min(sizeof(buffer), rowSize - done);
            std::memcpy(buffer, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, buffer, n);
        }
    }
}

ImageView ImageView::SubView(int x, int y, int width, int height) const
{
    if (!HasData())
    {
        ImageView empty;
        empty.m_Format = m_Format;
        return empty;
    }
    // The origin is clamped before the size is applied, so x = -2 with width 5 gives columns 0 to
    // 4 in a wide enough view. The 64-bit sums below keep a huge width from overflowing.
    x = std::clamp(x, 0, m_Width);
    y = std::clamp(y, 0, m_Height);
    const int w = std::max(int(std::min<int64_t>(int64_t(x) + width, m_Width) - x), 0);
    const int h = std::max(int(std::min<int64_t>(int64_t(y) + height, m_Height) - y), 0);
    const int bytesPerPixel = BytesPerPixelOf(m_Format);
    // The result shares this view's pixels and pitch, so it must not outlive them.
    return ImageView(w, h, m_RowBytes, m_Format, GetRowPtr(y) + ptrdiff_t(x) * bytesPerPixel);
}

void ImageView::ExtendEdges(int usedWidth, int usedHeight) const
{
    // Clamping keeps the fill inside the view, and an empty used area has no pixel to repeat. With
    // 3 of 5 columns used, pixel 2 is copied to columns 3 and 4.
    usedWidth = std::min(usedWidth, m_Width);
    usedHeight = std::min(usedHeight, m_Height);
    if (!HasData() || usedWidth <= 0 || usedHeight <= 0)
        return;
    const int bytesPerPixel = BytesPerPixelOf(m_Format);
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = GetRowPtr(y);
        const uint8_t* last = row + (usedWidth - 1) * bytesPerPixel;
        for (int x = usedWidth; x < m_Width; ++x)
            std::memcpy(row + x * bytesPerPixel, last, size_t(bytesPerPixel));
    }
    // The last used row is now padded to full width.
    const uint8_t* lastRow = GetRowPtr(usedHeight - 1);
    const size_t rowSize = size_t(m_Width) * size_t(bytesPerPixel);
    for (int y = usedHeight; y < m_Height; ++y)
        std::memcpy(GetRowPtr(y), lastRow, rowSize);
}

Image::Image(int width, int height, TextureFormat format) : m_BlockMeasure(0)
{
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = RowPitchForFormat(width, format);
    Allocate();
}

Image::~Image()
{
    Free();
}

void Image::Free()
{
    if (m_Data != nullptr)
        ORREX_FREE(kMemNewDelete, m_Data);
    // Cleared so that a second Free does nothing and Reallocate cannot match the old size.
    m_Data = nullptr;
    m_BlockMeasure = 0;
}

// Does not release an earlier block, so Free has to run first when there is one. The size fields
// must already be set.
void Image::Allocate()
{
    if (!ImageFormatAccepted(m_Width, m_Height, m_Format))
        return;
    const size_t size = size_t(m_RowBytes) * size_t(m_Height);
    m_Data = static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemNewDelete, size + kImageSlackBytes, 16));
    // Must match the formula in Reallocate. Four rows of 16 bytes with 4-byte pixels measure 64 +
    // 4 = 68, while the block itself takes 64 + 16 = 80.
    m_BlockMeasure = size + size_t(BytesPerPixelOf(m_Format));
}

void Image::Reallocate(int width, int height, TextureFormat format, bool exactSizeOnly)
{
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = RowPitchForFormat(width, format);
    const bool accepted = ImageFormatAccepted(width, height, format);
    const size_t measure = accepted ? size_t(m_RowBytes) * size_t(height) + size_t(BytesPerPixelOf(format)) : 0;
    // A reused block keeps its old bytes and its larger measure, so growing back later needs no
    // new allocation. exactSizeOnly accepts just an equal measure, so a smaller image gets a
    // smaller block.
    if (accepted && m_Data != nullptr && (exactSizeOnly ? m_BlockMeasure == measure : m_BlockMeasure >= measure))
        return;
    Free();
    Allocate();
}

// The source may be this image itself, as in ReformatIfDifferent, so the old block is freed after
// the blit has read it.
void Image::Reformat(const ImageView& source, int width, int height, TextureFormat format, ImageBlitMode mode)
{
    Image fresh(width, height, format);
    fresh.Blit(source, mode);
    Free();
    m_Width = fresh.m_Width;
    m_Height = fresh.m_Height;
    m_Format = fresh.m_Format;
    m_RowBytes = fresh.m_RowBytes;
    m_Data = fresh.m_Data;
    m_BlockMeasure = fresh.m_BlockMeasure;
    // Ownership has moved to this image; without this the destructor of fresh would free the block
    // now in use.
    fresh.m_Data = nullptr;
    fresh.m_BlockMeasure = 0;
}

void Image::ReformatIfDifferent(int width, int height, TextureFormat format, ImageBlitMode mode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        Reformat(*this, width, height, format, mode);
}

void BoxFilterMipChain(uint8_t* data, int width, int height, int depth, int bytesPerPixel, TextureFormat format)
{
    const int levels = MipLevelCount(width, height, depth);
    uint8_t* level = data;
    for (int i = 0; i < levels - 1; ++i)
    {
        const ImageView current(width, height, bytesPerPixel * width, format, level);
        // Steps past the current level by its own size, so this must come before the halving.
        // Levels are packed without row padding, and one blit's result is the next one's source. A
        // side stops at 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
        level += size_t(bytesPerPixel) * size_t(width) * size_t(height) * size_t(depth);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        const ImageView next(width, height, bytesPerPixel * width, format, level);
        next.Blit(current, kImageBlitScaleFiltered);
    }
}

void CopyCompressedBlocks(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                          uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest)
{
    int blockBytes, blockWidth, blockHeight;
    CompressedBlockShape(format, &blockBytes, &blockWidth, &blockHeight);
    // A row here is a row of blocks. For DXT1, a source 8 wide gives 16 bytes and a destination 16
    // wide gives 32, so 16 are copied and clearRest zeroes the other 16. Without clearRest they
    // keep their contents.
    const size_t sourceRow = size_t(BlocksAlong(sourceWidth, blockWidth)) * size_t(blockBytes);
    const size_t destinationRow = size_t(BlocksAlong(destinationWidth, blockWidth)) * size_t(blockBytes);
    const int sourceRows = BlocksAlong(sourceHeight, blockHeight);
    const int destinationRows = BlocksAlong(destinationHeight, blockHeight);
    // A source larger than the destination is cut to it.
    const size_t copied = std::min(sourceRow, destinationRow);
    const int copiedRows = std::min(sourceRows, destinationRows);
    for (int row = 0; row < copiedRows; ++row)
    {
        uint8_t* target = destination + size_t(row) * destinationRow;
        std::memcpy(target, source + size_t(row) * sourceRow, copied);
        if (clearRest)
            std::memset(target + copied, 0, destinationRow - copied);
    }
    if (clearRest)
        for (int row = copiedRows; row < destinationRows; ++row)
            std::memset(destination + size_t(row) * destinationRow, 0, destinationRow);
}

// Rounds the sides as CopyCompressedBlocks does, so this many bytes hold its destination. A 5 x 5
// DXT1 image takes 2 x 2 x 8 = 32.
size_t CompressedBlockLayoutBytes(TextureFormat format, int width, int height)
{
    int blockBytes, blockWidth, blockHeight;
    CompressedBlockShape(format, &blockBytes, &blockWidth, &blockHeight);
    return size_t(BlocksAlong(width, blockWidth)) * size_t(BlocksAlong(height, blockHeight)) * size_t(blockBytes);
}

void ExpandDXT1Blocks(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                      int destinationWidth)
{
    const int sourceBlocks = BlocksAlong(sourceWidth, 4);
    const int destinationBlocks = BlocksAlong(destinationWidth, 4);
    // The width is cut to the destination but the rows are not, so the destination needs room for
    // as many block rows as the source has.
    const int widened = std::min(sourceBlocks, destinationBlocks);
    const size_t destinationRow = size_t(destinationBlocks) * 16;
    const int rows = BlocksAlong(sourceHeight, 4);
    for (int row = 0; row < rows; ++row)
    {
        const uint8_t* from = source + size_t(row) * size_t(sourceBlocks) * 8;
        uint8_t* target = destination + size_t(row) * destinationRow;
        for (int block = 0; block < widened; ++block)
        {
            // Eight 0xFF bytes decode as opaque in both 16-byte layouts: DXT3 reads nibbles of 15,
            // and DXT5 reads two equal alphas of 255 with code 7, which gives 255.
            std::memset(target + block * 16, 0xFF, 8);
            std::memcpy(target + block * 16 + 8, from + block * 8, 8);
        }
    }
}
