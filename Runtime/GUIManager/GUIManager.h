#pragma once
// Delivers input events and the frame's repaint to the GUI clients: a layout
// pass learns each client's depth, then input goes front to back until a
// client uses it, and drawing back to front. The in-game windows sit in
// front of every client of depth 1 or more and behind those of depth 0 or
// less. Keeps the GUI state that outlives one pass. One instance, made at
// engine start-up. Main thread only.

#include "Runtime/GUI/GUIMemoryPool.h"
#include "Runtime/GUI/InputEvent.h"

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <list>
#include <vector>

class GUIClient;
struct EngineServices;
struct FrameSubsystems;

// The managed static methods the dispatch calls; by default the scripting
// host's methods, each doing nothing while its method is absent. Tests fill
// the table with recorders.
struct GUIScriptingHooks
{
    // The in-game windows' pass over event (the windows' ID list, instance
    // ID 0, layout on); event comes back as the windows left it.
    void (*doWindows)(InputEvent& event);
    void (*beginTabControlSearch)();
    void (*endTabControlSearch)(int direction);
    void (*setKeyboardControl)(int controlID);
    // A managed event holding a copy of event, and the copy read back; the
    // GUI bindings fill both in, and script passes and the windows' pass
    // need both.
    MonoObject* (*createManagedEvent)(const InputEvent& event);
    void (*readManagedEvent)(MonoObject* managed, InputEvent& event);
};

GUIScriptingHooks& GetGUIScriptingHooks();
// Back to the scripting host's methods; the bindings' event copies stay.
void ResetGUIScriptingHooks();

class GUIManager
{
public:
    // A client as the dispatch keeps it: by instance ID, with the client it
    // named when collected, used only while the ID still resolves (IDs are
    // never reused).
    struct ClientRef
    {
        int instanceID;
        GUIClient* client;
        // Null once the client is gone.
        GUIClient* Resolve() const;
    };
    // Laid out so that a list node fits one block of the GUI pool.
    struct DepthRecord
    {
        ClientRef script;
        int depth;
        bool hadKeyboardControl;
    };
    typedef std::list<DepthRecord, GUIPoolAllocator<DepthRecord>> DepthList;

    // Appends the client (moving it to the end when listed); unlinking the
    // node unregisters it.
    void AddGUIScript(ListNode<GUIClient>& node);
    // Into the GUI event queue (GUIEventQueue::QueueEvent).
    void QueueEvent(const InputEvent& event);
    // Every queued event, front first, through the clients.
    void DispatchEvents();
    // A repaint made from the last event.
    void Repaint();
    // One event through the clients: input (front to back) or repaint.
    void DoGUIEvent(InputEvent& event, bool input);

    int GetDepth() const { return m_CurrentDepth; }
    void SetDepth(int depth) { m_CurrentDepth = depth; }
    bool GetMouseUsed() const { return m_MouseUsed; }
    // Only a repaint pass may set it.
    void SetMouseUsed(bool used);
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }
    void SetKeyboardScriptInstanceID(int instanceID) { m_KeyboardScriptID = instanceID; }
    int GetKeyboardScriptInstanceID() const { return m_KeyboardScriptID; }
    bool CurrentScriptHasKeyboardFocus() const;
    int GetKeyboardDirection() const { return m_KeyboardDirection; }
    void SetKeyboardDirection(int direction) { m_KeyboardDirection = direction; }
    // Sets the flag whatever the argument: it is cleared before each client's
    // layout pass.
    void SetHasKeyboardControl(bool) { m_HasKeyboardControl = true; }
    bool GetHasKeyboardControl() const { return m_HasKeyboardControl; }
    bool IsInRepaint() const { return m_InRepaint; }
    int GetCurrentScriptInstanceID() const { return m_CurrentScriptID; }
    const DepthList& GetDepthOrder() const { return m_DepthOrder; }
    size_t GetGUIScriptCount() const { return m_GUIScripts.size(); }

private:
    // Whether the windows used the event.
    bool DoWindows(InputEvent& event);
    // Whether the client used the event; false for one no longer alive.
    bool DoScript(const ClientRef& script, InputEvent& event, bool windows);
    void LayOut(InputEvent& event);
    bool DoInput(InputEvent& event);
    void DoRepaint(InputEvent& event);

    List<GUIClient> m_GUIScripts;
    DepthList m_DepthOrder;
    // Kept between events so that a dispatch does not allocate.
    std::vector<ClientRef> m_Listed;
    std::vector<ClientRef> m_Candidates;
    int m_CurrentDepth = 1;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
    bool m_InRepaint = false;
    bool m_HasKeyboardControl = false;
    int m_KeyboardDirection = 0;
    int m_KeyboardScriptID = 0;
    int m_CurrentScriptID = 0;
};

// The engine's start-up and cleanup entries.
void InitializeGUIManager();
void CleanupGUIManager();
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();

// The player loop's two entries; nothing before the manager exists.
void DispatchGUIEvents();
void RepaintGUI();

// GUIStyle's cursor flash offset and touches-on-screen queries.
float GetGUICursorFlashOffset();
bool AnyGUITouchesOnScreen();
// GUIUtility's textFieldInput: the input manager's flag.
bool GetGUITextFieldInput();
void SetGUITextFieldInput(bool input);
// The in-game windows' managed ID list, made when none is alive; null
// before the scripts are loaded.
MonoObject* GetInGameWindowsIDList();

// The manager, clip state and frame entries.
void InstallGUIServices(EngineServices& services, FrameSubsystems& frame);
