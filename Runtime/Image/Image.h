#pragma once
// Pixels in memory: the non-owning ImageView and the owning Image, blits
// with conversion and rescaling through the pixel-format blitter, box-filtered
// mip chains, edge padding and copies of compressed blocks. Row 0 of a view is
// the bottom row of the picture. A view points at pixels only when its size
// and format are accepted (ImageFormatAccepted); operations on a view without
// pixels do nothing.

#include "Platform/blitter/PixelBlitter.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>

enum ImageBlitMode
{
    // The overlapping area, converted when the formats differ.
    kImageBlitCopy = 0,
    // As copy for equal sizes; otherwise the whole destination by an
    // unfiltered rescale.
    kImageBlitScaleNearest = 1,
    // As nearest, except that views of the same format are rescaled filtered.
    kImageBlitScaleFiltered = 2,
};

class ImageView
{
public:
    ImageView() : m_Format(kTexFormatNone), m_Width(0), m_Height(0), m_RowBytes(0), m_Data(nullptr) {}
    // data is kept only when ImageFormatAccepted (width, height, format).
    ImageView(int width, int height, int rowBytes, TextureFormat format, void* data);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int y) const { return m_Data + ptrdiff_t(y) * m_RowBytes; }
    bool HasData() const { return m_Data != nullptr; }

    // Copies source into this view (see ImageBlitMode). A float format on
    // either side logs "Float blitting is not supported in the standalone
    // player" and copies nothing.
    void Blit(const ImageView& source, ImageBlitMode mode) const;
    // Copies source with its bottom-left texel at (x, y), clipped to this view.
    void BlitAt(int x, int y, const ImageView& source) const;
    // Swaps row i with row height - 1 - i.
    void FlipRows() const;
    // The rectangle clamped to this view (empty view of the same format when
    // this one has no pixels); rowBytes stay this view's.
    ImageView SubView(int x, int y, int width, int height) const;
    // Pads a picture in the lower-left usedWidth x usedHeight part: the last
    // used column is repeated to the right, then the last used row upwards.
    void ExtendEdges(int usedWidth, int usedHeight) const;

protected:
    TextureFormat m_Format;
    int m_Width;
    int m_Height;
    int m_RowBytes;
    uint8_t* m_Data;
};

// An ImageView owning its block: rowBytes x height + 16 bytes (slack behind
// the last row for vector code), 16-byte aligned, label "NewDelete".
class Image : public ImageView
{
public:
    Image() : m_BlockMeasure(0) {}
    // No block when the size or format is not accepted.
    Image(int width, int height, TextureFormat format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New size and format; the block is kept while its size measure
    // (rowBytes x height + bytes per pixel) is at least the new one's, or with
    // exactSizeOnly exactly equal to it. The pixels are not cleared.
    void Reallocate(int width, int height, TextureFormat format, bool exactSizeOnly);
    // A new block for (width, height, format) filled by blitting source into
    // it; source may be this image.
    void Reformat(const ImageView& source, int width, int height, TextureFormat format, ImageBlitMode mode);
    // Reformat from itself, only when the size or format differ.
    void ReformatIfDifferent(int width, int height, TextureFormat format, ImageBlitMode mode);

private:
    void Free();
    void Allocate();

    size_t m_BlockMeasure;
};

// The blitter's description of a format; kind none for formats that cannot
// be blitted (compressed ones, Alpha16).
BlitterPixelLayout BlitterLayoutOf(TextureFormat format);

// Fills every level after the first of each of depth images laid out as one
// chain (level 0 is width x height x depth, bytesPerPixel each; every next
// level follows directly) by a filtered blit of the level before it.
void BoxFilterMipChain(uint8_t* data, int width, int height, int depth, int bytesPerPixel, TextureFormat format);

// Copies the block rows of a compressed level into a larger level's layout
// (ceil(side / 4) blocks per row and column; formats 13 to 20 by their
// block table). clearRest zeroes what the source does not cover.
void CopyCompressedBlocks(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                          uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest);
// The bytes CopyCompressedBlocks takes for a level of that size; more than the
// level's ImageByteSize for formats it does not lay out (PVRTC).
size_t CompressedBlockLayoutBytes(TextureFormat format, int width, int height);
// Widens DXT1 blocks into DXT3-sized blocks: 8 bytes of 0xFF (opaque alpha)
// before each block's 8 colour bytes.
void ExpandDXT1Blocks(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                      int destinationWidth);
