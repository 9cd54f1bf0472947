/*
 * Copies or rescales pixels between integer layouts of 8 to 32 bits. BlitSurface turns both
 * layouts into codecs of shifts and widths, then picks a plain copy, a nearest or a linear
 * rescale. The general route decodes a source row to 8-bit red, green, blue and alpha, works on
 * that row and encodes it into the destination. Copies between equal layouts move raw bytes, and
 * those between whole-byte layouts can go pixel by pixel through a byte plan. The helpers rely on
 * BlitSurface and MakeCodec having refused bad input first.
 */
#include "Platform/blitter/PixelBlitter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
const int kChannels = 4; // red, green, blue, alpha: the order of the working rows

struct ChannelCodec
{
    uint32_t mask;
    int shift;
    int bits;
    // Byte of the pixel holding the channel when it is exactly one whole
    // byte, else -1 (the fast path needs all four to be whole bytes or absent).
    int wholeByte;
};

struct LayoutCodec
{
    int bytesPerPixel;
    ChannelCodec channels[kChannels];
    // Holds when each channel is absent or one aligned byte, and opens the byte routes in
    // DecodeRow, EncodeRow and CopyOverlap.
    bool byteChannels;
};

// The mask must not be 0, as no set bit would end the loop. 0xF800 gives 11.
int LowestBit(uint32_t mask)
{
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    return shift;
}

int BitCount(uint32_t mask)
{
    int count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// Checks a layout and fills the codec from it. On false the codec may be half filled and must not
// be used.
bool MakeCodec(const BlitterPixelLayout& layout, LayoutCodec* codec)
{
    const int bits = layout.bitsPerPixel;
    if (layout.kind != kBlitterLayoutInteger || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. 16 bits give 0xFFFF; a
    // mask reaching past that is refused below, so wholeByte lies inside the pixel.
    const uint32_t usable = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    const uint32_t masks[kChannels] = {layout.redMask, layout.greenMask, layout.blueMask, layout.alphaMask};
    codec->bytesPerPixel = bits / 8;
    codec->byteChannels = true;
    for (int c = 0; c < kChannels; ++c)
    {
        ChannelCodec& channel = codec->channels[c];
        channel.mask = masks[c];
        channel.shift = 0;
        channel.bits = 0;
        channel.wholeByte = -1;
        // An unstored channel keeps bits 0 and wholeByte -1, leaves byteChannels alone and never
        // reaches LowestBit.
        if (masks[c] == 0)
            continue;
        if ((masks[c] & ~usable) != 0)
            return false;
        channel.shift = LowestBit(masks[c]);
        // 0x0F0F has shift 0 and 8 set bits, but it is not 0xFF, so the check below refuses it as
        // split.
        channel.bits = BitCount(masks[c]);
        // A channel is one run of bits.
        if ((masks[c] >> channel.shift) != (channel.bits == 32 ? 0xFFFFFFFFu : (1u << channel.bits) - 1u))
            return false;
        if (channel.bits == 8 && channel.shift % 8 == 0)
            channel.wholeByte = channel.shift / 8;
        else
            codec->byteChannels = false;
    }
    return true;
}

// Builds the integer with the first byte lowest, whatever the machine's byte order or the
// pointer's alignment: the bytes 0x34, 0x12 give 0x1234.
uint32_t LoadPixel(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

void StorePixel(uint8_t* p, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// A channel value of `bits` bits as 8 bits: bit replication below 8, the top
// 8 bits above.
uint8_t WidenChannel(uint32_t value, int bits)
{
    if (bits >= 8)
        return uint8_t(value >> (bits - 8));
    uint32_t result = 0;
    // Copies of the value are laid from the top down until 8 bits are full. The 5-bit 22 gives 22
    // << 3 = 176, then 22 >> 2 = 5, together 181.
    for (int shift = 8 - bits; shift > -bits; shift -= bits)
        result |= shift >= 0 ? value << shift : value >> -shift;
    return uint8_t(result);
}

uint32_t NarrowChannel(uint8_t value, int bits)
{
    if (bits <= 8)
        return uint32_t(value) >> (8 - bits);
    const uint64_t top = (uint64_t(1) << bits) - 1;
    // Adding 127 rounds the division, so 255 reaches the full channel value: at 10 bits 255 gives
    // 1023 and 128 gives 514. Wide channels need the 64-bit product.
    return uint32_t((uint64_t(value) * top + 127) / 255);
}

// Widening tables, one per channel, so that decoding is a shift, a mask and a lookup.
struct DecodeTables
{
    std::vector<uint8_t> table[kChannels];
};

// Fills a table for each channel of 1 to 8 bits, at most 256 entries. Wider and unstored channels
// get no table, so DecodeRow must test bits before it looks one up.
void MakeDecodeTables(const LayoutCodec& codec, DecodeTables* tables)
{
    for (int c = 0; c < kChannels; ++c)
    {
        const ChannelCodec& channel = codec.channels[c];
        if (channel.bits == 0 || channel.bits > 8)
            continue;
        tables->table[c].resize(size_t(1) << channel.bits);
        for (uint32_t v = 0; v < tables->table[c].size(); ++v)
            tables->table[c][v] = WidenChannel(v, channel.bits);
    }
}

void DecodeRow(const uint8_t* source, const LayoutCodec& codec, const DecodeTables& tables, int count, uint8_t* rgba)
{
    const int bytes = codec.bytesPerPixel;
    if (codec.byteChannels)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            const int at = codec.channels[c].wholeByte;
            if (at < 0)
                for (int i = 0; i < count; ++i)
                    rgba[i * kChannels + c] = 255;
            else
                for (int i = 0; i < count; ++i)
                    rgba[i * kChannels + c] = source[i * bytes + at];
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const uint32_t pixel = LoadPixel(source + i * bytes, bytes);
        for (int c = 0; c < kChannels; ++c)
        {
            const ChannelCodec& channel = codec.channels[c];
            // The mask keeps the value below 1 << bits, so it can index the table without a check.
            const uint32_t value = (pixel & channel.mask) >> channel.shift;
            if (channel.bits == 0)
                rgba[i * kChannels + c] = 255;
            else if (channel.bits <= 8)
                rgba[i * kChannels + c] = tables.table[c][value];
            else
                rgba[i * kChannels + c] = WidenChannel(value, channel.bits);
        }
    }
}

void EncodeRow(const uint8_t* rgba, const LayoutCodec& codec, int count, uint8_t* destination)
{
    const int bytes = codec.bytesPerPixel;
    if (codec.byteChannels)
    {
        // Bytes no channel covers are zero, as in the general path.
        std::memset(destination, 0, size_t(count) * size_t(bytes));
        for (int c = 0; c < kChannels; ++c)
        {
            const int at = codec.channels[c].wholeByte;
            if (at >= 0)
                for (int i = 0; i < count; ++i)
                    destination[i * bytes + at] = rgba[i * kChannels + c];
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        uint32_t pixel = 0;
        for (int c = 0; c < kChannels; ++c)
        {
            const ChannelCodec& channel = codec.channels[c];
            // NarrowChannel yields no more than channel.bits bits, so a shifted value cannot spill
            // into its neighbour.
            if (channel.bits != 0)
                pixel |= NarrowChannel(rgba[i * kChannels + c], channel.bits) << channel.shift;
        }
        StorePixel(destination + i * bytes, bytes, pixel);
    }
}

// The selectors are left out, since they describe only float layouts, which BlitSurface refuses
// earlier.
bool SameLayout(const BlitterPixelLayout& a, const BlitterPixelLayout& b)
{
    return a.kind == b.kind && a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask &&
           a.greenMask == b.greenMask && a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

// The offset is signed, so a negative pitch walks backwards in memory from pixels, which is the
// start of row 0.
const uint8_t* RowOf(const BlitterSurface& surface, int y)
{
    return static_cast<const uint8_t*>(surface.pixels) + ptrdiff_t(y) * surface.pitch;
}

uint8_t* MutableRowOf(const BlitterSurface& surface, int y)
{
    return static_cast<uint8_t*>(surface.pixels) + ptrdiff_t(y) * surface.pitch;
}

// Source texel of destination texel i: floor((i + 0.5) * source / destination).
int NearestSource(int i, int sourceSize, int destinationSize)
{
    // Doubling both sides avoids the half texel, and the result is 16.16. From 4 texels to 2, i =
    // 0 gives 1 * 4 / 4 = 1 and i = 1 gives 3 * 4 / 4 = 3.
    const uint64_t position = (uint64_t(2 * i + 1) * uint64_t(sourceSize) << 16) / (2 * uint64_t(destinationSize));
    return std::min(int(position >> 16), sourceSize - 1);
}

// Linear sample position of destination texel i in 16.16, clamped to the source.
struct LinearTap
{
    int first;
    int second;
    uint32_t weight; // of the second, 0 to 65535
};

LinearTap LinearSource(int i, int sourceSize, int destinationSize)
{
    int64_t position;
    // Shrinking 4 to 2 puts i = 0 at 1 * 4 / 4 - 0.5 = 0.5, so texels 0 and 1 count half each;
    // 32768 is that 0.5 in 16.16. Enlarging 2 to 4 puts i = 1 at 1/3, weight 21845. An enlarged
    // side has at least 2 texels, so its divisor is not 0.
    if (sourceSize > destinationSize)
        position = int64_t((uint64_t(2 * i + 1) * uint64_t(sourceSize) << 16) / (2 * uint64_t(destinationSize))) - 32768;
    else if (sourceSize < destinationSize)
        position = int64_t((uint64_t(i) * uint64_t(sourceSize - 1) << 16) / uint64_t(destinationSize - 1));
    else
        position = int64_t(i) << 16;
    position = std::clamp<int64_t>(position, 0, int64_t(sourceSize - 1) << 16);
    LinearTap tap;
    tap.first = int(position >> 16);
    tap.weight = uint32_t(position & 0xFFFF);
    // The last texel has no next one; second repeats first there, so the blend stays inside the
    // row.
    tap.second = std::min(tap.first + 1, sourceSize - 1);
    return tap;
}

// Between two layouts of whole-byte channels each destination byte is one
// source byte, 255 (a channel the source lacks) or 0 (a byte no channel
// covers), so rows convert without the working row.
struct BytePlan
{
    int source[4]; // source byte of each destination byte, -1 for the fill
    uint8_t fill[4];
};

// Alpha, red, green, blue in source bytes 0 to 3, going to red, green, blue, alpha, gives source
// {1, 2, 3, 0}. A byte that no destination channel claims keeps -1 and fill 0.
BytePlan MakeBytePlan(const LayoutCodec& from, const LayoutCodec& to)
{
    BytePlan plan;
    for (int k = 0; k < 4; ++k)
    {
        plan.source[k] = -1;
        plan.fill[k] = 0;
    }
    for (int c = 0; c < kChannels; ++c)
    {
        const int at = to.channels[c].wholeByte;
        if (at < 0)
            continue;
        plan.source[at] = from.channels[c].wholeByte;
        plan.fill[at] = 255;
    }
    return plan;
}

// Destination byte k is source byte (k + turn) % 4 for one turn.
bool IsRotation(const BytePlan& plan)
{
    // A filled byte fails the test, since a turn cannot supply it. {1, 2, 3, 0} passes; {2, 1, 0,
    // 3} does not.
    for (int k = 0; k < 4; ++k)
        if (plan.source[0] < 0 || plan.source[k] != (plan.source[0] + k) % 4)
            return false;
    return true;
}

// Turns every 32-bit word right by Turn bits, four words at a time through
// the compiler's vector type (SSE2 here, NEON on the phone): a 256 x 256
// ARGB32 to RGBA32 read took 44 us a word at a time, near a plain copy so.
template <uint32_t Turn>
void TurnWords(const uint8_t* source, int count, uint8_t* destination)
{
    typedef uint32_t Words __attribute__((vector_size(16)));
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Words in;
        // memcpy puts no alignment demand on the rows. Loading the whole group before storing it
        // also lets a row be turned in place.
        std::memcpy(&in, source + size_t(i) * 4, sizeof(in));
        // Turn must be 1 to 31: with 0 the left shift would be 32, which is undefined.
        // ConvertByteRow sends a zero turn to memmove instead.
        const Words out = (in >> Turn) | (in << (32 - Turn));
        std::memcpy(destination + size_t(i) * 4, &out, sizeof(out));
    }
    for (; i < count; ++i)
    {
        uint32_t in;
        std::memcpy(&in, source + size_t(i) * 4, 4);
        const uint32_t out = (in >> Turn) | (in << (32 - Turn));
        std::memcpy(destination + size_t(i) * 4, &out, 4);
    }
}

void ConvertByteRow(const uint8_t* source, int sourceBytes, const BytePlan& plan, int destinationBytes, int count,
                    uint8_t* destination)
{
    if (sourceBytes == 4 && destinationBytes == 4 && IsRotation(plan))
    {
        // Bytes that only move round the pixel (ARGB32 and RGBA32): one turn of the word.
        switch (plan.source[0])
        {
        case 0:
            std::memmove(destination, source, size_t(count) * 4);
            break;
        // In a little-endian word a right turn by 8 moves byte 1 to byte 0, so the plan {1, 2, 3,
        // 0} lands here.
        case 1:
            TurnWords<8>(source, count, destination);
            break;
        case 2:
            TurnWords<16>(source, count, destination);
            break;
        default:
            TurnWords<24>(source, count, destination);
            break;
        }
        return;
    }
    if (sourceBytes == 4 && destinationBytes == 4)
    {
        // Whole pixels as little-endian words: a shift and a mask per byte.
        uint32_t shift[4], keep[4], fill = 0;
        // For {2, 1, 0, 3} the shifts are 16, 8, 0 and 24. A filled byte gets a keep of 0, so its
        // shift does not matter and fill supplies the value.
        for (int k = 0; k < 4; ++k)
        {
            shift[k] = uint32_t(plan.source[k] < 0 ? 0 : plan.source[k] * 8);
            keep[k] = plan.source[k] < 0 ? 0u : 0xFFu;
            if (plan.source[k] < 0)
                fill |= uint32_t(plan.fill[k]) << (8 * k);
        }
        for (int i = 0; i < count; ++i)
        {
            uint32_t in;
            std::memcpy(&in, source + size_t(i) * 4, 4);
            const uint32_t out = ((in >> shift[0]) & keep[0]) | ((in >> shift[1]) & keep[1]) << 8 |
                                 ((in >> shift[2]) & keep[2]) << 16 | ((in >> shift[3]) & keep[3]) << 24 | fill;
            std::memcpy(destination + size_t(i) * 4, &out, 4);
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        // Read whole before writing: in place, the pixel is its own source.
        uint8_t in[4];
        std::memcpy(in, source + size_t(i) * size_t(sourceBytes), size_t(sourceBytes));
        uint8_t* out = destination + size_t(i) * size_t(destinationBytes);
        for (int k = 0; k < destinationBytes; ++k)
            out[k] = plan.source[k] < 0 ? plan.fill[k] : in[plan.source[k]];
    }
}

// The bytes a copy of width x height touches, whichever way the rows run.
struct ByteSpan
{
    const uint8_t* start;
    const uint8_t* end;
};

// The height must be at least 1. The end counts width pixels of the highest row, not its padding.
// std::less orders pointers even from different allocations, which a plain < does not promise.
ByteSpan SpanOf(const BlitterSurface& surface, int width, int height)
{
    const uint8_t* first = RowOf(surface, 0);
    const uint8_t* last = RowOf(surface, height - 1);
    const std::less<const uint8_t*> before;
    ByteSpan span;
    span.start = before(first, last) ? first : last;
    span.end = (before(first, last) ? last : first) + size_t(width) * size_t(surface.layout.bitsPerPixel / 8);
    return span;
}

// A pixel at a time needs the source unchanged by what it writes: apart, or
// each pixel converted in its own place.
bool CanConvertByPixel(const BlitterSurface& source, const BlitterSurface& destination, int width, int height)
{
    if (width <= 0 || height <= 0)
        return true;
    // Equal start, pitch and pixel size make each pixel its own source. With different pixel sizes
    // a write could hit pixels not yet read.
    if (source.pixels == destination.pixels && source.pitch == destination.pitch &&
        source.layout.bitsPerPixel == destination.layout.bitsPerPixel)
        return true;
    const ByteSpan read = SpanOf(source, width, height);
    const ByteSpan written = SpanOf(destination, width, height);
    const std::less<const uint8_t*> before;
    // The spans are half open, so surfaces that merely touch count as apart. Interleaved ones
    // count as overlapping and take the working row.
    return !(before(read.start, written.end) && before(written.start, read.end));
}

// Covers the smaller width and height from row 0, column 0; the rest of a larger destination stays
// as it was.
void CopyOverlap(const BlitterSurface& source, const LayoutCodec& from, const BlitterSurface& destination,
                 const LayoutCodec& to)
{
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    if (SameLayout(source.layout, destination.layout))
    {
        // Raw bytes move, so bits that no channel covers survive here, while the converting routes
        // write them as 0.
        const size_t rowBytes = size_t(width) * size_t(from.bytesPerPixel);
        for (int y = 0; y < height; ++y)
            std::memmove(MutableRowOf(destination, y), RowOf(source, y), rowBytes);
        return;
    }
    if (from.byteChannels && to.byteChannels && CanConvertByPixel(source, destination, width, height))
    {
        const BytePlan plan = MakeBytePlan(from, to);
        for (int y = 0; y < height; ++y)
            ConvertByteRow(RowOf(source, y), from.bytesPerPixel, plan, to.bytesPerPixel, width,
                           MutableRowOf(destination, y));
        return;
    }
    DecodeTables tables;
    MakeDecodeTables(from, &tables);
    // The whole source row is decoded into this scratch before any of it is written, so a row may
    // overlap its own destination.
    std::vector<uint8_t> rgba(size_t(width) * kChannels);
    for (int y = 0; y < height; ++y)
    {
        DecodeRow(RowOf(source, y), from, tables, width, rgba.data());
        EncodeRow(rgba.data(), to, width, MutableRowOf(destination, y));
    }
}

void ScaleNearest(const BlitterSurface& source, const LayoutCodec& from, const DecodeTables& tables,
                  const BlitterSurface& destination, const LayoutCodec& to)
{
    std::vector<int> columns(size_t(destination.width));
    for (int x = 0; x < destination.width; ++x)
        columns[size_t(x)] = NearestSource(x, source.width, destination.width);
    std::vector<uint8_t> sourceRow(size_t(source.width) * kChannels);
    std::vector<uint8_t> destinationRow(size_t(destination.width) * kChannels);
    int decodedRow = -1;
    for (int y = 0; y < destination.height; ++y)
    {
        const int sy = NearestSource(y, source.height, destination.height);
        // Source rows never go backwards, so one decoded row is enough: enlarging 2 rows to 4
        // reads rows 0, 0, 1, 1 and decodes twice.
        if (sy != decodedRow)
        {
            DecodeRow(RowOf(source, sy), from, tables, source.width, sourceRow.data());
            decodedRow = sy;
        }
        for (int x = 0; x < destination.width; ++x)
            std::memcpy(&destinationRow[size_t(x) * kChannels], &sourceRow[size_t(columns[size_t(x)]) * kChannels],
                        kChannels);
        EncodeRow(destinationRow.data(), to, destination.width, MutableRowOf(destination, y));
    }
}

void ScaleLinear(const BlitterSurface& source, const LayoutCodec& from, const DecodeTables& tables,
                 const BlitterSurface& destination, const LayoutCodec& to)
{
    std::vector<LinearTap> columns(size_t(destination.width));
    for (int x = 0; x < destination.width; ++x)
        columns[size_t(x)] = LinearSource(x, source.width, destination.width);
    const size_t sourceRowSize = size_t(source.width) * kChannels;
    // Two decoded source rows lie end to end; decoded tells which source row each half holds, -1
    // for none.
    std::vector<uint8_t> rows(sourceRowSize * 2);
    std::vector<uint8_t> destinationRow(size_t(destination.width) * kChannels);
    int decoded[2] = {-1, -1};
    for (int y = 0; y < destination.height; ++y)
    {
        const LinearTap tap = LinearSource(y, source.height, destination.height);
        const int wanted[2] = {tap.first, tap.second};
        uint8_t* row[2] = {&rows[0], &rows[sourceRowSize]};
        // Keep a row decoded for the previous destination row when it is still needed.
        if (decoded[1] == wanted[0] && decoded[0] != wanted[0])
        {
            // After the swap the old second row is the first, and the loop below decodes just the
            // other half. When both taps name the last source row, both halves come to hold it.
            std::swap_ranges(row[0], row[0] + sourceRowSize, row[1]);
            std::swap(decoded[0], decoded[1]);
        }
        for (int r = 0; r < 2; ++r)
        {
            if (decoded[r] != wanted[r])
            {
                DecodeRow(RowOf(source, wanted[r]), from, tables, source.width, row[r]);
                decoded[r] = wanted[r];
            }
        }
        const uint64_t fy = tap.weight;
        for (int x = 0; x < destination.width; ++x)
        {
            const LinearTap& column = columns[size_t(x)];
            const uint32_t fx = column.weight;
            const uint8_t* a0 = row[0] + size_t(column.first) * kChannels;
            const uint8_t* a1 = row[0] + size_t(column.second) * kChannels;
            const uint8_t* b0 = row[1] + size_t(column.first) * kChannels;
            const uint8_t* b1 = row[1] + size_t(column.second) * kChannels;
            for (int c = 0; c < kChannels; ++c)
            {
                // Blends along the row first, then between rows. With weights of one half, texels
                // 10, 20 over 30, 40 give 15 and 35, then 25.
                const uint64_t top = uint64_t(a0[c]) * (65536 - fx) + uint64_t(a1[c]) * fx;
                const uint64_t bottom = uint64_t(b0[c]) * (65536 - fx) + uint64_t(b1[c]) * fx;
                // Each weight carries 16 fraction bits, so the value carries 32 and needs 64-bit
                // arithmetic. Adding 1 << 31 rounds to nearest, and 255 blended with 255 stays
                // 255.
                const uint64_t value = top * (65536 - fy) + bottom * fy;
                destinationRow[size_t(x) * kChannels + c] = uint8_t((value + (uint64_t(1) << 31)) >> 32);
            }
        }
        EncodeRow(destinationRow.data(), to, destination.width, MutableRowOf(destination, y));
    }
}
} // namespace

// Layouts are checked before sizes and memory, so a surface with no pixels still reports a refused
// layout.
BlitterStatus BlitSurface(const BlitterSurface& source, const BlitterSurface& destination, BlitterScale scale)
{
    if (source.layout.kind == kBlitterLayoutFloat || destination.layout.kind == kBlitterLayoutFloat)
        return kBlitterFloatRefused;
    LayoutCodec from;
    LayoutCodec to;
    if (!MakeCodec(source.layout, &from) || !MakeCodec(destination.layout, &to))
        return kBlitterLayoutRefused;
    if (source.pixels == nullptr || destination.pixels == nullptr || source.width <= 0 || source.height <= 0 ||
        destination.width <= 0 || destination.height <= 0)
        return kBlitterDone;

    const bool sameSize = source.width == destination.width && source.height == destination.height;
    // At equal sizes both filters map each texel onto itself, so the plain copy gives the same
    // result.
    if (scale == kBlitterNoScale || sameSize)
    {
        CopyOverlap(source, from, destination, to);
        return kBlitterDone;
    }
    DecodeTables tables;
    MakeDecodeTables(from, &tables);
    if (scale == kBlitterScaleNearest)
        ScaleNearest(source, from, tables, destination, to);
    else
        ScaleLinear(source, from, tables, destination, to);
    return kBlitterDone;
}
