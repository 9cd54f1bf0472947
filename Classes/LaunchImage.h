#pragma once
// The launch image that covers the GL view until the first level is loaded,
// and its loading indicator: the image's name for an orientation and its
// rotation on phones. Main thread only.

#include "Platform/uikit/CGGeometry.h"

#include <string>

// "Default%s%s": "@2x" when the main screen's scale is above 1; on an iPad
// "-Portrait" or "-Landscape" by the orientation and the information
// dictionary's "UISupportedInterfaceOrientations", elsewhere "-568h" for a
// 568-point-high screen.
std::string LaunchImageName(int orientation);

// Turns the launch image view for the orientation as the GL view turns (for
// landscape the other landscape's transform), centred on the screen, with
// the screen's bounds.
void RotateLaunchImage(int orientation);

// Centres the loading indicator, if any, in the bounds.
void CenterLoadingIndicator(const CGRect& bounds);
