/*
 * Quits in two stages. NotifyPlayerQuit asks the scripts and, unless one of them cancels, quiets
 * the running services. PlayerQuit sets the pause state around that and then tears down, users
 * before what they use: the preload manager goes first, while the persistent manager its last
 * steps call still exists, and the persistent manager goes last.
 */
#include "Runtime/Player/PlayerQuit.h"

#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/GameObjectBroadcast.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
void TellManagerPlayerQuitting(int index)
{
    if (GameManager* manager = GetGameManagerInSlot(index))
        manager->PlayerQuitting();
}
} // namespace

bool NotifyPlayerQuit(bool force)
{
    if (GetManagerPtrFromTable(kPlayerSettingsIndex) == nullptr)
        return true;

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetQuitRequested(true);
    SendMessageToAllActiveGameObjects(kOnApplicationQuit, MessagePayload::None());
    // A receiver may have destroyed the input manager; look it up again.
    input = GetInputManagerPtr();
    // Without an input manager there is no flag a receiver could clear, so the quit goes on even
    // when force is false.
    if (!force && input != nullptr && !input->GetQuitRequested())
        return false;

    RunEngineStep(GetEngineServices().stopVideoTextures);
    TellManagerPlayerQuitting(kNetworkManagerIndex);
    TellManagerPlayerQuitting(kMasterServerInterfaceIndex);

    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerQuit(bool cleanUpEngine, bool force)
{
    // SetPlayerPause would send the scripts a pause message ahead of the quit message; this stores
    // the state alone.
    SetPlayerPauseStateOnly(kPlayerPaused);
    if (!NotifyPlayerQuit(force))
    {
        SetPlayerPauseStateOnly(kPlayerRunning);
        return false;
    }

    // Deleting the manager stops it again, which covers the early true of NotifyPlayerQuit, where
    // StopPreloadManager is not reached.
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    if (cleanUpEngine)
    {
        CleanupEngine();
        CleanupManagedRuntime();
    }
    RunEngineStep(GetEngineServices().shutdownInput);

    if (PersistentManager* persistent = GetPersistentManager())
        ORREX_DELETE(persistent, kMemSerialization);
    return true;
}
