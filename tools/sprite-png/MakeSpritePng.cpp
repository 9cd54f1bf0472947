// make-sprite-png OUT.png: draws the sample game's 32 x 32 sprite (a round
// orange creature with two eyes, on a transparent background) and writes it
// with the engine's PNG encoder. content/Sprite.png is its output; a test
// checks that the committed file is what this program writes.

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <cstdio>

namespace
{
const int kSide = 32;

struct Disc
{
    int cx, cy; // centre, in texels from the top-left corner of the picture
    int r2;     // squared radius
    bool Covers(int x, int y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2; }
};

void Put(const Image& image, int x, int yFromTop, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Images are stored bottom row first.
    uint8_t* p = image.GetRowPtr(kSide - 1 - yFromTop) + x * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: make-sprite-png OUT.png\n", stderr);
        return 2;
    }
    Image sprite(kSide, kSide, kTexFormatRGBA32);
    const Disc body = {16, 17, 13 * 13};
    const Disc outline = {16, 17, 14 * 14};
    const Disc eyes[2] = {{11, 13, 9}, {21, 13, 9}};
    const Disc pupils[2] = {{12, 14, 2}, {22, 14, 2}};
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            if (pupils[0].Covers(x, y) || pupils[1].Covers(x, y))
                Put(sprite, x, y, 20, 20, 40, 255);
            else if (eyes[0].Covers(x, y) || eyes[1].Covers(x, y))
                Put(sprite, x, y, 255, 255, 255, 255);
            else if (body.Covers(x, y))
                // Lighter towards the top.
                Put(sprite, x, y, 255, uint8_t(200 - 3 * y), uint8_t(40 + y), 255);
            else if (outline.Covers(x, y))
                Put(sprite, x, y, 120, 40, 10, 255);
            else
                Put(sprite, x, y, 0, 0, 0, 0);
        }
    }
    if (!EncodeImageToPngFile(sprite, argv[1]))
    {
        std::fprintf(stderr, "make-sprite-png: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
