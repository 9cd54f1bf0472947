#pragma once
// Terrain data made in code for the database tests: script-created terrain
// data and textures, all destroyed at the end of each test.

#include "GameObjectTestContext.h"
#include "Support/ObjectTeardown.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <vector>

class TerrainDataTest : public WorldTest
{
protected:
    void TearDown() override
    {
        DestroyEachLocked(m_Data);
        DestroyEachLocked(m_Objects);
        WorldTest::TearDown();
    }
    TerrainData& NewData()
    {
        TerrainData* data = TerrainData::CreateForScript();
        m_Data.push_back(data);
        return *data;
    }
    // A readable RGBA32 texture whose left half is left and right half right.
    Texture2D& NewTexture(int width, int height, ColorRGBA32 left, ColorRGBA32 right, bool mipMap = false)
    {
        Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
        texture->Reset();
        EXPECT_TRUE(texture->InitStorage(width, height, kTexFormatRGBA32, mipMap ? Texture2D::kInitStorageMipChain : 0, 1));
        std::vector<ColorRGBA32> pixels((size_t)width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t)y * width + x] = x < width / 2 ? left : right;
        texture->SetPixels32(pixels.data(), int(pixels.size()), 0);
        texture->Apply(true, false);
        m_Objects.push_back(texture);
        return *texture;
    }
    Texture2D& NewTexture(int width, int height, ColorRGBA32 colour) { return NewTexture(width, height, colour, colour); }
    // The RGBA bytes of a texture's level 0.
    static std::vector<ColorRGBA32> Pixels(const Texture2D& texture)
    {
        std::vector<ColorRGBA32> pixels((size_t)texture.PixelWidth() * texture.PixelHeight());
        texture.GetPixels32(0, pixels.data());
        return pixels;
    }
    std::vector<TerrainData*> m_Data;
    std::vector<Object*> m_Objects;
};
