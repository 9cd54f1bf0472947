#pragma once
// The vertex of the flare, halo and GUI sprites: position, colour and one
// texture coordinate (channel mask 13).

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct SpriteVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(SpriteVertex) == 24, "a sprite vertex is 24 bytes");
constexpr uint32_t kSpriteVertexChannels = 13;
