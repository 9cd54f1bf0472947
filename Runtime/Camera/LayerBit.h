#pragma once
// The layer-mask bit of a game object's layer; layers of 32 or more have
// none.

#include <cstdint>

inline uint32_t LayerBit(uint32_t layer)
{
    return layer < 32 ? 1u << layer : 0u;
}
