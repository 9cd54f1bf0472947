#pragma once
// Vibration and full-screen movies (Handheld, iPhoneUtils). A movie plays
// over the game while the player is paused: through the host's movie view
// controller presented modally from system 3.2, else through a bare movie
// player. Main thread.

#include <string>

class MovieScreen;

// Plays the system sound that makes the device vibrate.
void Vibrate();

// Plays a movie: a path, taken from the bundle's "Data/Raw/" folder unless it
// begins with "/", or a URL (any text holding "://"). background: r, g, b, a
// bytes. controlMode 0 to 3: full controls, volume only, none and a touch
// after 0.5 s cancels, none. scalingMode 0 to 3: none, aspect fit, aspect
// fill, fill. A request while a movie plays, an empty path, or a system
// without the media player does nothing. Always true.
bool PlayFullScreenMovie(const std::string& path, const unsigned char background[4], int controlMode,
                         int scalingMode);

bool IsMoviePlaying();
// Draws the movie covering the game now on a screen of that size
// (Platform/mediaplayer/MovieScreen.h); false when none covers it.
bool ComposeCoveringMovie(MovieScreen* screen, int width, int height);

// Test seam: the clock the movie contexts read (GetTimeSinceStartup by
// default; null restores it). [Units: s]
void SetMovieClockForTests(double (*clock)());
// Forgets the last movie's end time (tests).
void ResetMovieState();
