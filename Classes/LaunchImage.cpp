/*
 * Builds the launch image's name from device, screen and orientation, and places the launch image
 * view and the loading indicator. Both views belong to the host state; once PrepareRunLoop has
 * released them, the two placing functions do nothing.
 */
#include "Classes/LaunchImage.h"

#include "Classes/HostState.h"
#include "Classes/OrientationSupport.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/Settings/ScreenManager.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool Holds(const std::vector<std::string>& texts, const char* text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

const char* PadOrientationPart(int orientation)
{
    const std::vector<std::string> supported = NSBundle::MainBundle().GetInfoStrings("UISupportedInterfaceOrientations");
    const bool portrait = Holds(supported, "UIInterfaceOrientationPortrait") ||
                          Holds(supported, "UIInterfaceOrientationPortraitUpsideDown");
    const bool landscape = Holds(supported, "UIInterfaceOrientationLandscapeLeft") ||
                           Holds(supported, "UIInterfaceOrientationLandscapeRight");
    // The wanted orientation counts only if the application supports both kinds. With portrait
    // alone a landscape orientation still gives "-Portrait"; with neither listed the answer is
    // "-Landscape".
    if (portrait && (!IsLandscapeOrientation(orientation) || !landscape))
        return "-Portrait";
    return "-Landscape";
}
} // namespace

std::string LaunchImageName(int orientation)
{
    const UIScreen& screen = UIScreen::MainScreen();
    const char* scalePart = screen.RespondsToScale() && screen.GetScale() > 1.0f ? "@2x" : "";
    const char* orientationPart = "";
    if (UIDevice::CurrentDevice().GetUserInterfaceIdiom() != kUIUserInterfaceIdiomPhone)
        orientationPart = PadOrientationPart(orientation);
    else if (screen.GetBounds().size.height == 568.0f)
        orientationPart = "-568h";
    char name[64];
    // The scale part comes last: a 568-point phone at scale 2 gives "Default-568h@2x".
    std::snprintf(name, sizeof(name), "Default%s%s", orientationPart, scalePart);
    return name;
}

void RotateLaunchImage(int orientation)
{
    UIImageView* view = GetHostState().launchImageView.get();
    if (view == nullptr)
        return;
    // The two landscapes change places, so kLandscapeLeft gets the transform of kLandscapeRight;
    // the portrait orientations stay as they are.
    int turned = orientation;
    if (orientation == kLandscapeLeft)
        turned = kLandscapeRight;
    else if (orientation == kLandscapeRight)
        turned = kLandscapeLeft;
    const CGRect screen = UIScreen::MainScreen().GetBounds();
    const bool landscape = IsLandscapeOrientation(orientation);
    view->SetTransform(RotationTransformForOrientation(turned));
    // The centre uses the turned size and the bounds keep the unturned one, as the transform does
    // the turning. On a 320 by 480 screen landscape gives centre (240, 160) with bounds of 320 by
    // 480.
    view->SetCenter(CGPoint{(landscape ? screen.size.height : screen.size.width) * 0.5f,
                            (landscape ? screen.size.width : screen.size.height) * 0.5f});
    view->SetBounds(screen);
}

void CenterLoadingIndicator(const CGRect& bounds)
{
    if (UIActivityIndicatorView* indicator = GetHostState().loadingIndicator.get())
        indicator->SetCenter(CGPoint{bounds.origin.x + bounds.size.width * 0.5f,
                                     bounds.origin.y + bounds.size.height * 0.5f});
}
