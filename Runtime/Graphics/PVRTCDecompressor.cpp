/*
 * Decodes PVRTC textures of 2 or 4 bits per pixel into 4 bytes per pixel, in the order red, green,
 * blue, alpha. For each pixel, Decode finds the four blocks whose centres surround it,
 * interpolates their two colours to that spot, and blends the two results by the pixel's
 * modulation weight. The unpacked blocks stay in a Neighbourhood that is refilled only when the
 * four block indices change.
 */
#include "Runtime/Graphics/PVRTCDecompressor.h"

#include <cstddef>
#include <cstring>

namespace
{
// Share of the second colour in eighths, by the stored two bits: 0 gives the first colour, 8 the
// second.
const int kStandardWeights[4] = {0, 3, 5, 8};
const int kPunchThroughWeights[4] = {0, 4, 4, 8};

enum
{
    kChannelR = 0,
    kChannelG,
    kChannelB,
    kChannelA,
};

// The two colours of one block, 5 bits per colour channel and 4 of alpha.
struct BlockColours
{
    int a[4];
    int b[4];
};

// The decoder's state for one 2 x 2 neighbourhood of blocks.
struct Neighbourhood
{
    unsigned blocks[4]; // P, Q, R, S as block indices; ~0 before the first
    // P and R as read; Q and S as their difference to P and R.
    BlockColours colours[4];
    // 8 x 8 (4-bit) or 16 x 8 (2-bit) modulation grid, [row][column].
    int values[8][16];
    // 0 means that the stored value is used directly. In 4-bit data 1 selects the punch-through
    // weights. In 2-bit data every other texel is averaged: 1 from all four neighbours, 2 from
    // left and right, 3 from above and below.
    int modes[8][16];
};

bool IsPowerOfTwo(int side)
{
    return side > 0 && (side & (side - 1)) == 0;
}

int Log2(unsigned value)
{
    int log = 0;
    while (value > 1)
    {
        value >>= 1;
        ++log;
    }
    return log;
}

uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Maps block coordinates to the order of blocks in memory. The low bits of both coordinates are
// interleaved, y in the even places and x in the odd; what remains of the longer side goes above
// them. In 4 x 4 blocks, bx 2 and by 1 give 8 + 1 = 9. In 8 x 2 blocks, bx 5 and by 1 give 3 from
// the low bits plus 2 << 2, so 11.
class BlockOrder
{
public:
    BlockOrder(unsigned blocksPerRow, unsigned blocksPerColumn)
        : m_MinLog(Log2(blocksPerRow < blocksPerColumn ? blocksPerRow : blocksPerColumn)),
          m_WiderThanTall(blocksPerRow > blocksPerColumn)
    {
    }

    unsigned Index(unsigned bx, unsigned by) const
    {
        unsigned index = 0;
        for (int k = 0; k < m_MinLog; ++k)
        {
            index |= ((by >> k) & 1u) << (2 * k);
            index |= ((bx >> k) & 1u) << (2 * k + 1);
        }
        const unsigned rest = m_WiderThanTall ? bx : by;
        return index | (rest >> m_MinLog) << (2 * m_MinLog);
    }

private:
    int m_MinLog;
    bool m_WiderThanTall;
};

void UnpackColour(uint32_t v, bool isColourA, int out[4])
{
    // The top bit marks an opaque colour with 5 bits per channel. Otherwise there are 3 bits of
    // alpha and 4 per colour channel. Colour A has one bit less of blue in both layouts, as its
    // lowest bit is the mode flag.
    if (v & 0x8000u)
    {
        out[kChannelR] = int((v >> 10) & 0x1F);
        out[kChannelG] = int((v >> 5) & 0x1F);
        int blue = int(v & 0x1F);
        if (isColourA)
            blue |= blue >> 4;
        out[kChannelB] = blue;
        out[kChannelA] = 15;
        return;
    }
    int red = int((v >> 7) & 0x1E);
    out[kChannelR] = red | red >> 4;
    int green = int((v >> 3) & 0x1E);
    out[kChannelG] = green | green >> 4;
    int blue = int(v & 0xF) << 1;
    // Missing low bits are filled from the top ones so that full intensity reaches 31: for colour
    // A, 0xE becomes 28 and then 28 | 3.
    blue |= isColourA ? blue >> 3 : blue >> 4;
    out[kChannelB] = blue;
    // Three bits doubled, so alpha here is even and at most 14; 15 is left to opaque colours.
    out[kChannelA] = int((v >> 11) & 0xE);
}

void UnpackBlockColours(uint32_t colourWord, BlockColours* colours)
{
    UnpackColour(colourWord & 0xFFFEu, true, colours->a);
    UnpackColour(colourWord >> 16, false, colours->b);
}

// Two bits per texel, lowest bits first, row by row. The mode flag applies to the whole block.
void UnpackModulation4(uint32_t modulation, uint32_t colourWord, int originX, int originY, Neighbourhood* state)
{
    const int mode = int(colourWord & 1u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            state->values[originY + y][originX + x] = int(modulation & 3u);
            state->modes[originY + y][originX + x] = mode;
            modulation >>= 2;
        }
}

void UnpackModulation2(uint32_t modulation, uint32_t colourWord, int originX, int originY, Neighbourhood* state)
{
    if ((colourWord & 1u) == 0)
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // One bit per texel chooses between the ends of the weight table: 3 gives weight
                // 8, 0 gives weight 0.
                state->values[originY + y][originX + x] = (modulation & 1u) ? 3 : 0;
                state->modes[originY + y][originX + x] = 0;
                modulation >>= 1;
            }
        return;
    }
    // Only 16 of the 32 texels are stored, two bits each, in a checkerboard. Bit 0 asks for
    // averaging in one direction, and bit 20 then says which.
    int mode = 1;
    if (modulation & 1u)
    {
        mode = (modulation & (1u << 20)) ? 3 : 2;
        // Bit 20 is also the low bit of the texel in column 4 of row 2. Having served as a flag,
        // it takes a copy of the bit above it, so that texel can be only 0 or 3.
        modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
    }
    // Bit 0 is always a flag in this layout, so the first texel is treated the same way.
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            state->modes[originY + y][originX + x] = mode;
            if (((x ^ y) & 1) == 0)
            {
                state->values[originY + y][originX + x] = int(modulation & 3u);
                modulation >>= 2;
            }
            else
            {
                // Never read: such texels take their neighbours' values.
                state->values[originY + y][originX + x] = 0;
            }
        }
}

int ModulationWeight(const Neighbourhood& state, int u, int v, bool twoBit, bool* transparent)
{
    const int mode = state.modes[v][u];
    const int stored = state.values[v][u];
    if (mode == 0)
        return kStandardWeights[stored];
    if (!twoBit)
    {
        if (stored == 2)
            *transparent = true;
        return kPunchThroughWeights[stored];
    }
    // Texels of even parity carry a value of their own; the odd ones are filled in from
    // neighbours, which are even or belong to a block with a value for each texel. Block origins
    // are even, so parity in the grid equals parity in the block.
    if (((u ^ v) & 1) == 0)
        return kStandardWeights[stored];
    // Decode passes u from 4 to 11 and v from 2 to 5 for 2-bit data, so these reads stay inside
    // the grid.
    const int up = kStandardWeights[state.values[v - 1][u]];
    const int down = kStandardWeights[state.values[v + 1][u]];
    const int left = kStandardWeights[state.values[v][u - 1]];
    const int right = kStandardWeights[state.values[v][u + 1]];
    // Rounded to nearest: weights 8, 8, 3 and 0 give (19 + 2) / 4 = 5.
    if (mode == 1)
        return (up + down + left + right + 2) / 4;
    if (mode == 2)
        return (left + right + 1) / 2;
    return (up + down + 1) / 2;
}

void Decode(const uint8_t* source, int width, int height, bool twoBit, uint8_t* destination)
{
    const int blockWidth = twoBit ? 8 : 4;
    // At least two blocks are read in each direction, so even a 4 x 4 image needs 32 bytes of
    // source.
    const unsigned blocksPerRow = unsigned(width / blockWidth > 2 ? width / blockWidth : 2);
    const unsigned blocksPerColumn = unsigned(height / 4 > 2 ? height / 4 : 2);
    const BlockOrder order(blocksPerRow, blocksPerColumn);
    const int scale = twoBit ? 8 : 4;

    Neighbourhood state;
    for (unsigned& block : state.blocks)
        block = ~0u;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The upper left block of the four is the one whose centre lies at or before the
            // pixel. The mask wraps around the edge: in a 4-bit image 16 wide, x = 0 gives 14 and
            // so block 3, the last of the row.
            const unsigned bx0 = unsigned((x - blockWidth / 2) & (width - 1)) / unsigned(blockWidth);
            const unsigned by0 = unsigned((y - 2) & (height - 1)) / 4u;
            const unsigned bx1 = (bx0 + 1) & (blocksPerRow - 1);
            const unsigned by1 = (by0 + 1) & (blocksPerColumn - 1);
            const unsigned blocks[4] = {order.Index(bx0, by0), order.Index(bx1, by0), order.Index(bx0, by1),
                                        order.Index(bx1, by1)};
            if (std::memcmp(blocks, state.blocks, sizeof(blocks)) != 0)
            {
                std::memcpy(state.blocks, blocks, sizeof(blocks));
                for (int i = 0; i < 4; ++i)
                {
                    const uint8_t* block = source + size_t(blocks[i]) * 8;
                    const uint32_t modulation = ReadWord(block);
                    const uint32_t colourWord = ReadWord(block + 4);
                    UnpackBlockColours(colourWord, &state.colours[i]);
                    const int originX = (i & 1) * blockWidth;
                    const int originY = (i >> 1) * 4;
                    if (twoBit)
                        UnpackModulation2(modulation, colourWord, originX, originY, &state);
                    else
                        UnpackModulation4(modulation, colourWord, originX, originY, &state);
                }
                // Must follow the unpacking of all four blocks, and runs once per refill, since it
                // overwrites Q and S with differences.
                for (int c = 0; c < 4; ++c)
                {
                    state.colours[1].a[c] -= state.colours[0].a[c];
                    state.colours[1].b[c] -= state.colours[0].b[c];
                    state.colours[3].a[c] -= state.colours[2].a[c];
                    state.colours[3].b[c] -= state.colours[2].b[c];
                }
            }

            // Position of the pixel within the grid, which begins at block P. In 4-bit data x = 5
            // gives u = 5 and du = 3, three texels right of P's centre at 2.
            const int u = twoBit ? ((x & 7) | ((~x & 4) << 1)) : ((x & 3) | ((~x & 2) << 1));
            const int v = (y & 3) | ((~y & 2) << 1);
            const int du = u - (twoBit ? 4 : 2);
            const int dv = v - 2;

            int colourA[4];
            int colourB[4];
            for (int c = 0; c < 4; ++c)
            {
                const BlockColours* k = state.colours;
                // Interpolates across and then down without dividing, so the sums are 16 times the
                // colour for 4-bit data and 32 times for 2-bit.
                const int topA = k[0].a[c] * scale + du * k[1].a[c];
                const int bottomA = k[2].a[c] * scale + du * k[3].a[c];
                const int topB = k[0].b[c] * scale + du * k[1].b[c];
                const int bottomB = k[2].b[c] * scale + du * k[3].b[c];
                colourA[c] = topA * 4 + dv * (bottomA - topA);
                colourB[c] = topB * 4 + dv * (bottomB - topB);
            }
            int* const colours[2] = {colourA, colourB};
            for (int* colour : colours)
            {
                for (int c = 0; c < 3; ++c)
                {
                    // Brings the sums to 8 bits: for 4-bit data 31 * 16 = 496 becomes 248, and
                    // adding 248 >> 5 = 7 makes 255. Alpha starts from 15, so 240 + 15 reaches 255
                    // too.
                    colour[c] >>= twoBit ? 2 : 1;
                    colour[c] += colour[c] >> 5;
                }
                if (twoBit)
                    colour[kChannelA] >>= 1;
                colour[kChannelA] += colour[kChannelA] >> 4;
            }

            bool transparent = false;
            const int weight = ModulationWeight(state, u, v, twoBit, &transparent);
            uint8_t* out = destination + (size_t(x) + size_t(y) * size_t(width)) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((colourA[c] * 8 + weight * (colourB[c] - colourA[c])) >> 3);
            // Clears only alpha; the colour stays the even mix of both.
            if (transparent)
                out[kChannelA] = 0;
        }
    }
}
} // namespace

// The RGB and RGBA formats are decoded alike, with alpha taken from the blocks. No sizes are
// passed for the buffers: the source must hold 8 bytes per block and the destination width *
// height * 4 bytes.
bool DecompressNativeFormat(TextureFormat format, int width, int height, const uint8_t* source, int, int,
                            uint8_t* destination)
{
    const bool twoBit = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
    const bool fourBit = format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4;
    if (!twoBit && !fourBit)
        return false;
    // The block masks need power-of-two sides.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || source == nullptr || destination == nullptr)
        return false;
    Decode(source, width, height, twoBit, destination);
    return true;
}
