// make-photo-png OUT.png WIDTH HEIGHT: a test picture of that size (a
// colour ramp across and down, opaque) written with the engine's PNG
// encoder, for the photo album the simulated image picker offers.

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const int width = argc == 4 ? std::atoi(argv[2]) : 0;
    const int height = argc == 4 ? std::atoi(argv[3]) : 0;
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
    {
        std::fprintf(stderr, "usage: make-photo-png OUT.png WIDTH HEIGHT (1 to 4096 each)\n");
        return 2;
    }
    Image image(width, height, kTexFormatRGBA32);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = 128;
            p[3] = 255;
        }
    }
    std::string error;
    if (!EncodeImageToPngFile(image, argv[1], &error))
    {
        std::fprintf(stderr, "make-photo-png: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
