/*
 * Draws one RGBA picture into an opaque RGBA screen buffer by nearest-pixel sampling, from scratch
 * at each call. The picture is scaled by the mode, centred and clipped to the screen, the
 * uncovered edges take the background, and the covered rows are then filled from the source.
 * Nothing is kept between calls except the caller's buffer, which is resized here.
 */
#include "Platform/mediaplayer/MoviePicture.h"

#include <algorithm>
#include <cmath>

void ComposeMoviePicture(const MoviePicture& picture, int scalingMode, const uint8_t background[3], int width,
                         int height, std::vector<uint8_t>* screen)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    screen->resize(pixels * 4);
    uint32_t backgroundPixel = 0;
    uint8_t* backgroundBytes = reinterpret_cast<uint8_t*>(&backgroundPixel);
    backgroundBytes[0] = background[0];
    backgroundBytes[1] = background[1];
    backgroundBytes[2] = background[2];
    backgroundBytes[3] = 255;
    uint32_t* screenPixels = reinterpret_cast<uint32_t*>(screen->data());
    // The byte count is checked because the sampling below indexes rgba by width and height alone.
    // A picture that is empty or too short gives a plain background.
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0 ||
        picture.rgba.size() < size_t(picture.width) * picture.height * 4)
    {
        std::fill(screenPixels, screenPixels + pixels, backgroundPixel);
        return;
    }

    double scaleX = 1.0, scaleY = 1.0;
    const double fitX = double(width) / picture.width;
    const double fitY = double(height) / picture.height;
    switch (scalingMode)
    {
    case kMPMovieScalingModeAspectFit:
        scaleX = scaleY = std::min(fitX, fitY);
        break;
    case kMPMovieScalingModeAspectFill:
        scaleX = scaleY = std::max(fitX, fitY);
        break;
    case kMPMovieScalingModeFill:
        scaleX = fitX;
        scaleY = fitY;
        break;
    default:
        break;
    }
    const double placedWidth = picture.width * scaleX;
    const double placedHeight = picture.height * scaleY;
    // A 640 x 480 picture fitted into 1136 x 640 scales by 4/3 to 853.33 x 640, so left is 141 and
    // right is 141 + 853 = 994. Aspect fill can make left or top negative.
    const long left = std::lround((width - placedWidth) / 2.0);
    const long top = std::lround((height - placedHeight) / 2.0);
    const long right = left + std::lround(placedWidth);
    const long bottom = top + std::lround(placedHeight);
    // Each last edge is clamped from its first edge upwards, so a range can be empty but not
    // reversed; the unsigned sizes below rely on that.
    const long firstX = std::clamp(left, 0L, long(width));
    const long lastX = std::clamp(right, firstX, long(width));
    const long firstY = std::clamp(top, 0L, long(height));
    const long lastY = std::clamp(bottom, firstY, long(height));
    // Only what the picture leaves uncovered takes the background.
    std::fill(screenPixels, screenPixels + size_t(firstY) * width, backgroundPixel);
    std::fill(screenPixels + size_t(lastY) * width, screenPixels + pixels, backgroundPixel);
    for (long y = firstY; y < lastY; ++y)
    {
        uint32_t* row = screenPixels + size_t(y) * width;
        std::fill(row, row + firstX, backgroundPixel);
        std::fill(row + lastX, row + width, backgroundPixel);
    }
    if (firstX >= lastX)
        return;
    // Each screen column's source column, once per picture.
    std::vector<uint32_t> sourceColumns(size_t(lastX - firstX));
    // Sampling at the pixel's centre spreads the source evenly: a picture 2 wide at scale 2 gives
    // 0.25, 0.75, 1.25 and 1.75, so columns 0, 0, 1, 1. The minimum guards the last column against
    // rounding.
    for (long x = firstX; x < lastX; ++x)
        sourceColumns[size_t(x - firstX)] = uint32_t(std::min(int((x - left + 0.5) / scaleX), picture.width - 1));
    const uint32_t* source = reinterpret_cast<const uint32_t*>(picture.rgba.data());
    // No source row is -1, so the first row is sampled and previousRow is set before it is copied
    // from.
    int previousSourceY = -1;
    const uint32_t* previousRow = nullptr;
    for (long y = firstY; y < lastY; ++y)
    {
        const int sourceY = std::min(int((y - top + 0.5) / scaleY), picture.height - 1);
        uint32_t* row = screenPixels + size_t(y) * width + firstX;
        // A row that repeats the one above is copied whole.
        if (sourceY == previousSourceY)
        {
            std::copy(previousRow, previousRow + (lastX - firstX), row);
            continue;
        }
        const uint32_t* sourceRow = source + size_t(sourceY) * picture.width;
        for (size_t i = 0; i < sourceColumns.size(); ++i)
            row[i] = sourceRow[sourceColumns[i]] | 0xFF000000u; // opaque: alpha is the fourth byte
        previousSourceY = sourceY;
        previousRow = row;
    }
}
