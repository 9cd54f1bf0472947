#pragma once
// The controls a movie player draws over its movie: a bar of our own along
// the bottom of the screen. The full set (the newer API's full-screen style,
// the older API's default mode) has a Done button, a play/pause button and
// the progress; the embedded style has play/pause and the progress; the
// older API's volume-only mode has a volume track; none (hidden) has no bar.
// Layout and hits are fractions of the screen, so one layout serves the
// screen's pixels and its views' points.

class MovieScreen;

enum MovieControlsKind : int
{
    kMovieControlsNone = 0,
    kMovieControlsFull,
    kMovieControlsEmbedded,
    kMovieControlsVolume,
};

// The older API's control mode, or the newer API's control style.
MovieControlsKind MovieControlsForMode(int controlMode);
MovieControlsKind MovieControlsForStyle(int controlStyle);

struct MovieRect
{
    double left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

struct MovieControlsLayout
{
    MovieRect bar;
    MovieRect done;      // full only
    MovieRect playPause; // full and embedded
    MovieRect track;     // the progress, or the volume track
};

// [Units: the screen's, top left origin]
MovieControlsLayout LayoutMovieControls(MovieControlsKind kind, double width, double height);

enum MovieControlAction : int
{
    kMovieControlNothing = 0,
    kMovieControlDone,
    kMovieControlPlayPause,
    kMovieControlVolume, // `level` [0, 1] from where the track was touched
};
MovieControlAction HitMovieControls(MovieControlsKind kind, double width, double height, double x, double y,
                                    float* level);

// What the bar shows. [Units: progress and volume 0 to 1]
struct MovieControlsState
{
    bool playing = true;
    double progress = 0.0;
    float volume = 1.0f;
};
void DrawMovieControls(MovieScreen* screen, MovieControlsKind kind, const MovieControlsState& state);
