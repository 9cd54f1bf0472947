#pragma once
// The host's orientation: the GL view's rotation for each orientation, the
// per-frame check that applies a requested (or a movie's) orientation, and
// the surface re-creation when the screen turns between portrait and
// landscape. Orientation values: 0 none, 1 portrait, 2 portrait upside down,
// 3 landscape left, 4 landscape right, 5 auto-rotation. Main thread only.

#include "Platform/uikit/CGGeometry.h"

// Rotation of the GL view: 1 identity, 2 by pi, 3 by +pi/2, 4 by -pi/2;
// anything else the all-zero transform.
CGAffineTransform RotationTransformForOrientation(int orientation);
// The main screen's bounds, width and height exchanged for 3 and 4; an empty
// rectangle for anything outside 1 to 4.
CGRect ViewBoundsForOrientation(int orientation);
bool IsLandscapeOrientation(int orientation);

// Rotates the GL view to a fixed orientation (1 to 4; other values rotate
// nothing), tells the status bar and the screen manager, re-creates the
// surface when the screen turns between portrait and landscape, and makes o
// the current orientation.
void ApplyOrientation(int orientation);
// Once per frame: a rotation attempt after the allowed orientations changed
// (auto-rotation, system 5.0 and later), then a movie's pending orientation,
// else the screen manager's requested orientation.
void CheckOrientationRequest();

// The surface was made again: two player frames fill it (its present does
// nothing meanwhile), the device finishes, and it is presented.
void FillRecreatedSurface();
