/*
 * Builds and takes down the world that the player state and quit tests share. SetUp records what
 * each manager slot holds, puts in fresh managers and a recording screen manager, and points the
 * service hooks at one static trace. TearDown uses the recorded slots to tell the test's managers
 * from those that were there before. A derived fixture therefore calls this SetUp before adding
 * its own managers and this TearDown after its own clean-up.
 */
#include "PlayerStateWorld.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Settings/ScreenManager.h"

// The trace is borrowed, not owned: it must outlive the manager, which writes to it in
// PlayerQuitting.
QuitRecordingManager::QuitRecordingManager(const char* name, std::vector<std::string>* trace)
    : GlobalGameManager(kMemBaseObject, kCreateObjectDefault), m_Name(name), m_Trace(trace)
{
}

void QuitRecordingManager::PlayerQuitting()
{
    m_Trace->push_back(m_Name + ".PlayerQuitting");
}

namespace
{
Object* CreateManager(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}
} // namespace

std::vector<std::string>& PlayerStateTest::Trace()
{
    // Static, so that hooks without captures can reach it. It therefore survives from one test to
    // the next, and SetUp has to clear it.
    static std::vector<std::string> trace;
    return trace;
}

void PlayerStateTest::SetUp()
{
    WorldTest::SetUp();
    Trace().clear();
    // The snapshot must come before the first replacement, or TearDown would take a test manager
    // for an original one.
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_SlotsAtStart[slot] = GetManagerPtrFromTable(slot);
    SetManagerInTable(kPlayerSettingsIndex, CreateManager(ClassID::PlayerSettings));
    m_Input = static_cast<InputManager*>(CreateManager(ClassID::InputManager));
    SetManagerInTable(kInputManagerIndex, m_Input);
    SetManagerInTable(kBuildSettingsIndex, CreateManager(ClassID::BuildSettings));
    // The screen manager is not in the table, so the slot loop in TearDown does not reach it;
    // ReleaseScreenManager deals with it instead.
    m_Screen = ORREX_NEW(RecordingScreenManager, kMemDefault)();
    InstallScreenManager(m_Screen);

    EngineServices& services = GetEngineServices();
    services.setAudioPaused = [](bool paused) { Trace().push_back(paused ? "audio(paused)" : "audio(playing)"); };
    services.stopVideoTextures = [] { Trace().push_back("videoTextures.Stop"); };
    services.shutdownInput = [] { Trace().push_back("shutdownInput"); };
}

void PlayerStateTest::TearDown()
{
    EngineServices& services = GetEngineServices();
    services.setAudioPaused = nullptr;
    services.stopVideoTextures = nullptr;
    services.shutdownInput = nullptr;
    // The pause state is global, so a test that ends paused would otherwise hand that state to the
    // next one.
    SetPlayerPauseStateOnly(kPlayerRunning);
    ReleaseScreenManager();
    // Managers the test put in; the context's own stay.
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromTable(slot);
        if (manager == m_SlotsAtStart[slot])
            continue;
        // A test may have emptied the slot itself, as the ones that imitate a player before
        // start-up do. There is then nothing to destroy, but the original entry still goes back.
        if (manager != nullptr)
            Object::Destroy(manager);
        SetManagerInTable(slot, m_SlotsAtStart[slot]);
    }
    WorldTest::TearDown();
}

Object& PlayerStateTest::AddScriptObject(const char* name, bool active)
{
    Orrex::GameObject& gameObject = GameObjectTestContext::NewGameObject(name);
    RecordingComponent::AddTo(gameObject, ClassID::MonoBehaviour, name);
    if (!active)
        gameObject.Deactivate(0);
    // Clears all deliveries so far, not just those of this object, so objects have to be added
    // before the action whose messages are to be checked.
    GameObjectTestContext::Deliveries().clear();
    return gameObject;
}

std::vector<std::string> PlayerStateTest::TakeMessages()
{
    std::vector<std::string> messages;
    for (const GameObjectTestContext::Received& received : GameObjectTestContext::Deliveries())
    {
        std::string line = received.message;
        // A bool parameter is spelled out, giving for example "OnApplicationPause(true) to a". A
        // message without a parameter gets no brackets, and any other kind shows its class number,
        // so an unexpected payload makes the comparison fail.
        if (received.payload.parameterClassID == kMessageParameterBool)
            line += received.payload.data != 0 ? "(true)" : "(false)";
        else if (received.payload.parameterClassID != kMessageParameterNone)
            line += "(class " + std::to_string(received.payload.parameterClassID) + ")";
        Orrex::Component* component = static_cast<Orrex::Component*>(received.receiver);
        line += std::string(" to ") + component->GetGameObjectPtr()->GetName();
        messages.push_back(line);
    }
    // Taking the messages also empties the list, so a second call in a row returns nothing.
    GameObjectTestContext::Deliveries().clear();
    return messages;
}
