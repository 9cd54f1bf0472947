#pragma once
// The pixel-format blitter: copies the pixels of one surface into another,
// converting between pixel layouts and, when asked, rescaling in 16.16 fixed
// point. Layouts are described by channel masks of the little-endian integer
// of a pixel's bytes, so one routine serves every integer layout of 8 to 32
// bits. Float layouts are described but never blitted.
//
// Conversion rules: a channel narrower than 8 bits widens by bit replication
// (so narrowing again gives the same bits back); a channel the source lacks
// reads as 255 (a missing alpha is opaque, an alpha-only source is white).
// Narrowing keeps the top bits.
//
// Platform layer: reports a status, logs nothing, allocates only its own row
// scratch. Any thread; surfaces belong to the caller.

#include <cstdint>

enum BlitterLayoutKind
{
    kBlitterLayoutNone = 0, // nothing can be blitted to or from it
    kBlitterLayoutInteger,
    kBlitterLayoutFloat,
};

struct BlitterPixelLayout
{
    BlitterLayoutKind kind;
    // Integer layouts: 8, 16, 24 or 32. Float layouts: 32 per component.
    int bitsPerPixel;
    // Integer layouts: the bits of each channel; 0 for a channel not stored.
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    // Float layouts: bit i set when the channel is float i of the pixel.
    uint8_t redSelector;
    uint8_t greenSelector;
    uint8_t blueSelector;
    uint8_t alphaSelector;
};

struct BlitterSurface
{
    int width;  // [Units: pixels]
    int height; // [Units: pixels]
    int pitch;  // bytes from one row to the next
    BlitterPixelLayout layout;
    void* pixels;
};

enum BlitterScale
{
    // The overlapping area (the smaller width by the smaller height) is
    // copied from the lower-left corner; sizes are not adapted.
    kBlitterNoScale = 0,
    // The whole destination: texel i takes source texel
    // floor((i + 0.5) * source / destination), per axis.
    kBlitterScaleNearest,
    // The whole destination: per axis the source is interpolated linearly at
    // (i + 0.5) * source / destination - 0.5 when shrinking and at
    // i * (source - 1) / (destination - 1) when enlarging. An exact halving
    // averages the 2 x 2 texels each destination texel covers.
    kBlitterScaleLinear,
};

enum BlitterStatus
{
    kBlitterDone = 0,
    kBlitterFloatRefused,  // a float layout on either side; nothing copied
    kBlitterLayoutRefused, // a layout of kind none or an unsupported size; nothing copied
};

// Surfaces of no pixels, or without memory, copy nothing and report done.
// Source and destination must not overlap in memory unless they are the same
// surface blitted without scaling.
BlitterStatus BlitSurface(const BlitterSurface& source, const BlitterSurface& destination, BlitterScale scale);
