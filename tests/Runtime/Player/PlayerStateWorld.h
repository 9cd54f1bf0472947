#pragma once
// A world for the player-state operations: game objects whose script
// components record every script message (the game-object test context),
// the build and player settings and an input manager in their slots, a
// recording screen manager, and the player's hooks into audio, video, the
// host's input and the networking managers recorded into one trace.

#include "GameObjectTestContext.h"
#include "tests/Runtime/Settings/RecordingScreenManager.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class InputManager;

// A networking manager that records "<name>.PlayerQuitting".
class QuitRecordingManager : public GlobalGameManager
{
public:
    QuitRecordingManager(const char* name, std::vector<std::string>* trace);
    void PlayerQuitting() override;

protected:
    ~QuitRecordingManager() override {}

private:
    std::string m_Name;
    std::vector<std::string>* m_Trace;
};

class PlayerStateTest : public WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active (or inactive) game object with one recording script component.
    Object& AddScriptObject(const char* name, bool active = true);
    // "OnApplicationPause(true)", "OnApplicationQuit" ... for every script
    // message delivered since the last call, with the receivers.
    std::vector<std::string> TakeMessages();

    // Every hook the player called: "audio(paused)", "videoTextures.Stop",
    // "shutdownInput", "network.PlayerQuitting" ...
    static std::vector<std::string>& Trace();

    RecordingScreenManager* m_Screen = nullptr;
    InputManager* m_Input = nullptr;

private:
    Object* m_SlotsAtStart[kManagerCount] = {};
};
