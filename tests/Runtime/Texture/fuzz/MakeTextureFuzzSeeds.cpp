// Writes the seed corpora of the texture fuzz targets:
//   MakeTextureFuzzSeeds IMAGE_SEEDS DECODE_SEEDS TEXTURE_SEEDS WORK_DIR...
// image files of the kinds the loaders take, small PVRTC and DXT levels, and
// stored textures of several formats. Every folder is emptied first; the work
// folders are where the fuzzers keep the inputs they find.

#include "FuzzTexture.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"
#include "Runtime/Serialize/TransferObjectBytes.h"
#include "Support/ImageFileWriters.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void Write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> StoredTexture(int width, int height, TextureFormat format, bool mipMap)
{
    Texture2D* texture = NewFuzzTexture();
    texture->SetName("seed");
    texture->InitStorage(width, height, format, mipMap ? Texture2D::kInitStorageMipChain : 0, 1);
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        texture->GetRawImageData()[i] = uint8_t(i * 31 + 5);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToBytes(*texture, 0, bytes);
    DeleteFuzzTexture(texture);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || InitializeTextureFuzzing() != 0)
        return 2;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::remove_all(argv[i]);
        std::filesystem::create_directories(argv[i]);
    }
    const std::string images = argv[1], decode = argv[2], textures = argv[3];

    std::vector<uint16_t> rgba;
    for (int i = 0; i < 6 * 5 * 4; ++i)
        rgba.push_back(uint16_t(i * 9 % 256));
    PngFileSpec spec;
    spec.width = 6;
    spec.height = 5;
    spec.colorType = PNG_COLOR_TYPE_RGBA;
    Write(images, "rgba.png", WritePngFile(spec, rgba));
    spec.interlaced = true;
    spec.gamma = 0.45455;
    Write(images, "interlaced.png", WritePngFile(spec, rgba));
    PngFileSpec palette;
    palette.width = 3;
    palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.palette = {1, 2, 3, 4, 5, 6};
    palette.transparency = {9};
    Write(images, "palette.png", WritePngFile(palette, {0, 1, 1, 0, 1, 0}));
    Write(images, "grey.jpg", WriteJpegFile(9, 7, 1, std::vector<uint8_t>(63, 77)));
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 13);
    Write(images, "rgb.jpg", WriteJpegFile(16, 8, 3, rgb));
    // What the script tests load: a texture's own PNG bytes, and bytes that are no image.
    Texture2D* painted = NewFuzzTexture();
    painted->InitStorage(4, 4, kTexFormatARGB32, 0, 1);
    // ARGB32: alpha, red, green, blue.
    for (int i = 0; i < 16; ++i)
        for (int channel = 0; channel < 4; ++channel)
            painted->GetRawImageData()[i * 4 + channel] =
                uint8_t(channel == 0 ? 255 : channel == 1 ? i * 16 : channel == 2 ? 255 - i : i * 3);
    dynamic_array<uint8_t> png(kMemDefault);
    if (painted->EncodeToPNG(png))
        Write(images, "encoded.png", std::vector<uint8_t>(png.begin(), png.end()));
    DeleteFuzzTexture(painted);
    Write(images, "not-an-image", {0x3b, 0x91, 0x07, 0xe2, 0x5c, 0x10, 0xaa, 0x4f, 0xd3, 0x68, 0x2e, 0xf1, 0x86, 0x09, 0x77,
                                   0xc5});
    // Headers declaring far more pixels than the files hold.
    Write(images, "huge.png", WriteHollowPngFile(10000, 10000));
    Write(images, "huge.jpg", WriteJpegFileDeclaring(8, 8, 60000, 60000));

    const uint8_t formats[7] = {0, 1, 2, 3, 4, 5, 6};
    for (uint8_t format : formats)
    {
        std::vector<uint8_t> level = {format, 3, 2};
        for (int i = 0; i < 64; ++i)
            level.push_back(uint8_t(i * 37 + format));
        Write(decode, "level" + std::to_string(format), level);
    }

    Write(textures, "rgba32", StoredTexture(4, 4, kTexFormatRGBA32, true));
    Write(textures, "rgb24-npot", StoredTexture(5, 3, kTexFormatRGB24, false));
    Write(textures, "dxt5", StoredTexture(8, 8, kTexFormatDXT5, true));
    Write(textures, "pvrtc4", StoredTexture(16, 16, kTexFormatPVRTC_RGBA4, true));
    Write(textures, "alpha8", StoredTexture(3, 7, kTexFormatAlpha8, true));
    return 0;
}
