#pragma once
// The engine's Game Center service: the operations the internal calls of the
// managed GameCenterPlatform and GcLeaderboard classes forward to, over the
// platform's GameKit (Platform/gamekit). Answers reach scripts by calling
// static methods of GameCenterPlatform by name, or methods of the managed
// leaderboard: at once from the completion (its thread attached to the
// managed runtime), or through the result queue, one result per frame.
// Every operation here runs on the main thread.

#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameCenter
{
// GameKit is there and the system is "4.1" or later; decided at first use,
// which prints "Warning, GameCenter is not supported on this device" when not.
bool IsSupported();
void Authenticate();
bool IsAuthenticated();
// "" when unsupported or the player has none.
std::string GetUserName();
std::string GetUserID();
bool IsUnderage();
// The stored user image when authenticated and its texture still lives;
// otherwise a new 76 x 76 placeholder, stored.
MonoObject* GetUserImage();
void LoadFriends();
} // namespace GameCenter

void GameCenterLoadUsers(const std::vector<std::string>& userIDs);
// A managed string array as the platform's array of player IDs: null
// elements become empty strings; a null array gives none.
std::vector<std::string> PlayerIDsFromManagedArray(MonoArray* userIDs);
void GameCenterReportScore(int64_t score, const std::string& category);
void GameCenterLoadScores(const std::string& category);
void GameCenterLoadAchievements();
void GameCenterLoadAchievementDescriptions();
void GameCenterReportProgress(const std::string& identifier, double progress);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
void GameCenterShowAchievementsUI();
void GameCenterShowLeaderboardUI();

// The managed GcLeaderboard's calls. The native request lives in the
// object's pointer-sized "m_NativeHandle"; a load replaces an earlier one.
void GcLeaderboardLoadScores(MonoObject* leaderboard, const std::string& category, int from, int count,
                             int playerScope, int timeScope);
void GcLeaderboardLoadScoresWithUsers(MonoObject* leaderboard, const std::string& category, int timeScope,
                                      const std::vector<std::string>& userIDs);
bool GcLeaderboardLoading(MonoObject* leaderboard);
void GcLeaderboardDispose(MonoObject* leaderboard);

// The result queue. Any thread. value -1000 calls the method without an
// argument; name must stay valid until delivered (a literal).
const int kGameCenterNoArgument = -1000;
void QueueGameCenterResult(const char* methodName, int value = kGameCenterNoArgument);
// Once per frame at the end of the player loop (FrameSubsystems::
// deliverGameCenterResult): the front result's managed call, under the
// queue's lock, then it is removed.
void DeliverGameCenterResult();
int GetQueuedGameCenterResultCount();

// Forgets the state, the cache, the counters and the queued results, so that
// the next use decides support again (tests; the player at start-up).
void ResetGameCenter();
