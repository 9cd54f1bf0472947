#include "Platform/mediaplayer/MoviePicture.h"

#include <algorithm>
#include <cmath>

void ComposeMoviePicture(const MoviePicture& picture, int scalingMode, const uint8_t background[3], int width,
                         int height, std::vector<uint8_t>* screen)
{
    screen->assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4, 255);
    for (size_t i = 0; i < screen->size(); i += 4)
    {
        (*screen)[i] = background[0];
        (*screen)[i + 1] = background[1];
        (*screen)[i + 2] = background[2];
    }
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0 ||
        picture.rgba.size() < size_t(picture.width) * picture.height * 4)
        return;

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
    const long left = std::lround((width - placedWidth) / 2.0);
    const long top = std::lround((height - placedHeight) / 2.0);
    const long right = left + std::lround(placedWidth);
    const long bottom = top + std::lround(placedHeight);
    for (long y = std::max(top, 0L); y < std::min(bottom, long(height)); ++y)
    {
        const int sourceY = std::min(int((y - top + 0.5) / scaleY), picture.height - 1);
        const uint8_t* sourceRow = &picture.rgba[size_t(sourceY) * picture.width * 4];
        uint8_t* row = &(*screen)[size_t(y) * width * 4];
        for (long x = std::max(left, 0L); x < std::min(right, long(width)); ++x)
        {
            const int sourceX = std::min(int((x - left + 0.5) / scaleX), picture.width - 1);
            std::copy(sourceRow + sourceX * 4, sourceRow + sourceX * 4 + 3, row + x * 4);
        }
    }
}
