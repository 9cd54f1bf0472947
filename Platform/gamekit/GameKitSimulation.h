#pragma once
// Control of the simulated GameKit: its data from the device profile, the
// scripted failures, the screen the player closes, what the service was
// asked, and its completion thread. Main thread unless noted.

#include "Platform/uikit/ScriptedInput.h"

#include <string>
#include <vector>

struct SimulatedDevice;

// The operations a failure can be scripted for: "authenticate",
// "loadFriends", "loadPlayers", "loadPhoto", "reportScore", "loadScores",
// "loadAchievements", "reportAchievement", "resetAchievements",
// "loadAchievementDescriptions", "loadAchievementImage".
bool IsGameKitOperation(const std::string& operation);

// Replaces the kit with the one the device's "gameKit" data describes (its
// pictures read now), or with none when the device has none. Bad data is
// logged with its reason and leaves the system without GameKit. Waits for
// the completions still pending first.
void InstallSimulatedGameKit(const SimulatedDevice& device);
bool GKIsAvailable();

// Scripted failure of an operation (hasText), or none. An unknown operation
// is logged and ignored.
void SetGameKitError(const std::string& operation, bool hasText, const std::string& text);
// The player closes the Game Center screen on screen; logged when none is.
void FinishGameKitScreen();
// The `gamekit` lines of the scripted input.
ScriptedGameKitSink SimulatedGameKitSink();

// What the service was asked, one line per request in order ("authenticate",
// "reportAchievement first 60", "loadScores hi range 1 1 time 2 players 0",
// ...), cleared by the call. Any thread.
std::vector<std::string> TakeGameKitRequests();

// Tests: while held, completions wait (requests still queue them);
// WaitForGameKitCompletions waits until every queued completion of the
// completion thread has run (releasing a hold first).
void HoldGameKitCompletions(bool hold);
void WaitForGameKitCompletions();
