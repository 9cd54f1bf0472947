#pragma once
// Our simulated GameKit: the local player, other players and their photos,
// scores and leaderboards, achievements and their descriptions, and the two
// Game Center screens, answering from the device profile's "gameKit" object
// (README.md). Without that object the system has no GameKit: GKIsAvailable
// is false and nothing here may be asked for.
//
// Requests are made on the main thread. Every completion runs later, on the
// kit's completion thread (an engine Thread), or on the main run loop when
// the profile says "completions": "main"; completions run one at a time in
// request order. Errors carry GKErrorDomain; a failure the profile's
// "errors" or a `gamekit error` line scripts for an operation comes with
// code 1 and that text, until cleared.

#include "Platform/uikit/NSError.h"
#include "Platform/uikit/UIImage.h"
#include "Platform/uikit/UIViewController.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern const char* const GKErrorDomain;
// The code of a photo load for a player who has none.
const int kGKErrorNoPhoto = 3;

// The kit's answer size for photos. [Units: pixels]
enum GKPhotoSize
{
    kGKPhotoSizeSmall = 0,
    kGKPhotoSizeNormal = 1,
};

typedef std::function<void(const NSError* error)> GKErrorHandler;
typedef std::function<void(std::shared_ptr<UIImage> image, const NSError* error)> GKImageHandler;

class GKPlayer
{
public:
    std::string playerID;
    std::string alias;

    // The player's photo; kGKErrorNoPhoto without one. With a scripted
    // "loadPhoto" failure the player's photo, when it has one, comes with the
    // error as the cached picture.
    void LoadPhotoForSize(GKPhotoSize size, GKImageHandler completion) const;

    typedef std::function<void(const std::vector<std::shared_ptr<GKPlayer>>* players, const NSError* error)>
        PlayersHandler;
    // The known players among the IDs, in the IDs' order; unknown IDs are
    // left out; null players on error.
    static void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersHandler completion);
};

class GKLocalPlayer
{
public:
    static GKLocalPlayer& LocalPlayer();

    // Empty until authenticated. Any thread.
    std::string GetAlias() const;
    std::string GetPlayerID() const;
    void LoadPhotoForSize(GKPhotoSize size, GKImageHandler completion) const;

    bool IsAuthenticated() const;
    bool IsUnderage() const;
    // Succeeds (and the player stays authenticated) unless failure is
    // scripted for "authenticate".
    void AuthenticateWithCompletionHandler(GKErrorHandler completion);
    // The friends' IDs (null on error).
    void LoadFriendsWithCompletionHandler(
        std::function<void(const std::vector<std::string>* identifiers, const NSError* error)> completion);
};

class GKScore
{
public:
    explicit GKScore(const std::string& category) : category(category) {}
    std::string category;
    int64_t value = 0;
    // [Units: seconds since 1970]
    double date = 0.0;
    std::string formattedValue;
    std::string playerID;
    int rank = 0;

    // Files the score as the local player's in its category's board (best
    // value kept), dated now.
    void ReportScoreWithCompletionHandler(GKErrorHandler completion);
};

struct GKRange
{
    int location = 1;
    int length = 25;
};

enum GKLeaderboardTimeScope
{
    kGKLeaderboardTimeScopeToday = 0,
    kGKLeaderboardTimeScopeWeek = 1,
    kGKLeaderboardTimeScopeAllTime = 2,
};

enum GKLeaderboardPlayerScope
{
    kGKLeaderboardPlayerScopeGlobal = 0,
    kGKLeaderboardPlayerScopeFriendsOnly = 1,
};

class GKLeaderboard
{
public:
    GKLeaderboard() = default;
    // A board of only those players' scores.
    explicit GKLeaderboard(const std::vector<std::string>& playerIDs) : playerIDs(playerIDs), hasPlayerIDs(true) {}

    std::string category;
    int timeScope = kGKLeaderboardTimeScopeAllTime;
    int playerScope = kGKLeaderboardPlayerScopeGlobal;
    GKRange range;
    std::vector<std::string> playerIDs;
    bool hasPlayerIDs = false;

    // Filled by a load: the board's title, the count of scores in scope, the
    // local player's score in scope (null when none).
    std::string title;
    int maxRange = 0;
    std::shared_ptr<GKScore> localPlayerScore;

    // True from the load request until just before its completion runs.
    bool IsLoading() const;
    // The scores in scope ranked by value (best first, rank from 1), those
    // ranks the range selects; null scores on error.
    void LoadScoresWithCompletionHandler(
        std::function<void(const std::vector<GKScore>* scores, const NSError* error)> completion);

private:
    // Shared with the pending completion, which clears it.
    std::shared_ptr<std::atomic<bool>> m_Loading = std::make_shared<std::atomic<bool>>(false);
};

class GKAchievement
{
public:
    explicit GKAchievement(const std::string& identifier) : identifier(identifier) {}
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    // [Units: seconds since 1970]
    double lastReportedDate = 0.0;
    bool showsCompletionBanner = false;
    bool IsCompleted() const { return percentComplete >= 100.0; }

    // Stores the progress as the local player's, dated now.
    void ReportAchievementWithCompletionHandler(GKErrorHandler completion);

    typedef std::function<void(const std::vector<std::shared_ptr<GKAchievement>>* achievements,
                               const NSError* error)>
        AchievementsHandler;
    // The local player's achievements with progress; copies the caller owns.
    static void LoadAchievementsWithCompletionHandler(AchievementsHandler completion);
    static void ResetAchievementsWithCompletionHandler(GKErrorHandler completion);
};

class GKAchievementDescription
{
public:
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;

    // Its picture; an error when the description has none.
    void LoadImageWithCompletionHandler(GKImageHandler completion) const;

    typedef std::function<void(const std::vector<std::shared_ptr<GKAchievementDescription>>* descriptions,
                               const NSError* error)>
        DescriptionsHandler;
    static void LoadAchievementDescriptionsWithCompletionHandler(DescriptionsHandler completion);

    std::shared_ptr<UIImage> image;
};

// The two Game Center screens, presented modally by the caller. The player
// closes the one on screen with a `gamekit finish` line; its delegate then
// hears of it on the main thread.
class GKGameCenterViewController : public UIViewController
{
public:
    class Delegate
    {
    public:
        virtual void GameCenterViewControllerDidFinish(GKGameCenterViewController* controller) = 0;

    protected:
        ~Delegate() = default;
    };
    enum Kind
    {
        kLeaderboards,
        kAchievements,
    };
    explicit GKGameCenterViewController(Kind kind);
    ~GKGameCenterViewController() override;
    Kind GetKind() const { return m_Kind; }
    void SetDelegate(Delegate* delegate) { m_Delegate = delegate; }
    Delegate* GetDelegate() const { return m_Delegate; }

private:
    Kind m_Kind;
    Delegate* m_Delegate = nullptr;
};
