#pragma once
// The system's own drawing over the GL view: the web views in the view's
// tree, each in its frame (SystemScreenLayout.h's LayoutWebPage), then the
// system screens that are up (SystemScreenStack.h), bottom first, painted
// with cairo. The host composes it into every picture of the GL view it
// shows or saves. Main thread.

#include "Platform/uikit/CGGeometry.h"

#include <cstdint>

class UIView;

// Whether anything is drawn over root: a system screen is up, or a web view
// in root's tree is visible. root may be null (a host without a GL view).
bool HasSystemScreensToDraw(const UIView* root);

// Draws over picture: RGBA, top row first, width x height pixels covering
// area points (root's bounds; the screen's without a root). The alpha
// channel is left as it was.
void DrawSystemScreens(const UIView* root, const CGSize& area, uint8_t* rgba, int width, int height);

// The points the system screens lay out in over root: its bounds' size, or
// the main screen's when root is null or has no size.
CGSize SystemScreenArea(const UIView* root);
