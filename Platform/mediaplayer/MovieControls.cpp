/*
 * Lays out, hit-tests and draws a movie player's control bar. A mode or style number is first
 * turned into a kind; the layout then follows from the kind and the screen size alone. Hit-testing
 * and drawing both compute it afresh, so what is drawn and what takes touches stay in step. No
 * state is kept between calls: the player's state comes in as an argument, and a touch goes out as
 * an action for the caller to carry out.
 */
#include "Platform/mediaplayer/MovieControls.h"

#include "Platform/mediaplayer/MovieScreen.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint8_t kBarColour[3] = {28, 28, 28};
const uint8_t kButtonColour[3] = {84, 84, 84};
const uint8_t kTrackColour[3] = {84, 84, 84};
const uint8_t kMarkColour[3] = {236, 236, 236};

void Fill(MovieScreen* screen, const MovieRect& rect, const uint8_t colour[3])
{
    // Edges are rounded, not sizes, so rectangles that share an edge meet without a gap or an
    // overlap.
    screen->FillRectangle(int(std::lround(rect.left)), int(std::lround(rect.top)), int(std::lround(rect.right)),
                          int(std::lround(rect.bottom)), colour);
}

MovieRect Inset(const MovieRect& rect, double dx, double dy)
{
    return MovieRect{rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy};
}
} // namespace

MovieControlsKind MovieControlsForMode(int controlMode)
{
    switch (controlMode)
    {
    case 0: return kMovieControlsFull;
    case 1: return kMovieControlsVolume;
    default: return kMovieControlsNone;
    }
}

// Kept apart from the mode's table because the numbers clash: 1 is volume only as a mode but
// embedded as a style, and 2 is hidden as a mode but the full set as a style.
MovieControlsKind MovieControlsForStyle(int controlStyle)
{
    switch (controlStyle)
    {
    case 1: return kMovieControlsEmbedded;
    case 2: return kMovieControlsFull;
    default: return kMovieControlsNone;
    }
}

MovieControlsLayout LayoutMovieControls(MovieControlsKind kind, double width, double height)
{
    MovieControlsLayout layout;
    // The rectangles stay all zero here; such a rectangle contains no point and counts as empty,
    // so callers need no separate check of the kind.
    if (kind == kMovieControlsNone || width <= 0 || height <= 0)
        return layout;
    // The shorter side sets the scale. At 480 by 320 with the full set, the bar is 40 high and the
    // margin 7, which puts Done at x 7 to 87, play/pause at 94 to 134 and the track at 148 to 466.
    const double barHeight = std::max(std::round(std::min(width, height) / 8.0), 1.0);
    const double margin = std::round(barHeight / 6.0);
    layout.bar = MovieRect{0, height - barHeight, width, height};
    const double top = layout.bar.top + margin, bottom = height - margin;
    double x = margin;
    if (kind == kMovieControlsFull)
    {
        layout.done = MovieRect{x, top, x + 2.0 * barHeight, bottom};
        x = layout.done.right + margin;
    }
    if (kind != kMovieControlsVolume)
    {
        layout.playPause = MovieRect{x, top, x + barHeight, bottom};
        x = layout.playPause.right + margin;
    }
    const double middle = (top + bottom) / 2.0, half = std::max(std::round(barHeight / 8.0), 1.0);
    layout.track = MovieRect{x + margin, middle - half, width - 2.0 * margin, middle + half};
    return layout;
}

MovieControlAction HitMovieControls(MovieControlsKind kind, double width, double height, double x, double y,
                                    float* level)
{
    const MovieControlsLayout layout = LayoutMovieControls(kind, width, height);
    if (layout.done.Contains(x, y))
        return kMovieControlDone;
    if (layout.playPause.Contains(x, y))
        return kMovieControlPlayPause;
    // The volume track takes a touch anywhere across it, along the bar's height.
    const MovieRect track{layout.track.left, layout.bar.top, layout.track.right, layout.bar.bottom};
    // At 480 by 320 the volume track runs from 14 to 466, so a touch at x = 240 gives (240 - 14) /
    // 452 = 0.5. For other kinds the track shows progress, takes no touch and leaves `level`
    // unwritten.
    if (kind == kMovieControlsVolume && track.Contains(x, y))
    {
        *level = float(std::clamp((x - track.left) / (track.right - track.left), 0.0, 1.0));
        return kMovieControlVolume;
    }
    return kMovieControlNothing;
}

void DrawMovieControls(MovieScreen* screen, MovieControlsKind kind, const MovieControlsState& state)
{
    const MovieControlsLayout layout = LayoutMovieControls(kind, screen->GetWidth(), screen->GetHeight());
    if (layout.bar.IsEmpty())
        return;
    Fill(screen, layout.bar, kBarColour);
    if (!layout.done.IsEmpty())
    {
        Fill(screen, layout.done, kButtonColour);
        // A cross: the movie ends.
        const MovieRect& d = layout.done;
        const double side = (d.bottom - d.top) * 0.5, cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
        const double stroke = std::max(side / 6.0, 1.0);
        // Half-unit steps with squares at least one unit wide keep both diagonals unbroken.
        for (double t = -side / 2.0; t < side / 2.0; t += 0.5)
        {
            Fill(screen, MovieRect{cx + t, cy + t, cx + t + stroke, cy + t + stroke}, kMarkColour);
            Fill(screen, MovieRect{cx + t, cy - t - stroke, cx + t + stroke, cy - t}, kMarkColour);
        }
    }
    if (!layout.playPause.IsEmpty())
    {
        const MovieRect& p = layout.playPause;
        Fill(screen, p, kButtonColour);
        const MovieRect glyph = Inset(p, (p.right - p.left) * 0.3, (p.bottom - p.top) * 0.25);
        if (state.playing)
        {
            // Pause: two bars.
            const double w = (glyph.right - glyph.left) / 3.0;
            Fill(screen, MovieRect{glyph.left, glyph.top, glyph.left + w, glyph.bottom}, kMarkColour);
            Fill(screen, MovieRect{glyph.right - w, glyph.top, glyph.right, glyph.bottom}, kMarkColour);
        }
        else
        {
            // Play: a triangle pointing right, row by row.
            const double h = glyph.bottom - glyph.top;
            for (double y = glyph.top; y < glyph.bottom; y += 1.0)
            {
                // The reach is measured at the row's middle and peaks halfway down. For a glyph 16
                // wide and 13 high, the first row reaches about 1.2 and the seventh the full 16.
                const double reach = (1.0 - std::fabs((y + 0.5 - glyph.top) / h * 2.0 - 1.0)) * (glyph.right - glyph.left);
                Fill(screen, MovieRect{glyph.left, y, glyph.left + reach, y + 1.0}, kMarkColour);
            }
        }
    }
    const MovieRect& t = layout.track;
    Fill(screen, t, kTrackColour);
    const double filled = kind == kMovieControlsVolume ? double(state.volume) : state.progress;
    Fill(screen, MovieRect{t.left, t.top, t.left + (t.right - t.left) * std::clamp(filled, 0.0, 1.0), t.bottom},
         kMarkColour);
}
