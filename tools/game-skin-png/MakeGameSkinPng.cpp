// make-game-skin-png FOLDER: draws the 26 textures of the built-in GUI skin
// into FOLDER, under the names the built-in resources table gives them. Each
// is a 12 x 12 (the windows 32 x 32) opaque image of one fill colour with a
// one-texel outline at half the fill value; the skin's styles use a border of
// 4, so the outline never stretches and the inside of a control is the exact
// fill colour.
// Beside them, the permission prompt's warning sign (WarningSign.png): a
// 32 x 32 yellow triangle with a dark mark, transparent around it.

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
const int kSide = 12;

struct SkinTexture
{
    const char* file;
    uint8_t r, g, b;
    int side = kSide;
};

const SkinTexture kTextures[] = {
    {"box.png", 64, 64, 64},
    {"button.png", 96, 96, 96},
    {"button hover.png", 128, 128, 128},
    {"button active.png", 48, 48, 48},
    {"button on.png", 64, 96, 160},
    {"button on hover.png", 80, 112, 176},
    {"toggle.png", 96, 96, 96},
    {"toggle hover.png", 128, 128, 128},
    {"toggle active.png", 48, 48, 48},
    {"toggle on.png", 64, 160, 64},
    {"toggle on hover.png", 80, 176, 80},
    {"toggle on active.png", 32, 128, 32},
    {"textfield.png", 224, 224, 224},
    {"textfield hover.png", 240, 240, 240},
    {"textfield on.png", 255, 255, 255},
    {"horizontalslider.png", 160, 160, 160},
    {"verticalslider.png", 160, 160, 160},
    {"horizontal scrollbar.png", 160, 160, 160},
    {"vertical scrollbar.png", 160, 160, 160},
    {"slider thumb.png", 32, 64, 192},
    // The built-in resources table spells it so.
    {"slidert humb hover.png", 64, 96, 224},
    {"slider thumb active.png", 16, 32, 128},
    {"horizontal scrollbar thumb.png", 80, 80, 80},
    {"vertical scrollbar thumb.png", 80, 80, 80},
    // Larger: the permission prompt's window style has borders of 8 and 18.
    {"window.png", 112, 112, 112, 32},
    {"window on.png", 144, 144, 144, 32},
};

bool Draw(const SkinTexture& texture, const std::string& path)
{
    const int side = texture.side;
    Image image(side, side, kTexFormatRGBA32);
    for (int y = 0; y < side; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < side; ++x)
        {
            const bool outline = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            uint8_t* p = row + x * 4;
            p[0] = outline ? texture.r / 2 : texture.r;
            p[1] = outline ? texture.g / 2 : texture.g;
            p[2] = outline ? texture.b / 2 : texture.b;
            p[3] = 255;
        }
    }
    std::string error;
    if (!EncodeImageToPngFile(image, path, &error))
    {
        std::fprintf(stderr, "make-game-skin-png: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
const int kSignSide = 32;

bool DrawWarningSign(const std::string& path)
{
    Image image(kSignSide, kSignSide, kTexFormatRGBA32);
    for (int y = 0; y < kSignSide; ++y)
    {
        // Rows from the bottom: the triangle narrows to its apex at the top.
        uint8_t* row = image.GetRowPtr(y);
        const int halfWidth = (kSignSide - 1 - y) / 2;
        for (int x = 0; x < kSignSide; ++x)
        {
            const int fromMiddle = x < kSignSide / 2 ? kSignSide / 2 - 1 - x : x - kSignSide / 2;
            const bool inside = y >= 2 && fromMiddle <= halfWidth;
            const bool mark = fromMiddle <= 1 && ((y >= 12 && y <= 24) || (y >= 5 && y <= 8));
            uint8_t* p = row + x * 4;
            p[0] = mark ? 48 : 255;
            p[1] = mark ? 40 : 204;
            p[2] = mark ? 0 : 0;
            p[3] = inside ? 255 : 0;
        }
    }
    std::string error;
    if (!EncodeImageToPngFile(image, path, &error))
    {
        std::fprintf(stderr, "make-game-skin-png: cannot write '%s': %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: make-game-skin-png FOLDER\n", stderr);
        return 2;
    }
    for (const SkinTexture& texture : kTextures)
        if (!Draw(texture, std::string(argv[1]) + "/" + texture.file))
            return 1;
    return DrawWarningSign(std::string(argv[1]) + "/WarningSign.png") ? 0 : 1;
}
