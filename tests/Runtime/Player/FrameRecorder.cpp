/*
 * Turns the steps of a player frame into text entries of one shared trace, which a test compares
 * with the order it expects. The delayed-call and time managers write their entry and then run the
 * real manager, the behaviour joins the three update passes, and the subsystem table is filled
 * with small functions that only write a name. The trace grows until a test clears it, and the
 * table keeps its recorders until ClearFrameSubsystems runs.
 */
#include "FrameRecorder.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"

Trace& FrameTrace()
{
    // Built on first use and shared by all recorders, so entries from managers, behaviours and the
    // device stand in the order of the calls.
    static Trace trace;
    return trace;
}

RecordingManager* RecordingManager::Create(const char* name)
{
    RecordingManager* manager = ORREX_NEW(RecordingManager, kMemBaseObject)(name);
    // The manager gets a run-time ID but no slot here; the caller has to put it into the manager
    // table.
    Object::AssignRuntimeInstanceID(manager);
    return manager;
}

RecordingManager::RecordingManager(const char* name)
    : GlobalGameManager(kMemBaseObject, kCreateObjectDefault), m_Name(name)
{
}

RecordingDelayedCallManager::RecordingDelayedCallManager()
    : DelayedCallManager(kMemBaseObject, kCreateObjectDefault)
{
}

void RecordingDelayedCallManager::Update(int mask)
{
    // Written before the base class runs, so whatever the delayed calls record themselves follows
    // this entry.
    FrameTrace().push_back("delayed(" + std::to_string(mask) + ")");
    DelayedCallManager::Update(mask);
}

RecordingTimeManager::RecordingTimeManager() : TimeManager(kMemBaseObject, kCreateObjectDefault)
{
}

void RecordingTimeManager::Update()
{
    FrameTrace().push_back("time.Update");
    TimeManager::Update();
}

FrameBehaviour& FrameBehaviour::CreateOnNewGameObject(const char* name, bool record)
{
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject(name, components);
    // The ID is given before the behaviour is attached, and reset and post-load come last, when it
    // already has its game object.
    FrameBehaviour* behaviour = ORREX_NEW(FrameBehaviour, kMemBaseObject)(name, record);
    Object::AssignRuntimeInstanceID(behaviour);
    gameObject.AddComponentInternal(behaviour);
    ResetAndPostLoadObject(*behaviour);
    return *behaviour;
}

FrameBehaviour::FrameBehaviour(const char* name, bool record)
    : Behaviour(kMemBaseObject, kCreateObjectDefault), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this),
      m_Name(name), m_Record(record)
{
}

void FrameBehaviour::Update()
{
    // Counts with recording off as well, when no trace string is built.
    ++updates;
    if (textFieldInput != nullptr)
        textFieldInput->SetTextFieldInput(true);
    if (m_Record)
        FrameTrace().push_back(m_Name + ".Update");
}

void FrameBehaviour::FixedUpdate()
{
    if (m_Record)
        FrameTrace().push_back(m_Name + ".FixedUpdate");
}

void FrameBehaviour::LateUpdate()
{
    if (m_Record)
        FrameTrace().push_back(m_Name + ".LateUpdate");
}

void FrameBehaviour::AddToManager()
{
    // One node per pass lets the behaviour sit in three lists at once. RemoveFromManager has to
    // take out the same three nodes.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, 0);
    GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
}

void FrameBehaviour::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateNode);
}

// The name is pasted into the lambda body as a literal, so the lambda captures nothing. The macro
// needs a local called subsystems where it is used.
#define ORREX_FRAME_RECORDER(entry, name) \
    subsystems.entry = [] { FrameTrace().push_back(name); };

void InstallFrameSubsystemRecorders()
{
    FrameSubsystems& subsystems = GetFrameSubsystems();
    ORREX_FRAME_RECORDER(updateAllWebStreams, "webStreams")
    ORREX_FRAME_RECORDER(ageSceneVisibility, "sceneVisibility")
    ORREX_FRAME_RECORDER(updateRenderers, "renderers")
    ORREX_FRAME_RECORDER(renderCameras, "cameras")
    ORREX_FRAME_RECORDER(endSceneFrame, "sceneEndOfFrame")
    ORREX_FRAME_RECORDER(createSharedIdentityTransform, "identityTransform")
    ORREX_FRAME_RECORDER(cleanUpRenderBuffers, "renderBuffers")
    ORREX_FRAME_RECORDER(refreshSkinnedMeshes, "skinnedMeshes")
    ORREX_FRAME_RECORDER(updateVideoTextures, "videoTextures")
    ORREX_FRAME_RECORDER(uploadThreadLoadedTextures, "uploadTextures")
    ORREX_FRAME_RECORDER(cleanUpTextMeshCache, "textMeshes")
    ORREX_FRAME_RECORDER(dispatchGUIEvents, "guiEvents")
    ORREX_FRAME_RECORDER(dispatchMouseEvents, "mouseEvents")
    ORREX_FRAME_RECORDER(repaintGUI, "guiRepaint")
    ORREX_FRAME_RECORDER(updateNavMeshAgents, "navMesh")
    ORREX_FRAME_RECORDER(audioFixedUpdate, "audio.FixedUpdate")
    ORREX_FRAME_RECORDER(audioUpdate, "audio.Update")
    ORREX_FRAME_RECORDER(animationUpdate, "animation")
    ORREX_FRAME_RECORDER(updateParticleSystems, "particleSystems")
    ORREX_FRAME_RECORDER(updateLegacyParticles, "legacyParticles")
    ORREX_FRAME_RECORDER(processPluginMessages, "pluginMessages")
    ORREX_FRAME_RECORDER(deliverGameCenterResult, "gameCenter")
    ORREX_FRAME_RECORDER(unloadUnusedAssets, "unloadUnusedAssets")
}

#undef ORREX_FRAME_RECORDER

void ClearFrameSubsystems()
{
    // Assigning a fresh table drops every entry, including one a test set after the recorders went
    // in.
    GetFrameSubsystems() = FrameSubsystems();
}
