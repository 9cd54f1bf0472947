#pragma once
// MediaPlayer's movie player in place of the system's: present only when the
// simulated device's profile says "mediaPlayer": true. Play opens and
// decodes the movie on a thread of its own and shows each picture at its
// time, its sound track playing through the sound kit meanwhile; the
// notifications below reach the default notification centre on the main
// run loop, with the player as their object. The controls its control mode
// (older API) or style (newer API) asks for are drawn over the movie and
// take touches on the application's first window while it plays. Main
// thread, except where said.

#include "Platform/mediaplayer/MovieScreen.h"
#include "Platform/soundkit/SoundKit.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

struct MoviePicture;
class MovieSoundTrack;
enum MovieControlsKind : int;
enum MovieControlAction : int;

// Posted once the input was opened, or could not be: then its userInfo is a
// MPMoviePlayerNotificationInfo with the error.
extern const char* const MPMoviePlayerContentPreloadDidFinishNotification;
// Posted when the movie ends or the player is stopped.
extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;

struct MPMoviePlayerNotificationInfo
{
    // The system's localized description of what went wrong; empty for none.
    std::string error;
};

// The older API's control modes and the newer API's control styles.
enum MPMovieControlMode
{
    kMPMovieControlModeDefault = 0,
    kMPMovieControlModeVolumeOnly = 1,
    kMPMovieControlModeHidden = 2,
};
enum MPMovieControlStyle
{
    kMPMovieControlStyleNone = 0,
    kMPMovieControlStyleEmbedded = 1,
    kMPMovieControlStyleFullscreen = 2,
};

class MPMoviePlayerController
{
public:
    // Whether the system has the movie player classes.
    static bool IsAvailable();

    // A file path or URL ("file:", "http:", "https:").
    explicit MPMoviePlayerController(const std::string& contentURL);
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    const std::string& GetContentURL() const { return m_ContentURL; }
    // The colour around the picture, and the background view's. [Units: 0 to 1]
    void SetBackgroundColor(float r, float g, float b, float a);
    void GetBackgroundColor(uint8_t rgb[3]) const;
    int GetMovieControlMode() const { return m_ControlMode; }
    // Setting a mode makes the player the older API's: the mode, not the
    // style, then picks its controls.
    void SetMovieControlMode(int mode)
    {
        m_ControlMode = mode;
        m_UsesControlMode = true;
    }
    int GetControlStyle() const { return m_ControlStyle; }
    void SetControlStyle(int style) { m_ControlStyle = style; }
    int GetScalingMode() const { return m_ScalingMode; }
    void SetScalingMode(int mode) { m_ScalingMode = mode; }

    MovieControlsKind GetControlsKind() const;
    // The size of what the movie covers, in the points touches come in (the
    // host's GL view); by default the first window's bounds. Before Play.
    void SetViewSize(float width, float height)
    {
        m_ViewWidth = width;
        m_ViewHeight = height;
    }

    // Starts loading and playing; a second call resumes a paused movie.
    void Play();
    // Holds the current picture; Play resumes.
    void Pause();
    // Ends playback (the playback-finished notification follows); the last
    // picture stays.
    void Stop();

    // Draws what a screen of that size shows now: the picture placed by the
    // scaling mode over the background colour. Any thread, one screen per
    // thread.
    void ComposeScreen(MovieScreen* screen, int width, int height) const;
    // Pictures shown so far. Any thread.
    int GetShownPictureCount() const { return m_ShownPictures; }
    bool IsPaused() const { return m_Paused; }
    // The sound track's channel of the sound kit while it plays, else 0. Any thread.
    SoundKit::Channel GetSoundChannel() const;
    // The sound track's volume, as the volume control sets it. [Units: 0 to 1]
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    // A touch on the controls at a point of the covered view (its points);
    // what it did.
    MovieControlAction TouchControls(double x, double y);

    // Every player alive, newest last (the host shows the frontmost one).
    static MPMoviePlayerController* GetNewestPlayer();
    // The clock pictures are shown by, read on the decoder threads: the real
    // one by default (null restores it); a run with a fixed frame time gives
    // its frames' clock, so that a movie takes as many frames as its length,
    // and its sound is then mixed by its pictures' times. [Units: s]
    static void SetPlaybackClock(double (*clock)());
    // With the frames' clock: waits until every playing movie has shown the
    // pictures due by that clock's `now`, so that a movie shows (and mixes)
    // the same pictures in the same frames however fast its decoder runs;
    // at most `maxWaitSeconds` of real time. Main thread.
    static void WaitForPicturesDue(double now, double maxWaitSeconds);

private:
    struct Shared;
    class ControlsView;
    static void* Decode(void* player);
    void JoinDecoder();
    void ShowControls();
    void HideControls();

    std::string m_ContentURL;
    uint8_t m_Background[3] = {0, 0, 0};
    int m_ControlMode = kMPMovieControlModeDefault;
    int m_ControlStyle = kMPMovieControlStyleFullscreen;
    int m_ScalingMode;
    bool m_UsesControlMode = false;
    float m_ViewWidth = 0.0f, m_ViewHeight = 0.0f; // 0: the first window's
    std::atomic<float> m_Volume{1.0f}; // read by the decoder thread and the composing one
    std::atomic<double> m_Duration{0.0}; // [Units: s] 0 while unknown
    ControlsView* m_ControlsView = nullptr;
    std::unique_ptr<MovieSoundTrack> m_SoundTrack;
    bool m_Started = false;
    bool m_Joined = false;
    std::atomic<bool> m_Paused{false};
    std::atomic<int> m_ShownPictures{0};
    // The playback clock's time of the picture the decoder waits for:
    // -infinity while it opens the movie or decodes a picture, +infinity
    // while paused or not decoding. [Units: s]
    std::atomic<double> m_NextPictureDue{HUGE_VAL};
    std::shared_ptr<Shared> m_Shared;
    mutable Mutex m_PictureMutex;
    std::unique_ptr<MoviePicture> m_Picture;
    Thread m_Decoder;
};
