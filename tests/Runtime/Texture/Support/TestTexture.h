#pragma once
// A real Texture2D that a test holds by value, made without the class
// registry: reset, with RGBA32 storage of the given size (64 x 32 unless
// told), optionally carrying another dimension for the cube-map cases. Needs
// a graphics device installed for its texture IDs.

#include "Runtime/Texture/Texture2D.h"

class TestTexture : public Texture2D
{
public:
    explicit TestTexture(TextureDimension dimension = kTexDim2D, int width = 64, int height = 32)
        : Texture2D(kMemTexture, kCreateObjectDefault)
    {
        Reset();
        InitStorage(width, height, kTexFormatRGBA32, 0, 1);
        SetTextureDimension(dimension);
    }
    ~TestTexture() override {}
};
