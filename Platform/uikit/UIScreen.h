#pragma once
// The main screen of the simulated device: its bounds in portrait points and
// its scale. Systems before 4.0 have no scale query: there the screen, like
// every view, answers at point size.

#include "Platform/uikit/CGGeometry.h"

class UIScreen
{
public:
    static UIScreen& MainScreen();

    // (0, 0, width, height) in portrait points, from the simulated device.
    CGRect GetBounds() const;
    // The part of the screen the application draws in, in portrait points:
    // the whole screen, as the player runs without the status bar.
    CGRect GetApplicationFrame() const { return GetBounds(); }
    // Whether the screen answers `scale` (system 4.0 and later).
    bool RespondsToScale() const;
    // The simulated device's scale; call only when RespondsToScale.
    float GetScale() const;
};
