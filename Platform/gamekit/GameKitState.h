#pragma once
// Inside the simulated GameKit: the data the profile gave and what requests
// changed, and the way completions are handed out.

#include "Platform/gamekit/GameKit.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct GKPlayerRecord
{
    std::string playerID;
    std::string alias;
    std::shared_ptr<UIImage> photo;
};

struct GKScoreRecord
{
    std::string playerID;
    int64_t value = 0;
    double date = 0.0;
    // Empty: the value's decimal text.
    std::string formattedValue;
};

struct GKBoardRecord
{
    std::string category;
    std::string title;
    std::vector<GKScoreRecord> scores;
};

struct GKKitState
{
    bool available = false;
    bool completeOnMainRunLoop = false;
    GKPlayerRecord localPlayer;
    bool underage = false;
    bool authenticated = false;
    std::vector<std::string> friends;
    std::vector<GKPlayerRecord> players;
    std::vector<GKBoardRecord> boards;
    std::vector<GKAchievement> achievements;
    std::vector<std::shared_ptr<GKAchievementDescription>> descriptions;
    std::map<std::string, std::string> errors;
    std::vector<std::string> requests;
};

// The kit's data, under its lock. Requests take the lock only while they read
// or change it, never while a completion runs.
Mutex& GetKitMutex();
GKKitState& GetKit();

// Under the kit lock: the request's line, and its scripted failure (true,
// filled) if any.
bool TakeScriptedError(GKKitState& kit, const std::string& operation, const std::string& request, NSError* error);
NSError MakeKitError(int code, const std::string& description);
// The player of that ID (the local player included); null when unknown.
const GKPlayerRecord* FindPlayer(const GKKitState& kit, const std::string& playerID);

// Runs the completion later, where the profile says (GameKit.h).
void DispatchCompletion(std::function<void()> completion);
double GameKitNow();
