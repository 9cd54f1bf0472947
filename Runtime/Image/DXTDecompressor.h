#pragma once
// Our decoder of S3TC blocks (DXT1, DXT3, DXT5) into 32-bit pixels, for
// texel, rectangle and bilinear reads of DXT images. Colours widen from
// 5-6-5 by bit replication and interpolate on the widened bytes, giving the
// colours Mesa's driver draws for the same blocks. Any thread.

#include "Runtime/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>

// 8 for DXT1, 16 for DXT3 and DXT5, 0 for other formats.
int DXTBlockBytes(TextureFormat format);
// Blocks per row of a DXT level: ceil(width / 4), as the blocks are stored.
int DXTBlocksPerRow(int width);

// One 4 x 4 block into 16 RGBA32 texels, the block's rows in stored order.
// A DXT1 block with colour 0 not above colour 1 gives its fourth colour as
// transparent black.
void DecodeDXTBlock(TextureFormat format, const uint8_t* block, uint8_t rgba[64]);

// The blocks covering texel columns [x, x + width) and rows [y, y + height)
// of a level of levelWidth texels into RGBA32 scratch (4-texel aligned:
// blockColumns * 4 texels wide). The rectangle must lie in the level.
void DecodeDXTBlocks(TextureFormat format, const uint8_t* level, int levelWidth, int x, int y, int width, int height,
                     uint8_t* scratch);
