#pragma once
// The software decoder of PVRTC levels (2 and 4 bits per pixel, opaque and
// with alpha alike) into 32-bit pixels, for script reads of PVRTC textures,
// copies into images and devices without PVRTC support. No allocation; any
// thread.

#include "Runtime/Image/TextureFormat.h"

#include <cstdint>

// Decodes formats 30 and 31 (2 bits) and 32 and 33 (4 bits) into width x
// height RGBA32 pixels, row by row in the order of the stored rows, and
// returns true. Every other format, and a side that is not a power of two,
// returns false and writes nothing. source holds ImageByteSize (width,
// height, format) bytes. The destination sizes are not used: width x height
// pixels are written.
bool DecompressNativeFormat(TextureFormat format, int width, int height, const uint8_t* source, int destinationWidth,
                            int destinationHeight, uint8_t* destination);
