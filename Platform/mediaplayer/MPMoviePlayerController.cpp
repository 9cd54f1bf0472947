#include "Platform/mediaplayer/MPMoviePlayerController.h"

#include "Platform/mediaplayer/MovieDecoder.h"
#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/SimulatedDevice.h"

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
    std::atomic<bool> finishPosted{false};
};

namespace
{
struct Posting
{
    std::shared_ptr<void> keep;
    MPMoviePlayerController** owner;
    const char* name;
    MPMoviePlayerNotificationInfo info;
};

void Deliver(void* data)
{
    std::unique_ptr<Posting> posting(static_cast<Posting*>(data));
    if (*posting->owner == nullptr)
        return;
    NSNotificationCenter::DefaultCenter().PostNotification(posting->name, *posting->owner, &posting->info);
}
} // namespace

bool MPMoviePlayerController::IsAvailable()
{
    return GetSimulatedDevice().mediaPlayer;
}

MPMoviePlayerController::MPMoviePlayerController(const std::string& contentURL)
    : m_ContentURL(contentURL), m_Shared(std::make_shared<Shared>())
{
    m_Shared->owner = this;
    Players().push_back(this);
    m_Decoder.SetName("MoviePlayer");
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    JoinDecoder();
    m_Shared->owner = nullptr;
    std::vector<MPMoviePlayerController*>& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void MPMoviePlayerController::SetBackgroundColor(float r, float g, float b, float)
{
    const float rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        m_Background[i] = uint8_t(std::lround(std::min(std::max(rgb[i], 0.0f), 1.0f) * 255.0f));
}

void MPMoviePlayerController::GetBackgroundColor(uint8_t rgb[3]) const
{
    std::copy(m_Background, m_Background + 3, rgb);
}

void MPMoviePlayerController::Play()
{
    m_Paused = false;
    if (m_Started)
        return;
    m_Started = true;
    m_Decoder.Run(&Decode, this);
}

void MPMoviePlayerController::Pause()
{
    m_Paused = true;
}

void MPMoviePlayerController::Stop()
{
    JoinDecoder();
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
        picture = m_Picture;
    }
    screen->Compose(picture, m_ScalingMode, m_Background, width, height);
}

MPMoviePlayerController* MPMoviePlayerController::GetNewestPlayer()
{
    return Players().empty() ? nullptr : Players().back();
}

void* MPMoviePlayerController::Decode(void* data)
{
    MPMoviePlayerController* player = static_cast<MPMoviePlayerController*>(data);
    Thread& thread = player->m_Decoder;
    Shared& shared = *player->m_Shared;
    auto post = [&](const char* name, const std::string& error) {
        GetMainRunLoop().PostEvent(&Deliver, new Posting{player->m_Shared, &shared.owner, name, {error}});
    };

    MovieDecoder decoder;
    std::string error;
    if (!decoder.Open(player->m_ContentURL, &error))
    {
        post(MPMoviePlayerContentPreloadDidFinishNotification, error);
        if (!shared.finishPosted.exchange(true))
            post(MPMoviePlayerPlaybackDidFinishNotification, "");
        return nullptr;
    }
    post(MPMoviePlayerContentPreloadDidFinishNotification, "");

    double start = GetTimeSinceStartup();
    MoviePicture next;
    while (!thread.IsQuitSignaled() && decoder.NextPicture(&next))
    {
        // Wait for the picture's time; a pause holds the clock.
        while (!thread.IsQuitSignaled())
        {
            const double pauseStart = GetTimeSinceStartup();
            while (player->m_Paused && !thread.IsQuitSignaled())
                Thread::Sleep(kPollInterval);
            start += GetTimeSinceStartup() - pauseStart;
            const double wait = start + next.time - GetTimeSinceStartup();
            if (wait <= 0.0)
                break;
            Thread::Sleep(std::min(wait, kPollInterval));
        }
        if (thread.IsQuitSignaled())
            break;
        {
            MutexAutoLock lock(player->m_PictureMutex);
            std::swap(player->m_Picture, next);
        }
        ++player->m_ShownPictures;
    }
    if (!thread.IsQuitSignaled() && !shared.finishPosted.exchange(true))
        post(MPMoviePlayerPlaybackDidFinishNotification, "");
    return nullptr;
}
