#pragma once
// The Game Center service over the simulated GameKit, with the fixture
// assembly (OrrexGameCenterFixtures.dll) standing in for the managed classes:
// each test reloads it into a fresh domain, installs a kit from a profile
// and reads back the managed calls the service made, in order, those made
// off the main thread marked " [thread]".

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
    // The managed calls made since the last read, one per line.
    std::string TakeCalls();
    std::vector<std::string> TakeCallLines();

    // A new managed GcLeaderboard of the fixture.
    MonoObject* NewLeaderboard();
    bool LeaderboardHasHandle(MonoObject* leaderboard);
    // The texture behind "#ID" in a recorded call.
    static Texture2D* TextureOf(const std::string& reference);
    // How many of four fresh threads can attach to the runtime at once.
    static int FreeAttachSlots();

private:
    std::string m_Folder;
};
