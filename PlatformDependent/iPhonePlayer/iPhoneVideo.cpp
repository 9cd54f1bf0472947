/*
 * Plays one full-screen movie at a time over the paused game, and vibrates the device.
 * PlayFullScreenMovie checks the request, resolves the path and picks one of two contexts: one
 * drives a movie view controller if the host has such a class, the other drives the player
 * directly. The context pauses the game, starts the movie and listens for the player's
 * notifications. The end of playback, a failure or a touch on the cancel view leads to Finish,
 * which cleans up and resumes the game through Ended. The playing flag, the last end time and the
 * current context are shared by the whole file.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"

#include "Platform/audiotoolbox/AudioServices.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/mediaplayer/MPMoviePlayerController.h"
#include "Platform/mediaplayer/MPMoviePlayerViewController.h"
#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/VersionCompare.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <memory>

void Vibrate()
{
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}

namespace
{
// A new movie waits until this long after the last one ended (older API).
const double kMovieRestartGap = 0.75;
// Touches on the cancel view count only this long after the movie started.
const double kCancelTouchDelay = 0.5;

// While null, Now reads the engine's time since startup. All the delays here go through Now, so a
// replaced clock governs them too.
double (*g_Clock)() = nullptr;
// Set when a context starts and cleared in Ended. While it is true, PlayFullScreenMovie ignores
// further requests.
bool g_MoviePlaying = false;
double g_LastMovieEnd = 0.0;

double Now()
{
    return g_Clock != nullptr ? g_Clock() : GetTimeSinceStartup();
}

// Indexed by the caller's control mode, 0 to 3. Modes 2 and 3 both hide the controls and differ
// only in kCancelOnTouch, where mode 2 alone lets a touch end the movie.
const int kOlderControlModes[4] = {kMPMovieControlModeDefault, kMPMovieControlModeVolumeOnly,
                                   kMPMovieControlModeHidden, kMPMovieControlModeHidden};
const int kNewerControlStyles[4] = {kMPMovieControlStyleFullscreen, kMPMovieControlStyleEmbedded,
                                    kMPMovieControlStyleNone, kMPMovieControlStyleNone};
const bool kCancelOnTouch[4] = {false, false, true, false};

// The player's controls take touches in the points of the GL view it covers.
void CoverGLView(MPMoviePlayerController* player)
{
    if (UIView* glView = FindGLView())
        player->SetViewSize(glView->GetBounds().size.width, glView->GetBounds().size.height);
}

class MoviePlayerContext;
// The context of the movie that plays; freed from the run loop once it
// finished, since it finishes from inside its own callbacks.
MoviePlayerContext* g_Context = nullptr;

// The pointer must have been a UIView* before it became void*, as Release makes sure, because the
// cast back has to name the same type.
void DeleteView(void* view)
{
    delete static_cast<UIView*>(view);
}

// A clear view over the game that stops the movie at a touch.
class CancelMovieView : public UIView
{
public:
    CancelMovieView(const CGRect& frame, MoviePlayerContext* context)
        : UIView(frame), m_Context(context), m_MovieStartTime(Now())
    {
    }
    bool TakesTouches() const override { return true; }
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    // Leaves the tree now and is freed from the run loop, since it may be
    // inside its own touch handler.
    void Release()
    {
        // Cleared first, so a touch that still arrives before the deferred delete finds no context
        // and is ignored.
        m_Context = nullptr;
        RemoveFromSuperview();
        GetMainRunLoop().PostEvent(&DeleteView, static_cast<UIView*>(this));
    }

private:
    MoviePlayerContext* m_Context;
    double m_MovieStartTime;
};

// Serves as it is for the older player API and as the base for the view controller variant.
// InitAndPlay comes first and Ended last; after Ended the object is queued for deletion and must
// not be used for another movie.
class MoviePlayerContext
{
public:
    virtual ~MoviePlayerContext() {}
    virtual void InitAndPlay(const std::string& location, const uint8_t background[4], int controlMode,
                             int scalingMode, bool cancelOnTouch)
    {
        // Set before any waiting, so a second request is refused and the game stays paused even
        // while the start is still delayed.
        g_MoviePlaying = true;
        SetPlayerPause(kPlayerPaused);
        Store(background, controlMode, scalingMode, cancelOnTouch);
        // Kept in the object because a delayed start reads it after the caller's string may be
        // gone.
        m_Location = location;
        const double elapsed = Now() - g_LastMovieEnd;
        // If the last movie ended at 10.0 and it is now 10.25, 0.25 seconds have passed and the
        // start waits 0.75 - 0.25 + 0.1 = 0.6 seconds, until 10.85. The extra tenth puts the start
        // clearly past the gap.
        if (elapsed < kMovieRestartGap)
            GetMainRunLoop().PerformAfterDelay(kMovieRestartGap - elapsed + 0.1, &StartLater, this);
        else
            ActuallyStartTheMovie(location);
    }
    virtual void ActuallyStartTheMovie(const std::string& location)
    {
        m_Player.reset(new MPMoviePlayerController(location));
        Observe(MPMoviePlayerContentPreloadDidFinishNotification, &MoviePreloadDidFinish);
        m_Player->SetBackgroundColor(m_Background[0], m_Background[1], m_Background[2], m_Background[3]);
        m_Player->SetMovieControlMode(m_ControlMode);
        m_Player->SetScalingMode(m_ScalingMode);
        CoverGLView(m_Player.get());
        Observe(MPMoviePlayerPlaybackDidFinishNotification, &MoviePlayBackDidFinish);
        m_Player->Play();
    }
    virtual void PreloadDidFinish(const MPMoviePlayerNotificationInfo* info)
    {
        // A movie that fails to load ends here. Finish releases the player, so the code below must
        // not run afterwards.
        if (info != nullptr && !info->error.empty())
        {
            ErrorString(info->error);
            Finish();
            return;
        }
        m_Player->Play();
        UIView* glView = FindGLView();
        // The cancel view appears only after preloading, so its touch delay counts from this
        // moment and not from the request.
        if (m_CancelOnTouch && glView != nullptr)
        {
            const CGRect& bounds = glView->GetBounds();
            m_CancelView = new CancelMovieView(CGRectMake(0, 0, bounds.size.width, bounds.size.height), this);
            glView->AddSubview(m_CancelView);
        }
    }
    virtual void PlayBackDidFinish() { Finish(); }
    virtual void Stop()
    {
        // Stops the player without calling Finish; on this path the clean-up is left to the
        // handler of the playback notification.
        if (m_Player != nullptr)
            m_Player->Stop();
    }
    virtual void Finish()
    {
        // The observers go first, so that stopping the player below can't lead back into Finish
        // through its playback notification.
        RemoveObservers();
        // Mended: the cancel view would stay over the game, taking its touches.
        ReleaseCancelView();
        if (m_Player != nullptr)
            m_Player->Stop();
        m_Player.reset();
        const std::vector<UIWindow*>& windows = UIWindow::GetWindows();
        if (!windows.empty())
            windows[0]->MakeKeyAndVisible();
        Ended();
    }

    MPMoviePlayerController* GetPlayer() const { return m_Player.get(); }

protected:
    void Store(const uint8_t background[4], int controlMode, int scalingMode, bool cancelOnTouch)
    {
        // Maps bytes to the range 0 to 1: 255 becomes 1.0 and 128 about 0.502.
        for (int i = 0; i < 4; ++i)
            m_Background[i] = background[i] / 255.0f;
        m_ControlMode = controlMode;
        m_ScalingMode = scalingMode;
        m_CancelOnTouch = cancelOnTouch;
    }
    void Observe(const char* name, void (*handler)(const NSNotification&, void*))
    {
        // The observer holds a bare pointer to this context, so the ID is kept and the observer
        // must be removed before the context is deleted.
        m_Observers.push_back(NSNotificationCenter::DefaultCenter().AddObserver(name, handler, this));
    }
    void RemoveObservers()
    {
        for (NSNotificationCenter::ObserverID id : m_Observers)
            NSNotificationCenter::DefaultCenter().RemoveObserver(id);
        m_Observers.clear();
    }
    void ReleaseCancelView()
    {
        // The view arranges its own deletion in Release, so the pointer is only forgotten here and
        // must not be deleted. A second call does nothing.
        if (m_CancelView != nullptr)
            m_CancelView->Release();
        m_CancelView = nullptr;
    }
    // Resumes the game and lets the context go.
    void Ended()
    {
        SetPlayerPause(kPlayerRunning);
        // The next movie on the older path measures its restart gap from this time.
        g_LastMovieEnd = Now();
        g_MoviePlaying = false;
        // A repeated call finds g_Context already null, so the deletion is queued only once.
        if (g_Context == this)
        {
            g_Context = nullptr;
            GetMainRunLoop().PostEvent(&DeleteContext, this);
        }
    }
    // Observers are registered by name alone, so notifications about another player must be
    // filtered out. Those that come after this player's release fail the test as well.
    bool IsOwnPlayer(const NSNotification& notification) const
    {
        return m_Player != nullptr && notification.object == m_Player.get();
    }

    // Stays null in the view controller variant, whose player belongs to m_Controller.
    std::unique_ptr<MPMoviePlayerController> m_Player;
    float m_Background[4] = {0, 0, 0, 1};
    int m_ControlMode = 0;
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    // Not owned: the view frees itself through Release.
    CancelMovieView* m_CancelView = nullptr;
    std::vector<NSNotificationCenter::ObserverID> m_Observers;
    std::string m_Location;

private:
    static void StartLater(void* context)
    {
        MoviePlayerContext* self = static_cast<MoviePlayerContext*>(context);
        // The call is virtual and uses the stored location, as the run loop passes on nothing but
        // the context pointer.
        self->ActuallyStartTheMovie(self->m_Location);
    }
    static void MoviePreloadDidFinish(const NSNotification& notification, void* context)
    {
        MoviePlayerContext* self = static_cast<MoviePlayerContext*>(context);
        if (self->IsOwnPlayer(notification))
            self->PreloadDidFinish(static_cast<const MPMoviePlayerNotificationInfo*>(notification.userInfo));
    }
    static void MoviePlayBackDidFinish(const NSNotification& notification, void* context)
    {
        MoviePlayerContext* self = static_cast<MoviePlayerContext*>(context);
        if (self->IsOwnPlayer(notification))
            self->PlayBackDidFinish();
    }
    static void DeleteContext(void* context) { delete static_cast<MoviePlayerContext*>(context); }
};

void CancelMovieView::TouchesEnded(const UITouchSet&, const UIEvent&)
{
    // A view created at 20.0 ignores a touch at 20.3 and accepts one at 20.5. This keeps the touch
    // that started the movie from ending it at once.
    if (m_Context == nullptr || Now() - m_MovieStartTime < kCancelTouchDelay)
        return;
    MoviePlayerContext* context = m_Context;
    RemoveFromSuperview();
    // In the view controller variant Stop runs Finish, which calls Release on this very view while
    // the handler is still running.
    context->Stop();
}

class MoviePlayerContext_OS_3_2 : public MoviePlayerContext
{
public:
    explicit MoviePlayerContext_OS_3_2(MovieViewControllerFactory factory) : m_Factory(factory) {}

    void InitAndPlay(const std::string& location, const uint8_t background[4], int controlMode, int scalingMode,
                     bool cancelOnTouch) override
    {
        // Unlike the base version, this one starts at once and doesn't wait for kMovieRestartGap.
        g_MoviePlaying = true;
        SetPlayerPause(kPlayerPaused);
        m_Controller.reset();
        m_Player.reset();
        m_CancelView = nullptr;
        Store(background, controlMode, scalingMode, cancelOnTouch);
        ActuallyStartTheMovie(location);
    }
    void ActuallyStartTheMovie(const std::string& location) override
    {
        m_Controller.reset(m_Factory(location));
        MPMoviePlayerController* player = m_Controller != nullptr ? m_Controller->GetMoviePlayer() : nullptr;
        const std::vector<UIWindow*>& windows = UIWindow::GetWindows();
        UIViewController* root = windows.empty() ? nullptr : windows[0]->GetRootViewController();
        // Covers both a factory that returned no controller and a controller without a player.
        // Finish accepts either and resumes the game.
        if (player == nullptr)
        {
            // Mended: no notification would ever end this movie.
            ErrorString("The movie view controller has no movie player; the movie is not played");
            Finish();
            return;
        }
        player->SetBackgroundColor(m_Background[0], m_Background[1], m_Background[2], m_Background[3]);
        player->SetControlStyle(kMPMovieControlStyleEmbedded);
        player->SetControlStyle(m_ControlMode);
        player->SetScalingMode(m_ScalingMode);
        CoverGLView(player);
        // The end of playback and leaving full screen both lead to Finish, which removes both
        // observers.
        Observe(MPMoviePlayerPlaybackDidFinishNotification, &PlaybackEnded);
        Observe(MPMoviePlayerDidExitFullscreenNotification, &PlaybackEnded);
        if (root != nullptr)
            root->PresentModalViewController(m_Controller.get(), true);
        if (m_CancelOnTouch && !windows.empty())
        {
            const CGRect& bounds = windows[0]->GetBounds();
            m_CancelView = new CancelMovieView(CGRectMake(0, 0, bounds.size.width, bounds.size.height), this);
            windows[0]->AddSubview(m_CancelView);
        }
        player->Play();
    }
    void PreloadDidFinish(const MPMoviePlayerNotificationInfo*) override {}
    void PlayBackDidFinish() override { Finish(); }
    // Goes straight to Finish, so a touch on the cancel view ends the movie without waiting for a
    // notification.
    void Stop() override { Finish(); }
    void Finish() override
    {
        ReleaseCancelView();
        if (MPMoviePlayerController* player = m_Controller != nullptr ? m_Controller->GetMoviePlayer() : nullptr)
        {
            player->Pause();
            player->Stop();
        }
        RemoveObservers();
        m_Controller.reset();
        Ended();
    }

    MPMoviePlayerController* GetControllerPlayer() const
    {
        return m_Controller != nullptr ? m_Controller->GetMoviePlayer() : nullptr;
    }

private:
    static void PlaybackEnded(const NSNotification& notification, void* context)
    {
        MoviePlayerContext_OS_3_2* self = static_cast<MoviePlayerContext_OS_3_2*>(context);
        // Compares with the controller's player, because IsOwnPlayer looks at m_Player, which is
        // null in this class.
        if (notification.object == self->GetControllerPlayer())
            self->PlayBackDidFinish();
    }

    MovieViewControllerFactory m_Factory;
    std::unique_ptr<MPMoviePlayerViewController> m_Controller;
};

// The movie view controller class of the host for this system.
MovieViewControllerFactory FindHostMovieViewController()
{
    const char* name = CompareVersionNumbers(GetSystemVersion(), "6.0") >= 0 ? "OrrexVideoViewController_IOS6"
                                                                              : "OrrexVideoViewController_preIOS6";
    MovieViewControllerFactory factory = FindMovieViewControllerClass(name);
    // Null from here means the host has none of these classes, and the caller then takes the older
    // player path.
    return factory != nullptr ? factory : FindMovieViewControllerClass("OrrexVideoViewController");
}
} // namespace

bool PlayFullScreenMovie(const std::string& path, const unsigned char background[4], int controlMode,
                         int scalingMode)
{
    // The function returns true on all paths, including refused requests, so its result doesn't
    // tell whether a movie started.
    if (g_MoviePlaying || path.empty())
        return true;
    // The system without MediaPlayer: inert, as the older path would pause
    // the game with no movie to end it.
    if (!MPMoviePlayerController::IsAvailable())
        return true;
    // The control mode indexes four-entry tables further down, so it has to be checked before they
    // are read.
    if (controlMode < 0 || controlMode > 3 || scalingMode < 0 || scalingMode > 3)
    {
        ErrorString(FormatString("PlayFullScreenMovie: control mode %d or scaling mode %d is not 0 to 3",
                                 controlMode, scalingMode));
        return true;
    }
    const bool isURL = path.find("://") != std::string::npos;
    std::string location = path;
    if (!isURL)
    {
        // "intro.mp4" becomes "Data/Raw/intro.mp4" and then gets the bundle path in front, while
        // "/movies/intro.mp4" stays as it is. Reading path[0] relies on the check for an empty
        // path above.
        location = path[0] == '/' ? path : "Data/Raw/" + path;
        location = location[0] == '/' ? location : GetBundlePath() + "/" + location;
    }
    MovieViewControllerFactory factory = FindHostMovieViewController();
    CloseKeyboard();
    MoviePlayerContext* context =
        factory != nullptr ? new MoviePlayerContext_OS_3_2(factory) : new MoviePlayerContext();
    // Must be set before InitAndPlay, since a movie without a player finishes inside that call and
    // Ended deletes the context only if it is the current one.
    g_Context = context;
    const bool newer = factory != nullptr;
    context->InitAndPlay(location, background, newer ? kNewerControlStyles[controlMode] : kOlderControlModes[controlMode],
                         scalingMode, kCancelOnTouch[controlMode]);
    return true;
}

bool IsMoviePlaying()
{
    return g_MoviePlaying;
}

bool ComposeCoveringMovie(MovieScreen* screen, int width, int height)
{
    if (!g_MoviePlaying)
        return false;
    MPMoviePlayerController* player = MPMoviePlayerController::GetNewestPlayer();
    // The playing flag is already set during a delayed start, when there may be no player to draw
    // yet.
    if (player == nullptr)
        return false;
    player->ComposeScreen(screen, width, height);
    return true;
}

void SetMovieClockForTests(double (*clock)())
{
    // Passing null returns to the engine's own time.
    g_Clock = clock;
}

void ResetMovieState()
{
    // Resets only the end time; a movie that is playing keeps its flag and context.
    g_LastMovieEnd = 0.0;
}
