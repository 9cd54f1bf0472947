#pragma once
// The terrain fixtures' pictures, written as PNG files with stored values
// (no gamma): square grey heightmaps and small RGBA pictures. Used by
// make-heightmap-png and by the terrain tests.

#include <cstdint>
#include <string>

// kind: "flat" (0.5), "ramp" (u), "noise" (value noise of the seed),
// "hills" (0.25 + 0.125 sin 2πu sin 2πv) or "ridges" (0.5 + 0.375 sin 6πv:
// the same in every column, so terrains side by side in x meet without a
// step), with u = column / (side - 1) and v = row from the bottom / (side - 1). bits 8 or 16. False for another
// kind, depth or a side outside 2..4097, or a file that cannot be written.
bool WriteGreyHeightmapPng(const std::string& path, const std::string& kind, int side, int bits, uint32_t seed = 1);
// The grey value a kind gives at (u, v) before it is stored.
float GreyHeightmapValue(const std::string& kind, float u, float v, uint32_t seed = 1);
// kind: "solid" (mid grey), "split" (left half red, right half green), a
// hex colour "RRGGBBAA", or "RRGGBBAA/RRGGBBAA" for the left and right halves.
bool WriteRgbaPicturePng(const std::string& path, const std::string& kind, int width, int height);
