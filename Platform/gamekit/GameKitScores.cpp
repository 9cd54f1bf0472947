// Scores and leaderboards.
#include "Platform/gamekit/GameKitState.h"

#include <algorithm>
#include <atomic>

namespace
{
const double kDaySeconds = 24.0 * 60.0 * 60.0;

// Linear search by category; an unknown category gets a new board with an empty title. The
// reference points into kit.boards, so another push_back there can invalidate it. Use it only
// under the kit lock and before more boards are added.
GKBoardRecord& BoardFor(GKKitState& kit, const std::string& category)
{
    for (GKBoardRecord& board : kit.boards)
    {
        if (board.category == category)
            return board;
    }
    kit.boards.push_back(GKBoardRecord());
    kit.boards.back().category = category;
    return kit.boards.back();
}

// Both limits are ages counted back from now, not calendar days: with today's scope a score 86400
// s old passes and one 86401 s old does not. A date later than now gives a negative age and
// passes. Every other scope value accepts all dates.
bool InTimeScope(int timeScope, double date, double now)
{
    if (timeScope == kGKLeaderboardTimeScopeToday)
        return now - date <= kDaySeconds;
    if (timeScope == kGKLeaderboardTimeScopeWeek)
        return now - date <= 7.0 * kDaySeconds;
    return true;
}
} // namespace

void GKScore::ReportScoreWithCompletionHandler(GKErrorHandler completion)
{
    NSError error;
    bool failed;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        failed = TakeScriptedError(kit, "reportScore", "reportScore " + category + " " + std::to_string(value), &error);
        if (!failed)
        {
            GKBoardRecord& board = BoardFor(kit, category);
            // A player has one record per board, so a repeat report updates the existing one.
            auto mine = std::find_if(board.scores.begin(), board.scores.end(), [&](const GKScoreRecord& score) {
                return score.playerID == kit.localPlayer.playerID;
            });
            if (mine == board.scores.end())
            {
                board.scores.push_back(GKScoreRecord());
                mine = board.scores.end() - 1;
                mine->playerID = kit.localPlayer.playerID;
                // Seeds the new record before the max below. Against the default of 0, a first
                // score of -5 would be stored as 0.
                mine->value = value;
            }
            // The best value wins: 100 followed by 80 stays 100.
            mine->value = std::max(mine->value, value);
            mine->date = GameKitNow();
            // Drops any text that came with the old value, so loading falls back to the decimal
            // text of the current one.
            mine->formattedValue.clear();
        }
    }
    // Queued after the lock is released. The lambda owns a copy of the error, and the pointer it
    // passes is good only during the call.
    DispatchCompletion([completion, failed, error] { completion(failed ? &error : nullptr); });
}

bool GKLeaderboard::IsLoading() const
{
    // The flag is atomic because the completion that clears it can run on another thread.
    return *m_Loading;
}

// Filters the board's records, sorts and ranks what is left, then cuts out the requested range.
// The title, localPlayerScore and maxRange are set on this object before the completion is queued.
void GKLeaderboard::LoadScoresWithCompletionHandler(
    std::function<void(const std::vector<GKScore>* scores, const NSError* error)> completion)
{
    NSError error;
    bool failed;
    std::vector<GKScore> selected;
    {
        MutexAutoLock lock(GetKitMutex());
        GKKitState& kit = GetKit();
        std::string request = "loadScores " + category + " range " + std::to_string(range.location) + " " +
                              std::to_string(range.length) + " time " + std::to_string(timeScope) + " players " +
                              std::to_string(playerScope);
        for (const std::string& id : playerIDs)
            request += " " + id;
        failed = TakeScriptedError(kit, "loadScores", request, &error);
        const double now = GameKitNow();
        std::vector<GKScore> inScope;
        for (const GKBoardRecord& board : kit.boards)
        {
            if (board.category != category)
                continue;
            title = board.title;
            for (const GKScoreRecord& record : board.scores)
            {
                const bool isFriend = std::find(kit.friends.begin(), kit.friends.end(), record.playerID) != kit.friends.end();
                // With hasPlayerIDs set, an empty list matches nobody rather than everybody.
                if (hasPlayerIDs && std::find(playerIDs.begin(), playerIDs.end(), record.playerID) == playerIDs.end())
                    continue;
                // The friends scope also lets the local player through, who need not be in the
                // friends list.
                if (playerScope == kGKLeaderboardPlayerScopeFriendsOnly && !isFriend &&
                    record.playerID != kit.localPlayer.playerID)
                    continue;
                if (!InTimeScope(timeScope, record.date, now))
                    continue;
                GKScore score(category);
                score.value = record.value;
                score.date = record.date;
                score.formattedValue = record.formattedValue.empty() ? std::to_string(record.value) : record.formattedValue;
                score.playerID = record.playerID;
                inScope.push_back(score);
            }
        }
        // Highest value first. The stable sort keeps tied scores in board order, and they still
        // get different ranks: 50, 50, 40 become 1, 2, 3.
        std::stable_sort(inScope.begin(), inScope.end(),
                         [](const GKScore& a, const GKScore& b) { return a.value > b.value; });
        // Cleared first, so that a score from an earlier load does not survive when the player has
        // none in scope now.
        localPlayerScore.reset();
        for (size_t i = 0; i < inScope.size(); ++i)
        {
            inScope[i].rank = int(i) + 1;
            if (kit.authenticated && inScope[i].playerID == kit.localPlayer.playerID)
                localPlayerScore = std::make_shared<GKScore>(inScope[i]);
            // Ranks and range.location count from 1: location 4 with length 2 selects ranks 4 and
            // 5. The local player's score above is kept even when it falls outside the range.
            if (inScope[i].rank >= range.location && inScope[i].rank < range.location + range.length)
                selected.push_back(inScope[i]);
        }
        maxRange = int(inScope.size());
    }
    *m_Loading = true;
    // The lambda shares the flag instead of capturing this, so the leaderboard may be destroyed
    // before the completion runs. The flag is raised before dispatch, or a quick completion could
    // clear it first and leave it stuck at true.
    std::shared_ptr<std::atomic<bool>> loading = m_Loading;
    DispatchCompletion([completion, selected, failed, error, loading] {
        *loading = false;
        completion(failed ? nullptr : &selected, failed ? &error : nullptr);
    });
}
