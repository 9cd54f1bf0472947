#pragma once
// The Game Center service over the simulated GameKit and the managed
// GameCenterPlatform: each test reloads the engine and the fixture assembly
// (OrrexGameCenterFixtures.dll) into a fresh domain, installs a kit from a
// profile and reads back, in order, the answers that reached the platform's
// callbacks (the fixture's recorders), those made off the main thread
// marked " [thread]", and the result lists and boards the answers filled.

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Mono/MonoTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Texture2D;

class GameCenterTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A device of that system version, with the "gameKit" object when it is
    // not empty; picture files are relative to PictureFolder().
    void UseDevice(const char* systemVersion, const std::string& gameKit);
    // A PNG file of that size in the picture folder.
    void WritePicture(const char* name, int width, int height);
    const std::string& PictureFolder() const { return m_Folder; }

    // Every pending completion run, and the main run loop served, until
    // nothing is left.
    void Settle();
    // One frame's delivery.
    void Frame();
    // The answers that reached callbacks since the last read, one per line,
    // each named after the platform's method that called it.
    std::string TakeCalls();
    std::vector<std::string> TakeCallLines();

    // A new managed GcLeaderboard over a new Leaderboard.
    MonoObject* NewLeaderboard();
    bool LeaderboardHasHandle(MonoObject* leaderboard);
    // Its board's scores, local score, maximum range and title, one a line.
    std::string BoardOf(MonoObject* leaderboard);
    // The platform's result list of that name ("Friends", "Users",
    // "Descriptions") as text: [(name,ID,friend,#image),...].
    std::string Received(const char* list);
    // The texture behind "#ID" in a recorded call.
    static Texture2D* TextureOf(const std::string& reference);
    // How many of four fresh threads can attach to the runtime at once.
    static int FreeAttachSlots();

private:
    std::string m_Folder;
};
