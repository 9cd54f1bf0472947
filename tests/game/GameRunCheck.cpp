// The checks the game's end-to-end scripts make on what a run left behind:
//
//   GameRunCheck colour IMAGE R G B    exit 0 when some 8 x 8 block of the
//                                      PNG is all of that colour, else 1
//   GameRunCheck pixel IMAGE X Y R G B T
//                                      exit 0 when the pixel at (X, Y) from
//                                      the top left is within T of the colour
//                                      in every channel, else 1 (printing it)
//   GameRunCheck photo IMAGE X Y W H   exit 0 when the rectangle (from the top
//                                      left) shows the test album's picture:
//                                      an 8 x 8 block of its ramp (blue 128,
//                                      red and green changing), else 1
//   GameRunCheck same IMAGE REFERENCE exit 0 when the two PNGs are of one size
//                                      and at most 1 pixel in 500 differs by
//                                      more than 8 in a channel, else 1
//   GameRunCheck records FILE          one line per record of a saved-progress
//                                      file, "TAG HEX-PAYLOAD"; exit 0 when
//                                      every record is whole, else 1
//   GameRunCheck garble FILE SEED N    writes N seeded random bytes that do
//                                      not start a record
//
// Exit 2 on a file that cannot be read or written, or bad arguments.
#include "tests/Classes/PNGFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: GameRunCheck colour IMAGE R G B | pixel IMAGE X Y R G B T | photo IMAGE X Y W H | same IMAGE REFERENCE | records FILE | garble FILE SEED N\n");
    return 2;
}

int Colour(const char* path, int r, int g, int b)
{
    PNGImage image;
    if (!ReadPNG(path, &image) || image.bitDepth != 8 ||
        (image.colorType != PNG_COLOR_TYPE_RGB && image.colorType != PNG_COLOR_TYPE_RGB_ALPHA))
    {
        std::fprintf(stderr, "%s: not an 8-bit RGB PNG\n", path);
        return 2;
    }
    return HasFlatBlock(image, r, g, b) ? 0 : 1;
}

int Pixel(const char* path, int x, int y, const int rgb[3], int tolerance)
{
    PNGImage image;
    if (!ReadPNG(path, &image) || image.bitDepth != 8 ||
        (image.colorType != PNG_COLOR_TYPE_RGB && image.colorType != PNG_COLOR_TYPE_RGB_ALPHA))
    {
        std::fprintf(stderr, "%s: not an 8-bit RGB PNG\n", path);
        return 2;
    }
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
    {
        std::fprintf(stderr, "%s: no pixel (%d, %d)\n", path, x, y);
        return 2;
    }
    const size_t channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const unsigned char* at = &image.rows[size_t(y)][size_t(x) * channels];
    for (int c = 0; c < 3; ++c)
    {
        if (std::abs(int(at[c]) - rgb[c]) > tolerance)
        {
            std::printf("(%d, %d): %d %d %d\n", x, y, at[0], at[1], at[2]);
            return 1;
        }
    }
    return 0;
}

// The album's pictures (make-photo-png) ramp red across and green down
// over a blue of 128: a block of them is all blue 128 with more than one
// red and more than one green. No flat sprite of the game is such a block.
bool RampBlock(const PNGImage& image, size_t channels, int left, int top)
{
    int redMin = 255, redMax = 0, greenMin = 255, greenMax = 0;
    for (int y = top; y < top + 8; ++y)
    {
        for (int x = left; x < left + 8; ++x)
        {
            const unsigned char* at = &image.rows[size_t(y)][size_t(x) * channels];
            if (std::abs(int(at[2]) - 128) > 3)
                return false;
            redMin = std::min(redMin, int(at[0]));
            redMax = std::max(redMax, int(at[0]));
            greenMin = std::min(greenMin, int(at[1]));
            greenMax = std::max(greenMax, int(at[1]));
        }
    }
    return redMax - redMin >= 8 && greenMax - greenMin >= 8;
}

int Photo(const char* path, int x, int y, int width, int height)
{
    PNGImage image;
    if (!ReadPNG(path, &image) || image.bitDepth != 8 ||
        (image.colorType != PNG_COLOR_TYPE_RGB && image.colorType != PNG_COLOR_TYPE_RGB_ALPHA))
    {
        std::fprintf(stderr, "%s: not an 8-bit RGB PNG\n", path);
        return 2;
    }
    const size_t channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const int right = std::min(x + width, int(image.width)), bottom = std::min(y + height, int(image.height));
    for (int top = std::max(y, 0); top + 8 <= bottom; ++top)
    {
        for (int left = std::max(x, 0); left + 8 <= right; ++left)
        {
            if (RampBlock(image, channels, left, top))
                return 0;
        }
    }
    return 1;
}

int Same(const char* path, const char* referencePath)
{
    PNGImage image, reference;
    if (!ReadPNG(path, &image) || !ReadPNG(referencePath, &reference) || image.bitDepth != 8 || reference.bitDepth != 8)
    {
        std::fprintf(stderr, "%s or %s: not an 8-bit PNG\n", path, referencePath);
        return 2;
    }
    if (image.width != reference.width || image.height != reference.height)
    {
        std::printf("%d x %d, the reference %d x %d\n", image.width, image.height, reference.width, reference.height);
        return 1;
    }
    const size_t channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const size_t referenceChannels = reference.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    long differing = 0;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const unsigned char* a = &image.rows[size_t(y)][size_t(x) * channels];
            const unsigned char* b = &reference.rows[size_t(y)][size_t(x) * referenceChannels];
            for (int c = 0; c < 3; ++c)
            {
                if (std::abs(int(a[c]) - int(b[c])) > 8)
                {
                    ++differing;
                    break;
                }
            }
        }
    }
    if (differing * 500 > long(image.width) * image.height)
    {
        std::printf("%ld of %d pixels differ\n", differing, image.width * image.height);
        return 1;
    }
    return 0;
}

// Records: 0x7E, the tag (a 7-bit varint byte count and its bytes), an int32
// little-endian payload length and the payload.
int Records(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        return 2;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    while (at < file.size())
    {
        const size_t start = at;
        if (uint8_t(file[at++]) != 0x7E)
        {
            std::fprintf(stderr, "%s: no record marker at byte %zu\n", path, start);
            return 1;
        }
        uint64_t tagLength = 0;
        bool ended = false;
        for (int shift = 0; at < file.size() && shift < 35; shift += 7)
        {
            const uint8_t byte = uint8_t(file[at++]);
            tagLength |= uint64_t(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
            {
                ended = true;
                break;
            }
        }
        if (!ended || tagLength > file.size() - at || file.size() - at - tagLength < 4)
        {
            std::fprintf(stderr, "%s: the record at byte %zu is cut short\n", path, start);
            return 1;
        }
        const std::string tag = file.substr(at, size_t(tagLength));
        at += size_t(tagLength);
        const uint32_t length = uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
                                uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
        at += 4;
        if (length > file.size() - at)
        {
            std::fprintf(stderr, "%s: the record \"%s\" at byte %zu is cut short\n", path, tag.c_str(), start);
            return 1;
        }
        std::printf("%s", tag.c_str());
        // Long payloads (the padding) are shown by their length only.
        if (length > 64)
            std::printf(" (%u bytes)", length);
        else
            for (uint32_t i = 0; i < length; ++i)
                std::printf(" %02X", unsigned(uint8_t(file[at + i])));
        std::printf("\n");
        at += length;
    }
    return 0;
}

int Garble(const char* path, unsigned seed, long count)
{
    std::mt19937 random(seed);
    std::string bytes(size_t(count), '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xFF);
    if (!bytes.empty() && uint8_t(bytes[0]) == 0x7E)
        bytes[0] = 0x3C;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return out ? 0 : 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    if (command == "colour" && argc == 6)
        return Colour(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (command == "pixel" && argc == 9)
    {
        const int rgb[3] = {std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])};
        return Pixel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), rgb, std::atoi(argv[8]));
    }
    if (command == "photo" && argc == 7)
        return Photo(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    if (command == "same" && argc == 4)
        return Same(argv[2], argv[3]);
    if (command == "records" && argc == 3)
        return Records(argv[2]);
    if (command == "garble" && argc == 5 && std::atol(argv[4]) > 0)
        return Garble(argv[2], unsigned(std::strtoul(argv[3], nullptr, 10)), std::atol(argv[4]));
    return Usage();
}
