#pragma once
// MediaPlayer's full-screen movie view controller (from system 3.2): it makes
// its movie player for the location and a view covering the screen with a
// background view behind the picture. Presented modally, it dismisses
// itself when its player ends or is stopped, as the system's does. Main
// thread.
//
// Hosts subclass it; the platform finds a subclass by its class name, as the
// system looks classes up by name.

#include "Platform/mediaplayer/MPMoviePlayerController.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/UIViewController.h"

#include <memory>
#include <string>

class MPMoviePlayerViewController : public UIViewController
{
public:
    explicit MPMoviePlayerViewController(const std::string& contentURL);
    ~MPMoviePlayerViewController() override;

    MPMoviePlayerController* GetMoviePlayer() { return m_Player.get(); }
    UIView* GetBackgroundView() { return m_BackgroundView.get(); }

private:
    static void PlaybackDidFinish(const NSNotification& notification, void* controller);

    std::unique_ptr<MPMoviePlayerController> m_Player;
    std::unique_ptr<UIView> m_View;
    std::unique_ptr<UIView> m_BackgroundView;
    NSNotificationCenter::ObserverID m_Observer = 0;
};

typedef MPMoviePlayerViewController* (*MovieViewControllerFactory)(const std::string& contentURL);

// A host's movie view controller class under its name; registered once at
// start-up. Registering the same name again replaces it.
void RegisterMovieViewControllerClass(const char* name, MovieViewControllerFactory factory);
// The class of that name, or null when the system (a profile without the
// media player) or the host has none.
MovieViewControllerFactory FindMovieViewControllerClass(const char* name);
