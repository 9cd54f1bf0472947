/*
 * Plays a movie with one decoder thread per player, while the controls, drawing and notifications
 * belong to the main thread. Play starts the thread, which decodes a picture, waits for its time
 * and swaps it in under a mutex; ComposeScreen copies it out under the same mutex and draws it
 * with the controls. Notifications are posted to the main run loop and dropped if the player has
 * gone by then. Stop and the decoder's own end share one flag, so a player announces its finish
 * once. A player plays its movie once: after the end or a Stop, Play does not start it again.
 */
#include "Platform/mediaplayer/MPMoviePlayerController.h"

#include "Platform/mediaplayer/MovieControls.h"
#include "Platform/mediaplayer/MovieDecoder.h"
#include "Platform/mediaplayer/MoviePicture.h"
#include "Platform/mediaplayer/MovieSoundTrack.h"
#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <vector>

const char* const MPMoviePlayerContentPreloadDidFinishNotification = "MPMoviePlayerContentPreloadDidFinishNotification";
const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
// Longest sleep between looks at a stop or pause request. [Units: s]
const double kPollInterval = 0.005;

// The clock pictures are shown by; null: the real one.
std::atomic<double (*)()> g_PlaybackClock{nullptr};

// Pictures are timed by this clock, which a test or recording can replace; the decoder reads it
// from its own thread, so the pointer is atomic.
double PlaybackNow()
{
    double (*clock)() = g_PlaybackClock.load();
    return clock != nullptr ? clock() : GetTimeSinceStartup();
}

// In order of creation, which is what GetNewestPlayer relies on.
std::vector<MPMoviePlayerController*>& Players()
{
    // Never destroyed: a MPMoviePlayerController held by another static leaves it at exit.
    static std::vector<MPMoviePlayerController*>* players = new std::vector<MPMoviePlayerController*>();
    return *players;
}
} // namespace

// What the decoder thread's postings need after the player may be gone: the
// owner is cleared (main thread) when the player is destroyed.
struct MPMoviePlayerController::Shared
{
    MPMoviePlayerController* owner;
    // Set with exchange by whichever of Stop and the decoder gets there first; the other sees true
    // and posts nothing.
    std::atomic<bool> finishPosted{false};
};

namespace
{
// One queued notification. The owner pointer leads into the shared block, and keep holds that
// block alive until delivery even when the player has been destroyed.
struct Posting
{
    std::shared_ptr<void> keep;
    MPMoviePlayerController** owner;
    const char* name;
    MPMoviePlayerNotificationInfo info;
};

void Deliver(void* data)
{
    // Takes ownership at once, so the posting is freed on the early return too.
    std::unique_ptr<Posting> posting(static_cast<Posting*>(data));
    if (*posting->owner == nullptr)
        return;
    NSNotificationCenter::DefaultCenter().PostNotification(posting->name, *posting->owner, &posting->info);
}
} // namespace

// Lies on the first window over what the movie covers while it plays, and
// hands the touches that end on it to the player's controls.
class MPMoviePlayerController::ControlsView : public UIView
{
public:
    ControlsView(const CGRect& frame, MPMoviePlayerController* player) : UIView(frame), m_Player(player) {}
    bool TakesTouches() const override { return true; }
    void TouchesEnded(const UITouchSet& touches, const UIEvent&) override
    {
        for (const UITouch* touch : touches)
            if (m_Player != nullptr)
                m_Player->TouchControls(touch->location.x, touch->location.y);
    }
    // Leaves the window now and is freed from the run loop, since a touch
    // on it may be what ends the movie.
    void Release()
    {
        // The player is forgotten first, so touches still being handled do nothing. Deleting the
        // view directly would free it beneath its own TouchesEnded.
        m_Player = nullptr;
        RemoveFromSuperview();
        GetMainRunLoop().PostEvent(&Delete, this);
    }

private:
    static void Delete(void* view) { delete static_cast<ControlsView*>(view); }
    MPMoviePlayerController* m_Player;
};

bool MPMoviePlayerController::IsAvailable()
{
    return GetSimulatedDevice().mediaPlayer;
}

// The decoder thread is named here but starts with the first Play.
MPMoviePlayerController::MPMoviePlayerController(const std::string& contentURL)
    : m_ContentURL(contentURL), m_ScalingMode(kMPMovieScalingModeAspectFit), m_SoundTrack(new MovieSoundTrack()),
      m_Shared(std::make_shared<Shared>()), m_Picture(new MoviePicture())
{
    m_Shared->owner = this;
    Players().push_back(this);
    m_Decoder.SetName("MoviePlayer");
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    // The thread is joined before anything else goes, since it uses the sound track, the picture
    // and the shared block through this object. Clearing the owner afterwards silences
    // notifications still in the queue.
    JoinDecoder();
    m_SoundTrack->Stop();
    HideControls();
    m_Shared->owner = nullptr;
    std::vector<MPMoviePlayerController*>& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void MPMoviePlayerController::SetBackgroundColor(float r, float g, float b, float)
{
    const float rgb[3] = {r, g, b};
    // Clamped before scaling so the byte cannot wrap: 0.5 gives 127.5, rounded to 128, and 1.7
    // gives 255. The fourth argument, unnamed, is ignored.
    for (int i = 0; i < 3; ++i)
        m_Background[i] = uint8_t(std::lround(std::min(std::max(rgb[i], 0.0f), 1.0f) * 255.0f));
}

void MPMoviePlayerController::GetBackgroundColor(uint8_t rgb[3]) const
{
    std::copy(m_Background, m_Background + 3, rgb);
}

MovieControlsKind MPMoviePlayerController::GetControlsKind() const
{
    // Both a mode and a style are kept, and the flag chooses which of them decides the controls.
    return m_UsesControlMode ? MovieControlsForMode(m_ControlMode) : MovieControlsForStyle(m_ControlStyle);
}

SoundKit::Channel MPMoviePlayerController::GetSoundChannel() const
{
    return m_SoundTrack->GetChannel();
}

void MPMoviePlayerController::Play()
{
    // On a started player this is all Play does: it lifts the pause and the waiting decoder goes
    // on.
    m_Paused = false;
    m_SoundTrack->SetPaused(false);
    if (m_Started)
        return;
    m_Started = true;
    ShowControls();
    // Minus infinity means a picture is owed now, so WaitForPicturesDue waits for the first one.
    // It is set before the thread starts, which would otherwise race with it.
    m_NextPictureDue = -HUGE_VAL;
    m_Decoder.Run(&Decode, this);
}

void MPMoviePlayerController::Pause()
{
    // The decoder sees the flag at its next look and holds its clock; the thread itself keeps
    // running.
    m_Paused = true;
    m_SoundTrack->SetPaused(true);
}

void MPMoviePlayerController::SetVolume(float volume)
{
    m_Volume = std::min(std::max(volume, 0.0f), 1.0f);
    m_SoundTrack->SetVolume(m_Volume);
}

MovieControlAction MPMoviePlayerController::TouchControls(double x, double y)
{
    if (m_ControlsView == nullptr)
        return kMovieControlNothing;
    // The position is tested against the view's own size, so the controls answer where they lie
    // over the movie.
    const CGRect& bounds = m_ControlsView->GetBounds();
    float level = 0.0f;
    const MovieControlAction action =
        HitMovieControls(GetControlsKind(), bounds.size.width, bounds.size.height, x, y, &level);
    // Stop releases the controls view, so neither it nor the bounds reference may be used after
    // this branch.
    if (action == kMovieControlDone)
        Stop();
    else if (action == kMovieControlPlayPause && m_Paused)
        Play();
    else if (action == kMovieControlPlayPause)
        Pause();
    else if (action == kMovieControlVolume)
        SetVolume(level);
    return action;
}

void MPMoviePlayerController::ShowControls()
{
    const std::vector<UIWindow*>& windows = UIWindow::GetWindows();
    // Does nothing for a kind without controls, before a window exists, or when the view is
    // already up.
    if (GetControlsKind() == kMovieControlsNone || windows.empty() || m_ControlsView != nullptr)
        return;
    const CGRect& bounds = windows[0]->GetBounds();
    // A view size of zero or less stands for the whole window, decided separately for width and
    // height.
    const float width = m_ViewWidth > 0.0f ? m_ViewWidth : bounds.size.width;
    const float height = m_ViewHeight > 0.0f ? m_ViewHeight : bounds.size.height;
    m_ControlsView = new ControlsView(CGRectMake(0, 0, width, height), this);
    windows[0]->AddSubview(m_ControlsView);
}

void MPMoviePlayerController::HideControls()
{
    if (m_ControlsView != nullptr)
        m_ControlsView->Release();
    m_ControlsView = nullptr;
}

void MPMoviePlayerController::Stop()
{
    // Joining comes first, so the decoder can no longer start the sound or post its own finish
    // while the rest is taken down.
    JoinDecoder();
    m_SoundTrack->Stop();
    HideControls();
    // A player that was never started has nothing to finish. If the movie already ended by itself
    // the flag is set, and no second notice goes out.
    if (m_Started && !m_Shared->finishPosted.exchange(true))
        GetMainRunLoop().PostEvent(&Deliver, new Posting{m_Shared, &m_Shared->owner,
                                                         MPMoviePlayerPlaybackDidFinishNotification, {}});
}

void MPMoviePlayerController::JoinDecoder()
{
    // Also a decoder that already returned is joined.
    if (m_Started && !m_Joined)
    {
        m_Decoder.WaitForExit(true);
        m_Joined = true;
    }
}

void MPMoviePlayerController::ComposeScreen(MovieScreen* screen, int width, int height) const
{
    // The picture is shared, never written: it is drawn outside the lock.
    MoviePicture picture;
    {
        MutexAutoLock lock(m_PictureMutex);
        picture = *m_Picture;
    }
    screen->Compose(picture, m_ScalingMode, m_Background, width, height);
    const MovieControlsKind kind = GetControlsKind();
    if (kind == kMovieControlsNone)
        return;
    MovieControlsState state;
    state.playing = !m_Paused;
    // Read once into a local, since the decoder thread may set it between the test and the
    // division.
    const double duration = m_Duration;
    // A picture at 30 s of a 120 s movie gives 0.25. Until the duration is known, or if it is
    // zero, the bar stays at the start.
    state.progress = duration > 0.0 ? picture.time / duration : 0.0;
    state.volume = m_Volume;
    DrawMovieControls(screen, kind, state);
}

void MPMoviePlayerController::SetPlaybackClock(double (*clock)())
{
    g_PlaybackClock = clock;
}

void MPMoviePlayerController::WaitForPicturesDue(double now, double maxWaitSeconds)
{
    // The deadline uses real time, since a replaced clock may stand still during the wait. It is
    // shared by all players, so the total wait is bounded, not the wait for each.
    const double giveUp = GetTimeSinceStartup() + maxWaitSeconds;
    for (MPMoviePlayerController* player : Players())
    {
        // Waits while a player owes a picture whose time has come. With now at 10.0 a player due
        // at 9.96 is waited for and one due at 10.04 is not; plus infinity, used for paused and
        // ended players, passes at once.
        while (player->m_NextPictureDue <= now && !player->m_Paused && GetTimeSinceStartup() < giveUp)
            Thread::Sleep(0.0005);
    }
}

MPMoviePlayerController* MPMoviePlayerController::GetNewestPlayer()
{
    return Players().empty() ? nullptr : Players().back();
}

// The decoder thread's body. It may use the player freely because Stop and the destructor join it
// before they take anything down.
void* MPMoviePlayerController::Decode(void* data)
{
    MPMoviePlayerController* player = static_cast<MPMoviePlayerController*>(data);
    Thread& thread = player->m_Decoder;
    Shared& shared = *player->m_Shared;
    auto post = [&](const char* name, const std::string& error) {
        // Called on the decoder thread: the notice is queued, and Deliver runs it from the main
        // run loop.
        GetMainRunLoop().PostEvent(&Deliver, new Posting{player->m_Shared, &shared.owner, name, {error}});
    };

    MovieDecoder decoder;
    std::string error;
    if (!decoder.Open(player->m_ContentURL, &error))
    {
        // No picture will come, so waiters must not be held. The preload notice carries the error,
        // and the finish notice follows so that listeners waiting for the end still get it.
        player->m_NextPictureDue = HUGE_VAL;
        post(MPMoviePlayerContentPreloadDidFinishNotification, error);
        if (!shared.finishPosted.exchange(true))
            post(MPMoviePlayerPlaybackDidFinishNotification, "");
        return nullptr;
    }
    post(MPMoviePlayerContentPreloadDidFinishNotification, "");
    player->m_Duration = decoder.GetDuration();
    // The sound track reads an input of its own, so that its samples never
    // wait for a picture.
    const bool hasSound = player->m_SoundTrack->Open(player->m_ContentURL);

    // The clock time at which picture time zero falls. Taken after opening, so time spent opening
    // the inputs does not make the first pictures late.
    double start = PlaybackNow();
    double shownTime = 0.0;
    MoviePicture next;
    while (!thread.IsQuitSignaled() && decoder.NextPicture(&next))
    {
        // Wait for the picture's time; a pause holds the clock.
        while (!thread.IsQuitSignaled())
        {
            const double pauseStart = PlaybackNow();
            // A paused player owes no picture, so WaitForPicturesDue skips it.
            if (player->m_Paused)
                player->m_NextPictureDue = HUGE_VAL;
            while (player->m_Paused && !thread.IsQuitSignaled())
                Thread::Sleep(kPollInterval);
            // Moves the start by the time spent paused. With start at 100 and a picture at 2 s, a
            // pause of 5 s moves start to 105 and the picture to 107, so it is not rushed. Without
            // a pause almost nothing is added.
            start += PlaybackNow() - pauseStart;
            player->m_NextPictureDue = start + next.time;
            const double wait = start + next.time - PlaybackNow();
            if (wait <= 0.0)
                break;
            // Long waits are cut into short sleeps, so a stop or pause is noticed within about 5
            // ms instead of at the next picture.
            Thread::Sleep(std::min(wait, kPollInterval));
        }
        if (thread.IsQuitSignaled())
            break;
        // Taken before the swap, after which next holds the previous picture and its time.
        const double pictureTime = next.time;
        {
            MutexAutoLock lock(player->m_PictureMutex);
            std::swap(*player->m_Picture, next);
        }
        // The sound starts with the first picture.
        if (hasSound && player->m_ShownPictures == 0)
        {
            player->m_SoundTrack->Start(player->m_Paused);
            // Volume and pause are applied after the start, so settings made before the first
            // picture take effect.
            player->m_SoundTrack->SetVolume(player->m_Volume);
            player->m_SoundTrack->SetPaused(player->m_Paused);
        }
        else if (hasSound && g_PlaybackClock.load() != nullptr)
            player->m_SoundTrack->StepMix(pictureTime - shownTime);
        shownTime = pictureTime;
        ++player->m_ShownPictures;
        // The next picture's time is not known until it is decoded, so it counts as owed and
        // waiters hold on for it.
        player->m_NextPictureDue = -HUGE_VAL;
    }
    // Releases waiters, whether the movie ended or was stopped.
    player->m_NextPictureDue = HUGE_VAL;
    // At the end of the pictures the movie ends, and its sound with it.
    player->m_SoundTrack->Stop();
    // After a quit request this stays silent: Stop posts the finish itself once the join returns,
    // and a player being destroyed posts none.
    if (!thread.IsQuitSignaled() && !shared.finishPosted.exchange(true))
        post(MPMoviePlayerPlaybackDidFinishNotification, "");
    return nullptr;
}
