/*
 * Rebuilds each pixel from the four blocks around it: two colours, A and B, are interpolated
 * between those blocks and then mixed by the pixel's modulation weight. DecompressNativeFormat
 * checks the arguments, and Decode walks the pixels row by row. Decode keeps one Neighbourhood of
 * unpacked blocks and refreshes it when the walk reaches other blocks; ComputeRowColours reduces
 * it to linear equations for the current row. Block positions wrap around at the edges, and
 * BlockOrder turns them into storage positions.
 */
#include "Runtime/Image/PVRTCDecompressor.h"

#include <cstddef>
#include <cstring>

namespace
{
// Share of colour B in eighths, indexed by the 2-bit modulation value: 0 is pure A, 8 is pure B.
const int kStandardWeights[4] = {0, 3, 5, 8};
// Values 1 and 2 both mix half and half; ModulationWeight tells them apart by making 2
// transparent.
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
    BlockColours colours[4];
    // 8 x 8 (4-bit) or 16 x 8 (2-bit) modulation grid, [row][column].
    int values[8][16];
    // Kept per texel because the four blocks can differ. Mode 0 is the standard weights; 1 means
    // punch-through in 4-bit data, and 1 to 3 select the neighbours to average in 2-bit data.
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

// Assembled bytewise, so the result is little-endian on any host and p needs no alignment.
uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Block (bx, by) is stored at TwiddleX (bx) + TwiddleY (by): the low bits of
// the two coordinates interleaved (by in the even bits), the rest of the
// longer side's coordinate above them.
class BlockOrder
{
public:
    BlockOrder(unsigned blocksPerRow, unsigned blocksPerColumn)
        : m_MinLog(Log2(blocksPerRow < blocksPerColumn ? blocksPerRow : blocksPerColumn)),
          m_WiderThanTall(blocksPerRow > blocksPerColumn)
    {
    }

    // The X and Y parts never share a bit, so adding them equals combining them. With 8 x 2
    // blocks, bx = 5 gives 2 from its low bit and 8 from the rest, by = 1 gives 1, and the block
    // index is 11.
    unsigned TwiddleX(unsigned bx) const { return Spread(bx, 1) | (m_WiderThanTall ? High(bx) : 0); }
    unsigned TwiddleY(unsigned by) const { return Spread(by, 0) | (m_WiderThanTall ? 0 : High(by)); }

private:
    unsigned Spread(unsigned value, int firstBit) const
    {
        unsigned spread = 0;
        for (int k = 0; k < m_MinLog; ++k)
            spread |= ((value >> k) & 1u) << (2 * k + firstBit);
        return spread;
    }
    unsigned High(unsigned value) const { return (value >> m_MinLog) << (2 * m_MinLog); }

    int m_MinLog;
    bool m_WiderThanTall;
};

void UnpackColour(uint32_t v, bool isColourA, int out[4])
{
    // Bit 15 marks an opaque colour with 5-bit channels; without it the channels are narrower and
    // 3 bits of alpha are stored.
    if (v & 0x8000u)
    {
        out[kChannelR] = int((v >> 10) & 0x1F);
        out[kChannelG] = int((v >> 5) & 0x1F);
        int blue = int(v & 0x1F);
        // Colour A arrives with bit 0 cleared, so its blue has 4 real bits. The top bit refills
        // the lowest: 0x1E becomes 0x1F.
        if (isColourA)
            blue |= blue >> 4;
        out[kChannelB] = blue;
        out[kChannelA] = 15;
        return;
    }
    // Four stored bits are widened to five by repeating the top bit, so 0xF reaches the full 0x1F.
    int red = int((v >> 7) & 0x1E);
    out[kChannelR] = red | red >> 4;
    int green = int((v >> 3) & 0x1E);
    out[kChannelG] = green | green >> 4;
    int blue = int(v & 0xF) << 1;
    // Blue of colour A has just 3 real bits here and needs two refilled: 0xE is shifted to 0x1C
    // and becomes 0x1F.
    blue |= isColourA ? blue >> 3 : blue >> 4;
    out[kChannelB] = blue;
    // The lowest alpha bit stays 0, so this form reaches at most 14, against 15 for opaque
    // colours.
    out[kChannelA] = int((v >> 11) & 0xE);
}

void UnpackBlockColours(uint32_t colourWord, BlockColours* colours)
{
    // Bit 0 of the word is the modulation mode flag, not colour, and is masked off.
    UnpackColour(colourWord & 0xFFFEu, true, colours->a);
    UnpackColour(colourWord >> 16, false, colours->b);
}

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
                // One bit per texel: stored as 0 or 3 so that the weight table yields pure A or
                // pure B.
                state->values[originY + y][originX + x] = (modulation & 1u) ? 3 : 0;
                state->modes[originY + y][originX + x] = 0;
                modulation >>= 1;
            }
        return;
    }
    int mode = 1;
    if (modulation & 1u)
    {
        // Bit 0 says that one direction is averaged, and bit 20 says which: set for up and down,
        // clear for left and right. Bit 20 is also the low half of a texel's value, so it is then
        // replaced by a copy of bit 21.
        mode = (modulation & (1u << 20)) ? 3 : 2;
        modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
    }
    // The first texel lost its low bit to the flag as well; copying its high bit leaves it 0 or 3.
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
    // Block origins in the grid are even, so this parity matches the checkerboard used when
    // unpacking. Texels with a stored value use it directly, and the four neighbours of any other
    // texel all lie on the stored squares or in mode 0 blocks.
    if (((u ^ v) & 1) == 0)
        return kStandardWeights[stored];
    // Decode passes v from 2 to 5 and, for 2-bit data, u from 4 to 11, so these neighbours stay
    // inside the 16 x 8 grid.
    const int up = kStandardWeights[state.values[v - 1][u]];
    const int down = kStandardWeights[state.values[v + 1][u]];
    const int left = kStandardWeights[state.values[v][u - 1]];
    const int right = kStandardWeights[state.values[v][u + 1]];
    if (mode == 1)
        return (up + down + left + right + 2) / 4;
    if (mode == 2)
        return (left + right + 1) / 2;
    return (up + down + 1) / 2;
}

void UnpackBlock(const uint8_t* source, unsigned index, int slot, bool twoBit, Neighbourhood* state)
{
    const uint8_t* block = source + size_t(index) * 8;
    const uint32_t modulation = ReadWord(block);
    const uint32_t colourWord = ReadWord(block + 4);
    UnpackBlockColours(colourWord, &state->colours[slot]);
    // Bit 0 of the slot is the column and bit 1 the row, giving the order P, Q above R, S.
    const int originX = (slot & 1) * (twoBit ? 8 : 4);
    const int originY = (slot >> 1) * 4;
    if (twoBit)
        UnpackModulation2(modulation, colourWord, originX, originY, state);
    else
        UnpackModulation4(modulation, colourWord, originX, originY, state);
    state->blocks[slot] = index;
}

// Moving one block right: the right column of blocks becomes the left one.
void ShiftNeighbourhoodLeft(int blockWidth, Neighbourhood* state)
{
    // The copied halves do not overlap. Slots 1 and 3 keep their old contents and indices, so
    // Decode sees them as outdated and unpacks just those two.
    for (int row = 0; row < 8; ++row)
    {
        std::memcpy(&state->values[row][0], &state->values[row][blockWidth], sizeof(int) * size_t(blockWidth));
        std::memcpy(&state->modes[row][0], &state->modes[row][blockWidth], sizeof(int) * size_t(blockWidth));
    }
    state->colours[0] = state->colours[1];
    state->colours[2] = state->colours[3];
    state->blocks[0] = state->blocks[1];
    state->blocks[2] = state->blocks[3];
}

// Colours A and B (red, green, blue, alpha each) along one row of the
// neighbourhood: value = base + du * slope, before the shifts to 8 bits.
struct RowColours
{
    int base[8];
    int slope[8];
};

void ComputeRowColours(const Neighbourhood& state, int scale, int dv, RowColours* row)
{
    const BlockColours* k = state.colours;
    for (int c = 0; c < 4; ++c)
    {
        const int p[2] = {k[0].a[c], k[0].b[c]};
        const int q[2] = {k[1].a[c], k[1].b[c]};
        const int r[2] = {k[2].a[c], k[2].b[c]};
        const int s[2] = {k[3].a[c], k[3].b[c]};
        for (int colour = 0; colour < 2; ++colour)
        {
            // top = P * scale + du * (Q - P); bottom = R * scale + du * (S - R);
            // value = top * 4 + dv * (bottom - top), linear in du.
            const int qp = q[colour] - p[colour];
            const int sr = s[colour] - r[colour];
            // Everything is scaled by 4 * scale to stay in integers: 16 for 4-bit and 32 for 2-bit
            // data. Equal corners of 31 give a base of 496 in 4-bit data, with slope 0.
            row->base[colour * 4 + c] = p[colour] * scale * 4 + dv * (r[colour] - p[colour]) * scale;
            row->slope[colour * 4 + c] = qp * 4 + dv * (sr - qp);
        }
    }
}

void Decode(const uint8_t* source, int width, int height, bool twoBit, uint8_t* destination)
{
    const int blockWidth = twoBit ? 8 : 4;
    // At least two blocks per side are addressed, so even a 4 x 4 level in 4-bit data reads four
    // blocks, 32 bytes.
    const unsigned blocksPerRow = unsigned(width / blockWidth > 2 ? width / blockWidth : 2);
    const unsigned blocksPerColumn = unsigned(height / 4 > 2 ? height / 4 : 2);
    const BlockOrder order(blocksPerRow, blocksPerColumn);
    const int scale = twoBit ? 8 : 4;
    const int colourShift = twoBit ? 2 : 1;
    const int alphaShift = twoBit ? 1 : 0;

    Neighbourhood state;
    RowColours row;
    for (unsigned& block : state.blocks)
        block = ~0u;
    for (int y = 0; y < height; ++y)
    {
        // Interpolation runs between block centres, hence the offset of half a block. With height
        // 8, row 0 gives -2 & 7 = 6, so block row 1 lies before it and by1 wraps to 0.
        const unsigned by0 = unsigned((y - 2) & (height - 1)) / 4u;
        const unsigned by1 = (by0 + 1) & (blocksPerColumn - 1);
        const unsigned rowOf[2] = {order.TwiddleY(by0), order.TwiddleY(by1)};
        // Row inside the neighbourhood: y & 3 of 0, 1, 2, 3 gives v of 4, 5, 2, 3, so dv runs from
        // 0 to 3.
        const int v = (y & 3) | ((~y & 2) << 1);
        const int dv = v - 2;
        // Reset for each row: even where the blocks stay the same, dv has changed and the row
        // colours must be computed again.
        unsigned lastBx0 = ~0u;
        uint8_t* out = destination + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4)
        {
            // The neighbourhood changes every few pixels; only then are its
            // blocks found and unpacked, and its colours along this row set up.
            const unsigned bx0 = unsigned((x - blockWidth / 2) & (width - 1)) / unsigned(blockWidth);
            if (bx0 != lastBx0)
            {
                lastBx0 = bx0;
                const unsigned left = order.TwiddleX(bx0);
                const unsigned right = order.TwiddleX((bx0 + 1) & (blocksPerRow - 1));
                const unsigned wanted[4] = {left + rowOf[0], right + rowOf[0], left + rowOf[1], right + rowOf[1]};
                // Shifting pays only if both left blocks wanted now are the right ones held; the
                // last test skips it when the left one is already in place.
                if (wanted[0] == state.blocks[1] && wanted[2] == state.blocks[3] && wanted[0] != state.blocks[0])
                    ShiftNeighbourhoodLeft(blockWidth, &state);
                for (int slot = 0; slot < 4; ++slot)
                    if (state.blocks[slot] != wanted[slot])
                        UnpackBlock(source, wanted[slot], slot, twoBit, &state);
                ComputeRowColours(state, scale, dv, &row);
            }

            const int u = twoBit ? ((x & 7) | ((~x & 4) << 1)) : ((x & 3) | ((~x & 2) << 1));
            const int du = u - (twoBit ? 4 : 2);
            bool transparent = false;
            const int weight = ModulationWeight(state, u, v, twoBit, &transparent);
            for (int c = 0; c < 4; ++c)
            {
                // These are weighted means of non-negative corners, so the right shifts below
                // never meet a negative value. A full 5-bit channel in 4-bit data runs 496, 248,
                // then 248 + 7 = 255; full alpha runs 240, then 240 + 15 = 255.
                int a = row.base[c] + du * row.slope[c];
                int b = row.base[4 + c] + du * row.slope[4 + c];
                if (c < 3)
                {
                    // 5.3 fixed point to 8 bits.
                    a >>= colourShift;
                    b >>= colourShift;
                    a += a >> 5;
                    b += b >> 5;
                }
                else
                {
                    // 4.4 fixed point to 8 bits.
                    a >>= alphaShift;
                    b >>= alphaShift;
                    a += a >> 4;
                    b += b >> 4;
                }
                // Weight 0 returns a and weight 8 returns b exactly; values between are rounded
                // down.
                out[c] = uint8_t((a * 8 + weight * (b - a)) >> 3);
            }
            // Done after the mix, so a punch-through texel keeps its blended colour and loses only
            // its alpha.
            if (transparent)
                out[kChannelA] = 0;
        }
    }
}
} // namespace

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
    // The RGB and RGBA variants share this path: opacity comes from the block's own colour words,
    // not from the format.
    Decode(source, width, height, twoBit, destination);
    return true;
}
