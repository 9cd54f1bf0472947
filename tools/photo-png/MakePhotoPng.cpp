// make-photo-png OUT WIDTH HEIGHT [KIND]: a test picture of that size for
// the photo album the simulated image picker offers, written with the
// engine's PNG encoder.
//   ramp (the default)  a colour ramp across and down, opaque
//   garden              a photo-like garden: sky, sun, hills, a tree and
//                       flowers, with the grain of a camera
//   garden-jpeg         the same garden as JPEG bytes (whatever OUT's name)
// The same arguments always give the same bytes.

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PngEncoder.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void Ramp(Image& image)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    for (int y = 0; y < height; ++y)
    {
        uint8_t* p = image.GetRowPtr(y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            // Integer division by the full width keeps the last column below 255: a width of 4
            // gives reds of 0, 63, 127 and 191.
            p[0] = uint8_t(x * 255 / width);
            p[1] = uint8_t(y * 255 / height);
            p[2] = 128;
            p[3] = 255;
        }
    }
}

// A hash of a point: the grain and the flowers' places, the same every run.
uint32_t Hash(uint32_t x, uint32_t y)
{
    // Unsigned arithmetic wraps on overflow by definition, so the result is the same on every
    // machine. The shifts fold high bits into the low ones, which matter because callers take
    // small remainders.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Colour
{
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t)
{
    // The clamp lets callers pass raw distances: anything at or below 0 gives a, anything at or
    // above 1 gives b.
    t = std::min(1.0f, std::max(0.0f, t));
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Rows from the top (u, v in 0..1 from the top left); images keep the
// bottom row first.
void Garden(Image& image)
{
    // The scene is painted into a buffer of floats, top row first, with later layers overwriting
    // earlier ones. Grain, clamping and the row flip come in a last pass, so they apply to the
    // flowers too.
    const int width = image.GetWidth(), height = image.GetHeight();
    // Distances are measured in units of the shorter side, which keeps the sun round and the tree
    // in proportion in wide or tall pictures.
    const float scale = float(std::min(width, height));
    const Colour skyTop{96, 156, 228}, skyLow{206, 228, 248}, sun{255, 236, 150};
    const Colour hillBack{104, 160, 92}, hillFront{58, 126, 52}, trunk{104, 72, 44}, crown{40, 100, 48};
    const Colour petals[] = {{220, 50, 60}, {250, 220, 70}, {245, 245, 240}, {170, 90, 200}};
    std::vector<Colour> pixels(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
    {
        const float v = (row + 0.5f) / height;
        for (int x = 0; x < width; ++x)
        {
            const float u = (x + 0.5f) / width;
            Colour c = Mix(skyTop, skyLow, v / 0.6f);
            const float sunDistance = std::hypot((u - 0.78f) * width, (v - 0.2f) * height) / scale;
            // Full sun up to a distance of 0.09, then a soft edge that ends at 0.11; at 0.10 the
            // mix is half sun, half sky.
            c = Mix(c, sun, (0.11f - sunDistance) / 0.02f);
            // These are heights of the hill lines, with v growing downwards. The back line stays
            // within 0.47 to 0.57 and the front line within 0.60 to 0.76, so the two never cross.
            const float back = 0.52f + 0.05f * std::sin(u * 5.1f + 0.7f);
            const float front = 0.68f + 0.06f * std::sin(u * 3.3f + 2.0f) + 0.02f * std::sin(u * 17.0f);
            if (v > back)
                c = Mix(hillBack, hillFront, (v - back) * 3.0f);
            if (v > front)
                c = Mix(hillFront, Colour{36, 92, 34}, (v - front) * 2.5f);
            // A tree on the back hill.
            const float tx = (u - 0.24f) * width / scale, ty = (v - 0.42f) * height / scale;
            // The trunk is drawn before the crown, which then covers its upper end.
            if (std::fabs(tx) < 0.018f && ty > 0.0f && ty < 0.16f)
                c = trunk;
            // Stretching ty by 1.2 flattens the crown: it reaches 0.1 sideways but only about
            // 0.083 up and down. The mix makes it lighter towards the top, where ty is negative.
            if (std::hypot(tx, ty * 1.2f) < 0.1f)
                c = Mix(crown, Colour{70, 140, 60}, 0.5f - ty * 3.0f);
            pixels[size_t(row) * width + x] = c;
        }
    }
    // Flowers on the front hill: seeded dots, nearer ones larger.
    const int flowers = std::max(8, width * height / 900);
    for (int i = 0; i < flowers; ++i)
    {
        // The second argument, 1 to 3, draws separate values for the same flower: its place
        // across, its depth and its petal colour.
        const float u = (Hash(uint32_t(i), 1) % 10000) / 10000.0f;
        const float v = 0.74f + 0.26f * (Hash(uint32_t(i), 2) % 10000) / 10000.0f;
        const Colour petal = petals[Hash(uint32_t(i), 3) % 4];
        // The factor runs from 1 at v = 0.74 to almost 1.78 at the bottom edge, so a shorter side
        // of 1000 gives radii from 6 to about 10.7 pixels. The floor of 1 keeps flowers visible in
        // tiny pictures.
        const float radius = std::max(1.0f, scale * 0.006f * (1.0f + 3.0f * (v - 0.74f)));
        const int cx = int(u * width), cy = int(v * height);
        for (int y = int(cy - radius); y <= int(cy + radius); ++y)
        {
            for (int x = int(cx - radius); x <= int(cx + radius); ++x)
            {
                // Flowers near an edge reach past the picture, so each point is checked before it
                // becomes an index.
                if (x >= 0 && y >= 0 && x < width && y < height && std::hypot(float(x - cx), float(y - cy)) <= radius)
                    pixels[size_t(y) * width + x] = petal;
            }
        }
    }
    for (int row = 0; row < height; ++row)
    {
        // Row 0 of the buffer is the top of the scene and goes to the image's last row.
        uint8_t* p = image.GetRowPtr(height - 1 - row);
        for (int x = 0; x < width; ++x, p += 4)
        {
            const Colour c = pixels[size_t(row) * width + x];
            // One value from -8 to 8 is added to all three channels, so the grain changes
            // brightness rather than hue. The clamp has to come before the cast, because
            // converting a float outside the byte's range is undefined: 250 + 8 must become 255.
            const float grain = float(Hash(uint32_t(x), uint32_t(row)) % 17) - 8.0f;
            p[0] = uint8_t(std::min(255.0f, std::max(0.0f, c.r + grain)));
            p[1] = uint8_t(std::min(255.0f, std::max(0.0f, c.g + grain)));
            p[2] = uint8_t(std::min(255.0f, std::max(0.0f, c.b + grain)));
            p[3] = 255;
        }
    }
}

bool WriteJpeg(const Image& image, const char* path)
{
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The handler must be set before jpeg_create_compress, which may already report errors through
    // it. The standard one ends the process on a fatal error, so such a failure does not come back
    // as false.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(image.GetWidth());
    info.image_height = JDIMENSION(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. The quality follows because the
    // defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(image.GetWidth()) * 3);
    // Scanlines are written from the top down while the image stores its bottom row first, so the
    // loop runs from the last row to 0. Each pixel gives up its fourth byte on the way.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
    {
        const uint8_t* p = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            std::copy_n(p + size_t(x) * 4, 3, &row[size_t(x) * 3]);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes what is still buffered, so a write error can first show here.
    return std::fclose(out) == 0;
}
} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, and missing arguments also become 0, so the check
    // for sides below 1 catches both.
    const int width = argc >= 4 ? std::atoi(argv[2]) : 0;
    const int height = argc >= 4 ? std::atoi(argv[3]) : 0;
    const std::string kind = argc == 5 ? argv[4] : "ramp";
    if (argc < 4 || argc > 5 || width < 1 || height < 1 || width > 4096 || height > 4096 ||
        (kind != "ramp" && kind != "garden" && kind != "garden-jpeg"))
    {
        std::fprintf(stderr, "usage: make-photo-png OUT WIDTH HEIGHT [ramp|garden|garden-jpeg] (1 to 4096 a side)\n");
        return 2;
    }
    Image image(width, height, kTexFormatRGBA32);
    if (kind == "ramp")
        Ramp(image);
    else
        Garden(image);
    if (kind == "garden-jpeg")
    {
        if (!WriteJpeg(image, argv[1]))
        {
            std::fprintf(stderr, "make-photo-png: %s: cannot write it\n", argv[1]);
            return 1;
        }
        return 0;
    }
    std::string error;
    if (!EncodeImageToPngFile(image, argv[1], &error))
    {
        std::fprintf(stderr, "make-photo-png: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
