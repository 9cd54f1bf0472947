#pragma once
// MediaPlayer's movie player in place of the system's: present only when the
// simulated device's profile says "mediaPlayer": true. Play opens and
// decodes the movie on a thread of its own and shows each picture at its
// time; the notifications below reach the default notification centre on
// the main run loop, with the player as their object. Main thread, except
// where said.

#include "Platform/mediaplayer/MoviePicture.h"
#include "Platform/mediaplayer/MovieScreen.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <memory>
#include <string>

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
    void SetMovieControlMode(int mode) { m_ControlMode = mode; }
    int GetControlStyle() const { return m_ControlStyle; }
    void SetControlStyle(int style) { m_ControlStyle = style; }
    int GetScalingMode() const { return m_ScalingMode; }
    void SetScalingMode(int mode) { m_ScalingMode = mode; }

    // Starts loading and playing; a second call does nothing.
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

    // Every player alive, newest last (the host shows the frontmost one).
    static MPMoviePlayerController* GetNewestPlayer();

private:
    struct Shared;
    static void* Decode(void* player);
    void JoinDecoder();

    std::string m_ContentURL;
    uint8_t m_Background[3] = {0, 0, 0};
    int m_ControlMode = kMPMovieControlModeDefault;
    int m_ControlStyle = kMPMovieControlStyleFullscreen;
    int m_ScalingMode = kMPMovieScalingModeAspectFit;
    bool m_Started = false;
    bool m_Joined = false;
    std::atomic<bool> m_Paused{false};
    std::atomic<int> m_ShownPictures{0};
    std::shared_ptr<Shared> m_Shared;
    mutable Mutex m_PictureMutex;
    MoviePicture m_Picture;
    Thread m_Decoder;
};
