#pragma once
// A decoded movie picture and how a player places it on the screen.

#include <cstdint>
#include <vector>

struct MoviePicture
{
    int width = 0;
    int height = 0;
    // Rows top first, 4 bytes per pixel: red, green, blue, alpha.
    std::vector<uint8_t> rgba;
    // When it is shown, from the movie's first picture. [Units: s]
    double time = 0.0;
};

// The movie player's scaling modes.
enum MPMovieScalingMode
{
    kMPMovieScalingModeNone = 0,
    kMPMovieScalingModeAspectFit = 1,
    kMPMovieScalingModeAspectFill = 2,
    kMPMovieScalingModeFill = 3,
};

// What a screen of width x height shows: the background colour (its
// alpha ignored: the screen is opaque) with the picture placed by the mode
// in the middle: its own size, the largest that fits whole, the smallest
// that covers, or stretched over all of it. Nearest pixels. An empty
// picture gives only the background. [Units: pixels; colour bytes]
void ComposeMoviePicture(const MoviePicture& picture, int scalingMode, const uint8_t background[3], int width,
                         int height, std::vector<uint8_t>* screen);
