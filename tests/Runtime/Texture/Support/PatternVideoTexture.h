#pragma once
// A video texture whose video is a test pattern: UpdateVideo writes frame n
// (counting from 1) as the words n << 24 | y << 12 | x at pixel (x, y), then
// uploads it. Create registers it with a run-time instance ID; destroy it
// with Object::DestroyLocked.

#include "Runtime/Texture/BaseVideoTexture.h"

class PatternVideoTexture : public BaseVideoTexture
{
public:
    explicit PatternVideoTexture(TextureFormat format = kTexFormatARGB32)
        : BaseVideoTexture(kMemTexture, kCreateObjectDefault), m_Format(format)
    {
    }

    static PatternVideoTexture* Create(int width, int height, TextureFormat format = kTexFormatARGB32)
    {
        PatternVideoTexture* texture = ORREX_NEW(PatternVideoTexture, kMemTexture)(format);
        Object::AssignRuntimeInstanceID(texture);
        texture->InitVideoMemory(width, height);
        return texture;
    }

    static uint32_t PatternPixel(int frame, int x, int y)
    {
        return uint32_t(frame) << 24 | uint32_t(y) << 12 | uint32_t(x);
    }

    void WriteFrame(int frame)
    {
        for (int y = 0; y < PixelHeight(); ++y)
            for (int x = 0; x < PixelWidth(); ++x)
                GetImageBuffer()[size_t(y) * size_t(GetBufferRowLength()) + size_t(x)] = PatternPixel(frame, x, y);
    }

    void UpdateVideo() override
    {
        WriteFrame(++m_Frames);
        UploadFrame();
    }
    TextureFormat BufferFormat() const override { return m_Format; }

    int Frames() const { return m_Frames; }
    uint32_t BufferPixel(int x, int y) const
    {
        return GetImageBuffer()[size_t(y) * size_t(GetBufferRowLength()) + size_t(x)];
    }

protected:
    ~PatternVideoTexture() override {}

private:
    TextureFormat m_Format;
    int m_Frames = 0;
};
