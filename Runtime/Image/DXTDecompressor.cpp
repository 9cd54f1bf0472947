/*
 * Decodes 4 x 4 blocks to RGBA bytes. DecodeDXTBlocks finds the blocks that touch a rectangle and
 * hands them one at a time to DecodeDXTBlock, which writes the colours and then, for the 16-byte
 * formats, overwrites the alpha bytes. That order matters because DecodeColours fills in alpha as
 * well. The functions share no state; callers supply the output buffers.
 */
#include "Runtime/Image/DXTDecompressor.h"

#include <cstring>

namespace
{
uint16_t ReadShort(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// The top bits are repeated in the empty low bits so that the range ends are exact: 31 becomes
// 255, 0 stays 0 and 16 becomes 132.
void Expand565(uint16_t packed, int rgb[3])
{
    const int r = (packed >> 11) & 0x1F;
    const int g = (packed >> 5) & 0x3F;
    const int b = packed & 0x1F;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// c0 + (c1 - c0) * weight / 256, rounded down.
int Lerp256(int c0, int c1, int weight)
{
    // Integer division truncates toward zero, so a negative product needs its own rounding. From
    // 255 to 0 at weight 85 the product is -21675, the step is -85 and the result 170; truncation
    // would give 171.
    const int scaled = (c1 - c0) * weight;
    return c0 + (scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256));
}

// The colour half of a block; fourColours forces the four-colour mode (DXT3,
// DXT5). The thirds are weights of 85 and 170 out of 256 and the midpoint
// rounds up: the arithmetic of the GL driver these reads are checked against
// (TextureUploadGLES20Tests, DXTTexelReadsMatchTheDriversDecode).
void DecodeColours(const uint8_t* block, bool fourColours, uint8_t rgba[64])
{
    const uint16_t packed0 = ReadShort(block);
    const uint16_t packed1 = ReadShort(block + 2);
    int c[4][4];
    Expand565(packed0, c[0]);
    Expand565(packed1, c[1]);
    c[0][3] = c[1][3] = c[2][3] = c[3][3] = 255;
    // Equal colours take the three-colour mode unless fourColours is set.
    if (fourColours || packed0 > packed1)
    {
        for (int k = 0; k < 3; ++k)
        {
            c[2][k] = Lerp256(c[0][k], c[1][k], 85);
            c[3][k] = Lerp256(c[0][k], c[1][k], 170);
        }
    }
    else
    {
        for (int k = 0; k < 3; ++k)
        {
            c[2][k] = (c[0][k] + c[1][k] + 1) / 2;
            c[3][k] = 0;
        }
        c[3][3] = 0;
    }
    const uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                             uint32_t(block[7]) << 24;
    for (int texel = 0; texel < 16; ++texel)
    {
        // Texel 0 has the lowest two bits, so texel 5 reads bits 10 and 11.
        const int* colour = c[(indices >> (2 * texel)) & 3];
        for (int k = 0; k < 4; ++k)
            rgba[texel * 4 + k] = uint8_t(colour[k]);
    }
}

void DecodeExplicitAlpha(const uint8_t* block, uint8_t rgba[64])
{
    for (int texel = 0; texel < 16; ++texel)
    {
        // Even texels take the low nibble. Repeating the nibble widens it to the full range, so
        // 0xA becomes 0xAA.
        const int nibble = (block[texel / 2] >> (4 * (texel & 1))) & 0xF;
        rgba[texel * 4 + 3] = uint8_t(nibble | nibble << 4);
    }
}

// Codes 2 to 7 lie between the two alphas at weights of (code - 1) * 255 / 7
// (or / 5 with the alphas in rising order) out of 256.
void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t rgba[64])
{
    const int alpha0 = block[0];
    const int alpha1 = block[1];
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int texel = 0; texel < 16; ++texel)
    {
        // Texel 15 reads the top bits, 45 to 47. With alphas 255 and 0, code 2 has weight 36 and
        // gives 219. Equal alphas use the second set of weights, where codes 6 and 7 mean 0 and
        // 255.
        const int code = int((bits >> (3 * texel)) & 7);
        int alpha;
        if (code == 0)
            alpha = alpha0;
        else if (code == 1)
            alpha = alpha1;
        else if (alpha0 > alpha1)
            alpha = Lerp256(alpha0, alpha1, (code - 1) * 255 / 7);
        else if (code < 6)
            alpha = Lerp256(alpha0, alpha1, (code - 1) * 255 / 5);
        else
            alpha = code == 6 ? 0 : 255;
        rgba[texel * 4 + 3] = uint8_t(alpha);
    }
}
} // namespace

int DXTBlockBytes(TextureFormat format)
{
    if (format == kTexFormatDXT1)
        return 8;
    if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return 16;
    return 0;
}

int DXTBlocksPerRow(int width)
{
    return (width + 3) / 4;
}

void DecodeDXTBlock(TextureFormat format, const uint8_t* block, uint8_t rgba[64])
{
    if (format == kTexFormatDXT1)
    {
        DecodeColours(block, false, rgba);
        return;
    }
    // The alpha half comes first in a 16-byte block. A format other than DXT1 and DXT3 reaches the
    // interpolated decoder, so callers must pass one of the three.
    DecodeColours(block + 8, true, rgba);
    if (format == kTexFormatDXT3)
        DecodeExplicitAlpha(block, rgba);
    else
        DecodeInterpolatedAlpha(block, rgba);
}

void DecodeDXTBlocks(TextureFormat format, const uint8_t* level, int levelWidth, int x, int y, int width, int height,
                     uint8_t* scratch)
{
    const int blockBytes = DXTBlockBytes(format);
    const int blocksPerRow = DXTBlocksPerRow(levelWidth);
    const int firstColumn = x / 4;
    const int firstRow = y / 4;
    // Rounds the far edge up to whole blocks. For x = 3 and width = 2 this gives 2 columns, so
    // scratch is 8 texels wide and texel 3 lands in its column 3. scratch needs columns x rows x
    // 64 bytes.
    const int columns = (x + width + 3) / 4 - firstColumn;
    const int rows = (y + height + 3) / 4 - firstRow;
    const size_t scratchRow = size_t(columns) * 4 * 4;
    uint8_t texels[64];
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const uint8_t* block =
                level + (size_t(firstRow + row) * size_t(blocksPerRow) + size_t(firstColumn + column)) * blockBytes;
            DecodeDXTBlock(format, block, texels);
            for (int line = 0; line < 4; ++line)
                std::memcpy(scratch + (size_t(row) * 4 + size_t(line)) * scratchRow + size_t(column) * 16,
                            texels + line * 16, 16);
        }
}
