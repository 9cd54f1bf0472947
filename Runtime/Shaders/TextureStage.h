#pragma once
// One texture stage of a fixed-function pass: which texture property it
// shows, its combiner words and its constant colour.

#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParams.h"

#include <cstdint>

namespace ShaderLang
{
struct TextureStage
{
    FastPropertyName texture;
    FastPropertyName matrix;
    // Packed combine words; the defaults take the texture's colour and alpha.
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ShaderVectorParam constantColor = ShaderVectorParam(0.0f, 0.0f, 0.0f, 0.0f);
    bool hasConstantColor = false;
};
} // namespace ShaderLang
