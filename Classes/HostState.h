#pragma once
// The host's process-wide state: what start-up learned and made, written by
// start-up and read by the frame driver, the drawing surface, orientation and
// the life cycle. Main thread only.

#include "Classes/iPhone_GlesSupport.h"

#include <memory>

class AppController;
class EAGLContext;
class EAGLView;
class OrrexViewController;
class UIActivityIndicatorView;
class UIImageView;
class UIWindow;

struct HostStartupFacts
{
    bool osAtLeast30 = false; // the view controller asks for full-screen layout
    bool osAtLeast31 = false; // frames come from the display link, else the render thread
    bool osAtLeast50 = false; // attemptRotationToDeviceOrientation may be used
    bool osAtLeast60 = false; // the iOS 6 view-controller family rotates
    bool runLoopPrepared = false;
    bool playerStarted = false; // anti-aliasing follows the quality settings from now on
};

// The four version facts for a system version (numeric comparison).
HostStartupFacts StartupFactsForSystemVersion(const char* version);

struct HostState
{
    HostStartupFacts facts;
    // The application delegate, and how it runs one player frame (PlayerLoop
    // unless paused, then the quit check); null before it exists.
    AppController* controller = nullptr;
    void (*runPlayerFrame)() = nullptr;

    // Made by CreateWindowAndContext and kept for the whole run (the launch
    // image and its indicator until the first level is loaded).
    std::unique_ptr<UIWindow> window;
    std::unique_ptr<EAGLView> glView;
    std::unique_ptr<OrrexViewController> viewController;
    std::unique_ptr<UIImageView> launchImageView;
    std::unique_ptr<UIActivityIndicatorView> loadingIndicator;
    EAGLContext* context = nullptr;
    bool glInitialized = false;
    EAGLSurfaceDesc surface;

    // Between resign-active and become-active.
    bool applicationInactive = false;
    // While frames only fill a newly made surface; its present does nothing.
    bool surfaceRecreating = false;

    // The orientation the GL view shows (0 until start-up sets it), and the
    // one a movie's controller rotated to, waiting to be applied.
    int currentOrientation = 0;
    int pendingMovieOrientation = 0;
};

HostState& GetHostState();

// The player settings the host reads; their defaults while none are loaded.
bool Use32BitDisplayBuffer();
int GetTargetResolution();
int GetLoadingIndicatorStyle(); // negative: none
int GetAccelerometerFrequency(); // [Units: Hz] 0 or less: none
bool UseOSAutorotation();
