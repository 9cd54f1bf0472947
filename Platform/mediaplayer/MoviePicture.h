#pragma once
// A decoded movie picture and the player's scaling modes.

#include <memory>

struct AVFrame;

struct MoviePicture
{
    int width = 0;
    int height = 0;
    // The decoder's picture in its own pixel format, shared and never
    // written again; empty for none.
    std::shared_ptr<const AVFrame> frame;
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
