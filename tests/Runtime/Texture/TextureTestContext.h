#pragma once
// Context of the texture tests: every engine class registered once per
// executable (a GoogleTest environment), and for each test a recording
// graphics device installed, the textures it made destroyed at its end and
// the global texture state (anisotropic filtering, master texture limit)
// back at its defaults.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The recording device, keeping a copy of the bytes of every 2D upload.
class UploadCapturingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        int width, height, format, mipCount, masterTextureLimit;
        std::vector<uint8_t> bytes; // dataSize bytes
    };
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int masterTextureLimit,
                         int lightmapFormat, int colorSpace) override;
    std::vector<Upload> uploads;
};

class TextureTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    UploadCapturingDevice& Device() { return m_Device; }
    // A registered run-time texture (reset), destroyed after the test.
    Texture2D& NewTexture(const char* name = "Test");
    // NewTexture with storage; a refusal fails the test.
    Texture2D& NewTexture(int width, int height, TextureFormat format, bool mipMap);
    // The recorded calls of one device operation, arguments only.
    std::vector<std::string> CallsOf(const char* name) const;

private:
    UploadCapturingDevice m_Device;
};
