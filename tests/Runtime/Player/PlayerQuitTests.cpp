/*
 * Runs PlayerQuit and NotifyPlayerQuit in a world of recording managers and compares one shared
 * trace with the expected order of calls. The base fixture installs the service hooks that write
 * to the trace, and SetUp here adds script objects, managers and an unsaved preference on top. The
 * tests cover a completed quit, a quit that a script cancels and the host then forces, and a
 * notification with no player settings in the table. TearDown has to cope with both outcomes,
 * since a completed quit has already removed managers that a cancelled one leaves alive.
 */
#include "PlayerStateWorld.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Lines;

// Two script objects (one asleep), both networking managers, a preload
// manager, a persistent manager as start-up makes it, and preferences with
// an unwritten change in a sandbox of their own. Every script message is
// written into the hook trace as it arrives, so that the trace shows the
// order of the whole sequence.
class PlayerQuitTest : public PlayerStateTest
{
protected:
    void SetUp() override
    {
        PlayerStateTest::SetUp();
        // The sandbox root is set before the preferences are first touched, so that the reload and
        // the change below work on the sandbox's store.
        SetSandboxRoot(m_Sandbox.Path());
        PlayerPrefs::Reload();
        PlayerPrefs::SetInt("level reached", 7);

        AddScriptObject("a");
        AddScriptObject("asleep", false);
        SetManagerInTable(kNetworkManagerIndex, NewQuitRecorder("network"));
        SetManagerInTable(kMasterServerInterfaceIndex, NewQuitRecorder("masterServer"));
        GetPreloadManager();
        // The pointer to the new manager is not kept. The tests and TearDown reach it through
        // GetPersistentManager, so no other one may exist at this point.
        ASSERT_EQ(nullptr, GetPersistentManager());
        ORREX_NEW(PathNamePersistentManager, kMemSerialization)(4);
        // These three are the opposite of what a completed quit leaves behind, so the checks after
        // the quit prove a change and not a starting value.
        m_Screen->SetShowCursor(false);
        m_Screen->SetCursorInsideWindow(true);
        m_Screen->SetAllowCursorLock(true);

        GameObjectTestContext::OnReceive() = [this](const GameObjectTestContext::Received& received) {
            Trace().push_back(std::string(received.message) + " to " +
                              static_cast<Orrex::Component*>(received.receiver)->GetGameObjectPtr()->GetName());
            // The flag is read when the message arrives, so a test can still set it after SetUp.
            // Withdrawing the request from inside the message plays the part of a script that
            // cancels the quit.
            if (cancelInOnApplicationQuit)
                m_Input->SetQuitRequested(false);
        };
    }

    void TearDown() override
    {
        // After a completed quit this is null and there is nothing to delete; after a cancelled
        // quit or a mere notification the manager is still here.
        if (PersistentManager* persistent = GetPersistentManager())
            ORREX_DELETE(persistent, kMemSerialization);
        ReleasePreloadManager();
        // Drops a change that a cancelled quit left unwritten, while the sandbox root still
        // applies.
        PlayerPrefs::Reload();
        SetSandboxRoot("");
        PlayerStateTest::TearDown();
    }

    static Object* NewQuitRecorder(const char* name)
    {
        // The caller puts the recorder into the manager table. The base TearDown destroys it
        // there, because the slot no longer holds what it held at the start.
        QuitRecordingManager* manager = ORREX_NEW(QuitRecordingManager, kMemBaseObject)(name, &Trace());
        Object::AssignRuntimeInstanceID(manager);
        return manager;
    }

    // Reads the file only when it exists, so that an unwritten change stays.
    static bool PreferencesWritten()
    {
        if (!std::filesystem::exists(PlayerPrefs::GetStorePath()))
            return false;
        // From here GetInt answers from the stored file. The fallback of -1 differs from the 7 set
        // in SetUp, so a missing key counts as not written.
        PlayerPrefs::Reload();
        return PlayerPrefs::GetInt("level reached", -1) == 7;
    }

    bool cancelInOnApplicationQuit = false;
    TemporaryFolder m_Sandbox;
};

TEST_F(PlayerQuitTest, QuitTellsScriptsThenStopsEverythingInOrder)
{
    EXPECT_TRUE(PlayerQuit(false, false));
    // "asleep" is missing from the trace: an inactive object gets no quit message.
    EXPECT_EQ((Lines{"OnApplicationQuit to a", "videoTextures.Stop", "network.PlayerQuitting",
                     "masterServer.PlayerQuitting", "shutdownInput"}),
              Trace());
    ASSERT_EQ(1u, GameObjectTestContext::Deliveries().size());
    EXPECT_EQ(kMessageParameterNone, GameObjectTestContext::Deliveries()[0].payload.parameterClassID);
    EXPECT_TRUE(m_Input->GetQuitRequested());
    EXPECT_EQ(kPlayerPaused, GetPlayerPause()) << "no further frames run";

    EXPECT_TRUE(m_Screen->showCursor);
    EXPECT_FALSE(m_Screen->GetCursorInsideWindow());
    EXPECT_FALSE(m_Screen->GetAllowCursorLock());
    EXPECT_EQ("unlock", m_Screen->cursorCalls.back());

    EXPECT_EQ(nullptr, GetPreloadManagerPtr());
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_TRUE(PreferencesWritten());
}

TEST_F(PlayerQuitTest, ACancelInOnApplicationQuitHoldsOnlyForUnforcedQuits)
{
    cancelInOnApplicationQuit = true;

    EXPECT_FALSE(PlayerQuit(false, false));
    // The trace ends after the script message, so the cancel takes effect before anything is
    // stopped.
    EXPECT_EQ((Lines{"OnApplicationQuit to a"}), Trace());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause()) << "the player runs on";
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_NE(nullptr, GetPreloadManagerPtr());
    EXPECT_NE(nullptr, GetPersistentManager());
    EXPECT_FALSE(m_Screen->showCursor);
    // No file exists yet, so this check returns before reloading and the 7 stays in memory for the
    // forced quit to write.
    EXPECT_FALSE(PreferencesWritten());

    // The host forces its quits: the same cancel changes nothing there.
    Trace().clear();
    EXPECT_TRUE(PlayerQuit(false, true));
    EXPECT_EQ((Lines{"OnApplicationQuit to a", "videoTextures.Stop", "network.PlayerQuitting",
                     "masterServer.PlayerQuitting", "shutdownInput"}),
              Trace());
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_TRUE(PreferencesWritten());
}

TEST_F(PlayerQuitTest, NotifyingBeforeTheEngineStartedIsAQuietYes)
{
    // The empty settings slot is what makes the engine count as not started. It is cleared right
    // after the object is destroyed, so the table keeps no dangling pointer.
    Object::Destroy(GetManagerPtrFromTable(kPlayerSettingsIndex));
    SetManagerInTable(kPlayerSettingsIndex, nullptr);
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_TRUE(Trace().empty());
    EXPECT_FALSE(m_Input->GetQuitRequested());
    EXPECT_NE(nullptr, GetPreloadManagerPtr()) << "nothing was stopped";
}
} // namespace
