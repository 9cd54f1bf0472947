// The kit's data from the device profile, and the scripted failures.
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/gamekit/GameKitState.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

const char* const GKErrorDomain = "GKErrorDomain";

namespace
{
// The names a failure can be scripted for. They have to match the operation strings passed to
// TakeScriptedError; one missing here is refused both in the profile's "errors" and by
// SetGameKitError.
const char* const kOperations[] = {"authenticate", "loadFriends", "loadPlayers", "loadPhoto",
                                   "reportScore", "loadScores", "loadAchievements", "reportAchievement",
                                   "resetAchievements", "loadAchievementDescriptions", "loadAchievementImage"};

// A profile value that does not fit, with where it stands.
struct ProfileError
{
    std::string reason;
};

typedef nlohmann::json Json;

// Throws a ProfileError that InstallSimulatedGameKit catches, so one bad value costs the device
// its whole GameKit. A failed check on "gameKit.friends" reads: "gameKit.friends" must be an array
// of player IDs.
void Require(bool fits, const std::string& where, const char* expected)
{
    if (!fits)
        throw ProfileError{"\"" + where + "\" must be " + expected};
}

// Refuses unknown keys, so a misspelt one is reported instead of quietly leaving a default in
// place. It also establishes that the value is an object, which the readers below rely on when
// they look up keys.
void CheckKeys(const Json& object, const std::string& where, std::initializer_list<const char*> keys)
{
    Require(object.is_object(), where, "an object");
    for (auto item = object.begin(); item != object.end(); ++item)
    {
        if (std::find_if(keys.begin(), keys.end(), [&](const char* key) { return item.key() == key; }) == keys.end())
            throw ProfileError{"unknown key \"" + where + "." + item.key() + "\""};
    }
}

// An absent optional text reads as empty, so callers cannot tell it from an empty one. A required
// text has to be present but may itself be empty.
std::string Text(const Json& object, const char* key, const std::string& where, bool required)
{
    if (!object.contains(key))
    {
        Require(!required, where + "." + key, "given");
        return std::string();
    }
    // The key is known to exist at this point, which the lookup needs: operator[] on a const json
    // object does not allow for a missing key.
    Require(object[key].is_string(), where + "." + key, "a text");
    return object[key].get<std::string>();
}

// Absent means false; a number or a text such as "true" is refused rather than converted.
bool Flag(const Json& object, const char* key, const std::string& where)
{
    if (!object.contains(key))
        return false;
    Require(object[key].is_boolean(), where + "." + key, "true or false");
    return object[key].get<bool>();
}

double Number(const Json& object, const char* key, const std::string& where)
{
    if (!object.contains(key))
        return 0.0;
    Require(object[key].is_number(), where + "." + key, "a number");
    return object[key].get<double>();
}

// No file named means no picture, but a named file that cannot be loaded is an error that refuses
// the profile.
std::shared_ptr<UIImage> Picture(const Json& object, const char* key, const std::string& where,
                                 const std::string& folder)
{
    const std::string file = Text(object, key, where, false);
    if (file.empty())
        return nullptr;
    std::string error;
    // A path starting with a slash is used as it stands. Others are appended to the folder with no
    // separator added, so the folder has to end in one: "p/" and "a.png" give "p/a.png", while "p"
    // would give "pa.png".
    std::shared_ptr<UIImage> image = UIImage::FromPNGFile(file[0] == '/' ? file : folder + file, &error);
    if (image == nullptr)
        throw ProfileError{"\"" + where + "." + key + "\": " + error};
    return image;
}

// Reads values without looking for unknown keys; the caller runs CheckKeys first.
GKPlayerRecord ReadPlayer(const Json& value, const std::string& where, const std::string& folder)
{
    GKPlayerRecord player;
    player.playerID = Text(value, "playerID", where, true);
    player.alias = Text(value, "alias", where, false);
    player.photo = Picture(value, "photo", where, folder);
    return player;
}

// Builds a complete state or throws, without touching the kit in use, so a half-read profile is
// not installed. Sections that are absent keep the defaults of GKKitState.
GKKitState ReadKit(const Json& root, const std::string& folder)
{
    CheckKeys(root, "gameKit",
              {"completions", "localPlayer", "friends", "players", "leaderboards", "achievements", "descriptions",
               "errors"});
    GKKitState kit;
    kit.available = true;
    // Absent and empty both select the completion thread, the same as "thread".
    const std::string completions = root.contains("completions") ? Text(root, "completions", "gameKit", true) : "";
    Require(completions.empty() || completions == "thread" || completions == "main", "gameKit.completions",
            "\"thread\" or \"main\"");
    kit.completeOnMainRunLoop = completions == "main";

    // Stands when the profile has no local player or gives it no ID.
    kit.localPlayer.playerID = "G:local";
    if (root.contains("localPlayer"))
    {
        const Json& local = root["localPlayer"];
        CheckKeys(local, "gameKit.localPlayer", {"alias", "playerID", "underage", "photo"});
        kit.localPlayer.alias = Text(local, "alias", "gameKit.localPlayer", false);
        // The presence test protects the default above: Text would return an empty string for an
        // absent key and wipe it.
        if (local.contains("playerID"))
            kit.localPlayer.playerID = Text(local, "playerID", "gameKit.localPlayer", true);
        kit.underage = Flag(local, "underage", "gameKit.localPlayer");
        kit.localPlayer.photo = Picture(local, "photo", "gameKit.localPlayer", folder);
    }
    if (root.contains("friends"))
    {
        Require(root["friends"].is_array(), "gameKit.friends", "an array of player IDs");
        for (const Json& id : root["friends"])
        {
            Require(id.is_string(), "gameKit.friends", "an array of player IDs");
            // The IDs are not checked against "players"; one that is unknown there still counts as
            // a friend, but LoadPlayersForIdentifiers leaves it out.
            kit.friends.push_back(id.get<std::string>());
        }
    }
    if (root.contains("players"))
    {
        Require(root["players"].is_array(), "gameKit.players", "an array");
        for (const Json& entry : root["players"])
        {
            CheckKeys(entry, "gameKit.players[]", {"playerID", "alias", "photo"});
            // Duplicate IDs are accepted here; FindPlayer then returns the earliest entry.
            kit.players.push_back(ReadPlayer(entry, "gameKit.players[]", folder));
        }
    }
    if (root.contains("leaderboards"))
    {
        Require(root["leaderboards"].is_array(), "gameKit.leaderboards", "an array");
        for (const Json& entry : root["leaderboards"])
        {
            const std::string where = "gameKit.leaderboards[]";
            CheckKeys(entry, where, {"category", "title", "scores"});
            GKBoardRecord board;
            board.category = Text(entry, "category", where, true);
            board.title = Text(entry, "title", where, false);
            if (entry.contains("scores"))
            {
                Require(entry["scores"].is_array(), where + ".scores", "an array");
                for (const Json& item : entry["scores"])
                {
                    CheckKeys(item, where + ".scores[]", {"playerID", "value", "date", "formattedValue"});
                    GKScoreRecord score;
                    score.playerID = Text(item, "playerID", where + ".scores[]", true);
                    // Asks for a JSON integer, not just a whole value: 5 passes, 5.0 is refused.
                    Require(item.contains("value") && item["value"].is_number_integer(), where + ".scores[].value",
                            "an integer");
                    score.value = item["value"].get<int64_t>();
                    score.date = Number(item, "date", where + ".scores[]");
                    score.formattedValue = Text(item, "formattedValue", where + ".scores[]", false);
                    board.scores.push_back(score);
                }
            }
            kit.boards.push_back(board);
        }
    }
    if (root.contains("achievements"))
    {
        Require(root["achievements"].is_array(), "gameKit.achievements", "an array");
        for (const Json& entry : root["achievements"])
        {
            const std::string where = "gameKit.achievements[]";
            CheckKeys(entry, where, {"identifier", "percentComplete", "hidden", "lastReportedDate"});
            GKAchievement achievement(Text(entry, "identifier", where, true));
            achievement.percentComplete = Number(entry, "percentComplete", where);
            // Both ends are allowed, and 100 is what makes IsCompleted true.
            Require(achievement.percentComplete >= 0.0 && achievement.percentComplete <= 100.0,
                    where + ".percentComplete", "a number from 0 to 100");
            achievement.hidden = Flag(entry, "hidden", where);
            achievement.lastReportedDate = Number(entry, "lastReportedDate", where);
            kit.achievements.push_back(achievement);
        }
    }
    if (root.contains("descriptions"))
    {
        Require(root["descriptions"].is_array(), "gameKit.descriptions", "an array");
        for (const Json& entry : root["descriptions"])
        {
            const std::string where = "gameKit.descriptions[]";
            CheckKeys(entry, where,
                      {"identifier", "title", "achievedDescription", "unachievedDescription", "hidden",
                       "maximumPoints", "image"});
            std::shared_ptr<GKAchievementDescription> description = std::make_shared<GKAchievementDescription>();
            description->identifier = Text(entry, "identifier", where, true);
            description->title = Text(entry, "title", where, false);
            description->achievedDescription = Text(entry, "achievedDescription", where, false);
            description->unachievedDescription = Text(entry, "unachievedDescription", where, false);
            description->hidden = Flag(entry, "hidden", where);
            // The fraction is cut off, so 10.7 gives 10; an absent value gives 0.
            description->maximumPoints = int(Number(entry, "maximumPoints", where));
            description->image = Picture(entry, "image", where, folder);
            kit.descriptions.push_back(description);
        }
    }
    if (root.contains("errors"))
    {
        const Json& errors = root["errors"];
        Require(errors.is_object(), "gameKit.errors", "an object of operation: description");
        for (auto item = errors.begin(); item != errors.end(); ++item)
        {
            // An unknown operation and a description that is not a text get the same message,
            // which names the offending key.
            Require(IsGameKitOperation(item.key()) && item.value().is_string(), "gameKit.errors." + item.key(),
                    "a description of a known operation");
            kit.errors[item.key()] = item.value().get<std::string>();
        }
    }
    return kit;
}
} // namespace

Mutex& GetKitMutex()
{
    // Created on first use, so it is ready however early in the program the kit is asked for.
    static Mutex mutex;
    return mutex;
}

// Hold GetKitMutex for as long as the reference, or something found through it, is in use:
// requests, completions and InstallSimulatedGameKit work on this same object.
GKKitState& GetKit()
{
    static GKKitState kit;
    return kit;
}

bool IsGameKitOperation(const std::string& operation)
{
    return std::find(std::begin(kOperations), std::end(kOperations), operation) != std::end(kOperations);
}

// Replaces the kit with what the device's profile describes. Data that cannot be read is logged
// and leaves the device without GameKit, instead of with part of it.
void InstallSimulatedGameKit(const SimulatedDevice& device)
{
    // Lets completions waiting on the kit's thread finish against the old state; a late
    // authentication would otherwise mark the new player as authenticated.
    WaitForGameKitCompletions();
    GKKitState kit;
    if (!device.gameKit.empty())
    {
        try
        {
            // Reading and picture loading happen before the mutex is taken, so other threads are
            // not held up by file access.
            kit = ReadKit(Json::parse(device.gameKit), device.profileFolder);
        }
        catch (const ProfileError& error)
        {
            ErrorString("GameKit data of the device: " + error.reason + "; the device has no GameKit");
            kit = GKKitState();
        }
        catch (const Json::exception& error)
        {
            // Text that is not valid JSON arrives here, since parse reports it by throwing.
            ErrorString(std::string("GameKit data of the device: ") + error.what() + "; the device has no GameKit");
            kit = GKKitState();
        }
    }
    MutexAutoLock lock(GetKitMutex());
    // Replaces everything at once: the request log, progress reported so far and failures scripted
    // with SetGameKitError go too.
    GetKit() = kit;
}

bool GKIsAvailable()
{
    MutexAutoLock lock(GetKitMutex());
    return GetKit().available;
}

// hasText is separate from text because an empty description is still a failure; false clears the
// entry, including one that came from the profile.
void SetGameKitError(const std::string& operation, bool hasText, const std::string& text)
{
    if (!IsGameKitOperation(operation))
    {
        ErrorString("gamekit error: unknown operation '" + operation + "'; ignored");
        return;
    }
    MutexAutoLock lock(GetKitMutex());
    if (hasText)
        GetKit().errors[operation] = text;
    else
        GetKit().errors.erase(operation);
}

// Connects the scripted `gamekit error` and `gamekit finish` lines to the kit.
ScriptedGameKitSink SimulatedGameKitSink()
{
    ScriptedGameKitSink sink;
    sink.setError = &SetGameKitError;
    sink.finish = &FinishGameKitScreen;
    return sink;
}

std::vector<std::string> TakeGameKitRequests()
{
    MutexAutoLock lock(GetKitMutex());
    std::vector<std::string> requests;
    // Swapping with an empty list hands over the log and clears it in one step under the lock, so
    // no request is lost or returned twice.
    requests.swap(GetKit().requests);
    return requests;
}

NSError MakeKitError(int code, const std::string& description)
{
    NSError error;
    error.domain = GKErrorDomain;
    error.code = code;
    error.localizedDescription = description;
    return error;
}

// Logs the request whether or not it fails, then looks for a scripted failure. Despite the name
// the failure is not removed: it strikes again on the next request until cleared. On false, *error
// is left untouched. The caller holds the kit mutex.
bool TakeScriptedError(GKKitState& kit, const std::string& operation, const std::string& request, NSError* error)
{
    kit.requests.push_back(request);
    auto found = kit.errors.find(operation);
    if (found == kit.errors.end())
        return false;
    *error = MakeKitError(1, found->second);
    return true;
}

// The local player is tried first and hides a "players" entry with the same ID. The pointer leads
// into the kit, so copy what is needed before releasing the mutex; null means the ID is unknown.
const GKPlayerRecord* FindPlayer(const GKKitState& kit, const std::string& playerID)
{
    if (playerID == kit.localPlayer.playerID)
        return &kit.localPlayer;
    for (const GKPlayerRecord& player : kit.players)
    {
        if (player.playerID == playerID)
            return &player;
    }
    return nullptr;
}

double GameKitNow()
{
    // A duration of double counts in seconds and keeps the fraction, so 1500 milliseconds would
    // come out as 1.5.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
