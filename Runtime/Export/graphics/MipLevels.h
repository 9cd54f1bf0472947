#pragma once
// The size of a mip level as the pixel arrays of scripts count it.

#include <algorithm>

// The side shifted by the level's low byte (at most 31), at least 1.
inline int ScriptMipSide(int side, int miplevel)
{
    const int shift = std::min(miplevel & 0xFF, 31);
    return std::max(side >> shift, 1);
}
