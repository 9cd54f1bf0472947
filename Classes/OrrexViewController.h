#pragma once
// The host's view controllers. The window's root controller answers UIKit's
// rotation questions from the screen manager's requested orientation (5:
// auto-rotation) and allowed-orientation mask, and on a rotation tells the
// screen manager, re-creates the surface when the screen turns between
// portrait and landscape and posts "kOrrexViewWillRotate" and
// "kOrrexViewDidRotate". The movie controllers answer the same way and hand
// the orientation they rotated to back to the GL view. The iOS 6 family is
// used from system 6.0, the earlier one before. Main thread only.

#include "Platform/mediaplayer/MPMoviePlayerViewController.h"
#include "Platform/uikit/UIViewController.h"

#include <cstdint>

// UIKit's interface orientation as the host's: 3 gives 3 (bit 4), 4 gives 4
// (bit 8), 2 gives 2 (bit 2), anything else 1 (bit 1). bit may be null.
int OrientationFromInterface(int interfaceOrientation, uint32_t* bit);

// The rotation answers both families share.
bool HostShouldAutorotateToInterfaceOrientation(int interfaceOrientation);
bool HostShouldAutorotate();
uint32_t HostSupportedInterfaceOrientations();

extern const char* const kOrrexViewWillRotate;
extern const char* const kOrrexViewDidRotate;

class OrrexViewController : public UIViewController
{
public:
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
};

// The rotation answers of each family, for the main and the movie controller.
template<class Controller>
class PreIOS6Rotation : public Controller
{
public:
    using Controller::Controller;
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override
    {
        return HostShouldAutorotateToInterfaceOrientation(orientation);
    }
};

template<class Controller>
class IOS6Rotation : public Controller
{
public:
    using Controller::Controller;
    bool ShouldAutorotate() override { return HostShouldAutorotate(); }
    uint32_t SupportedInterfaceOrientations() override { return HostSupportedInterfaceOrientations(); }
};

class OrrexViewController_preIOS6 : public PreIOS6Rotation<OrrexViewController>
{
};

class OrrexViewController_IOS6 : public IOS6Rotation<OrrexViewController>
{
};

// The full-screen movie's controller: remembers where it rotates to and
// leaves it pending for the GL view's next orientation check.
class OrrexVideoViewController : public MPMoviePlayerViewController
{
public:
    explicit OrrexVideoViewController(const std::string& contentURL) : MPMoviePlayerViewController(contentURL) {}
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    int GetTargetOrientation() const { return m_TargetOrient; }

private:
    int m_TargetOrient = 0;
};

class OrrexVideoViewController_preIOS6 : public PreIOS6Rotation<OrrexVideoViewController>
{
public:
    using PreIOS6Rotation::PreIOS6Rotation;
};

class OrrexVideoViewController_IOS6 : public IOS6Rotation<OrrexVideoViewController>
{
public:
    using IOS6Rotation::IOS6Rotation;
};

// Makes the movie view controller classes known by their names (start-up).
void RegisterMovieViewControllerClasses();

// The window's root view controller made at start-up, or null before.
UIViewController* GetRootViewController();
