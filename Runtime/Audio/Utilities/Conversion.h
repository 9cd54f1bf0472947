#pragma once
// Sample conversion between a clip's stored sample format (kit codes: 1 8-bit,
// 2 16-bit, 3 24-bit packed, 4 32-bit integer, 5 float) and 32-bit floats.

#include <cstddef>

// Writes last - first samples to destination. Integers saturate: 1.0 is the
// largest positive value, anything beyond ±1 clamps, NaN stores 0. 32-bit
// integers store the inverted sign (the inverse of ConvertToFloat). An
// unknown format writes nothing.
void ConvertFromFloat(int format, const float* first, const float* last, void* destination);
// Converts the bytes [first, last) to floats. An unknown format logs
// "Conversion from this format NOT supported" and converts nothing.
void ConvertToFloat(int format, const unsigned char* first, const unsigned char* last, float* destination);
// Bytes per sample of the format; 0 for an unknown one.
int BytesPerSampleOfFormat(int format);
