/*
 * Ties a movie player to a modal screen: the constructor makes the player and two nested views
 * with the main screen's bounds, then observes the playback-finished notification, whose handler
 * dismisses the controller. The rest is a map from class name to factory, filled by registration
 * and searched by name once the device profile passes.
 */
#include "Platform/mediaplayer/MPMoviePlayerViewController.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/VersionCompare.h"

#include <map>

MPMoviePlayerViewController::MPMoviePlayerViewController(const std::string& contentURL)
    : m_Player(new MPMoviePlayerController(contentURL))
{
    const CGRect bounds = UIScreen::MainScreen().GetBounds();
    m_View.reset(new UIView(bounds));
    m_BackgroundView.reset(new UIView(bounds));
    m_View->AddSubview(m_BackgroundView.get());
    SetView(m_View.get());
    m_Observer = NSNotificationCenter::DefaultCenter().AddObserver(MPMoviePlayerPlaybackDidFinishNotification,
                                                                   &PlaybackDidFinish, this);
}

MPMoviePlayerViewController::~MPMoviePlayerViewController()
{
    // The observer carries a bare pointer to this object, so it is removed first; a notification
    // arriving later would use a destroyed controller.
    NSNotificationCenter::DefaultCenter().RemoveObserver(m_Observer);
    DismissModalViewController(false);
}

void MPMoviePlayerViewController::PlaybackDidFinish(const NSNotification& notification, void* data)
{
    MPMoviePlayerViewController* controller = static_cast<MPMoviePlayerViewController*>(data);
    // Players share one notification name, so the object is compared: another player ending leaves
    // this controller up.
    if (notification.object == controller->m_Player.get())
        controller->DismissModalViewController(true);
}

namespace
{
std::map<std::string, MovieViewControllerFactory>& Classes()
{
    static std::map<std::string, MovieViewControllerFactory> classes;
    return classes;
}
} // namespace

void RegisterMovieViewControllerClass(const char* name, MovieViewControllerFactory factory)
{
    Classes()[name] = factory;
}

MovieViewControllerFactory FindMovieViewControllerClass(const char* name)
{
    // The class came with system 3.2.
    if (!MPMoviePlayerController::IsAvailable() ||
        CompareVersionNumbers(GetSimulatedDevice().systemVersion.c_str(), "3.2") < 0)
        return nullptr;
    auto found = Classes().find(name);
    return found != Classes().end() ? found->second : nullptr;
}
