/*
 * Sends queued input events and repaints through the registered GUI clients and the in-game
 * windows. Both kinds share one path: DoGUIEvent gathers the clients, LayOut runs a layout pass
 * that yields a list sorted by depth, then DoInput walks that list forwards or DoRepaint walks it
 * backwards. Clients report depth and keyboard control through the manager's fields while their
 * pass runs, so LayOut resets those fields before each client and reads them right after. Managed
 * code is reached through the g_Hooks table, and clients are held by instance ID because a pass
 * can destroy them.
 */
#include "Runtime/GUIManager/GUIManager.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIEventQueue.h"
#include "Runtime/GUI/IDList.h"
#include "Runtime/GUIManager/ScriptGUIRecord.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Settings/UserAuthorizationManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"

#include <iterator>
#include <vector>

static_assert(sizeof(std::_List_node<GUIManager::DepthRecord>) <= size_t(kGUIMemoryPoolBlockSize),
              "a depth-list node fits one block of the GUI pool");

namespace
{
const int kTabCharacter = 9;
const int kBackTabCharacter = 25;

GUIManager* g_Manager = nullptr;

const CommonScriptingClasses* CommonClasses()
{
    MonoManager* mono = GetMonoManagerPtr();
    return mono != nullptr ? &mono->GetCommonClasses() : nullptr;
}

// Taking a pointer to member lets the one null test cover every method: the result is null both
// without a MonoManager and when the entry itself is unset.
MonoMethod* CommonMethod(MonoMethod* CommonScriptingClasses::*entry)
{
    const CommonScriptingClasses* common = CommonClasses();
    return common != nullptr ? common->*entry : nullptr;
}

// Runs the windows on a managed copy of the event: arguments first, then the begin call, then the
// windows, and last the copy is read back so the caller sees a changed type. Each early return
// leaves event as it was, which DoWindows then reports as not used unless it already was.
void ManagedWindows(InputEvent& event)
{
    const GUIScriptingHooks& hooks = GetGUIScriptingHooks();
    MonoMethod* setArguments = CommonMethod(&CommonScriptingClasses::setBeginGUIArguments);
    MonoMethod* beginGUI = CommonMethod(&CommonScriptingClasses::beginGUI);
    MonoMethod* beginWindows = CommonMethod(&CommonScriptingClasses::beginWindows);
    if (setArguments == nullptr || beginGUI == nullptr || beginWindows == nullptr ||
        hooks.createManagedEvent == nullptr || hooks.readManagedEvent == nullptr)
        return;
    MonoObject* managed = hooks.createManagedEvent(event);
    if (managed == nullptr)
        return;
    MonoObject* idList = GetInGameWindowsIDList();
    int skin = 0, instanceID = 0;
    MonoBoolean useLayout = 1;
    void* arguments[] = {managed, &skin, &instanceID, &useLayout, idList};
    CallStaticMonoMethod(setArguments, arguments);
    CallStaticMonoMethod(beginGUI, nullptr);
    void* windowArguments[] = {&skin, idList, &instanceID};
    CallStaticMonoMethod(beginWindows, windowArguments);
    hooks.readManagedEvent(managed, event);
}

void ManagedBeginTabControlSearch()
{
    CallStaticMonoMethod(CommonMethod(&CommonScriptingClasses::beginTabControlSearch), nullptr);
}

void ManagedEndTabControlSearch(int direction)
{
    void* arguments[] = {&direction};
    if (MonoMethod* method = CommonMethod(&CommonScriptingClasses::endTabControlSearch))
        CallStaticMonoMethod(method, arguments);
}

void ManagedSetKeyboardControl(int controlID)
{
    void* arguments[] = {&controlID};
    if (MonoMethod* method = CommonMethod(&CommonScriptingClasses::internalSetKeyboardControl))
        CallStaticMonoMethod(method, arguments);
}

GUIScriptingHooks DefaultHooks()
{
    GUIScriptingHooks hooks = {};
    hooks.doWindows = &ManagedWindows;
    hooks.beginTabControlSearch = &ManagedBeginTabControlSearch;
    hooks.endTabControlSearch = &ManagedEndTabControlSearch;
    hooks.setKeyboardControl = &ManagedSetKeyboardControl;
    return hooks;
}

GUIScriptingHooks g_Hooks = DefaultHooks();

// The client an object stands for: itself, or a script behaviour's record.
GUIClient* ClientOf(Object* object)
{
    if (GUIClient* client = dynamic_cast<GUIClient*>(object))
        return client;
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object);
    return behaviour != nullptr ? behaviour->GetGUIRecord() : nullptr;
}

// The pending authorization dialog's script when it has a GUI, else null.
GUIClient* DialogClient()
{
    return ClientOf(GetUserAuthorizationManager().GetDialogBehaviour());
}

bool CursorLocked()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetLockCursor();
}

// Accepts key-down events carrying character 9 or 25. The direction comes from modifier bit 0:
// modifiers 1 gives -1, modifiers 0 gives 1. On false, direction is left unwritten, so the caller
// must initialise it.
bool TabDirection(const InputEvent& event, int* direction)
{
    if (event.type != InputEvent::kKeyDown ||
        (event.character != kTabCharacter && event.character != kBackTabCharacter))
        return false;
    *direction = (event.modifiers & 1) != 0 ? -1 : 1;
    return true;
}
} // namespace

GUIClient* FindGUIClient(int instanceID)
{
    // ID 0 stands for no client and is answered without a lookup.
    return instanceID != 0 ? ClientOf(FindLiveObjectByInstanceID(instanceID)) : nullptr;
}

GUIClient* GUIManager::ClientRef::Resolve() const
{
    // The stored pointer may dangle, so it is handed out only after the ID lookup succeeds and is
    // never dereferenced here. This also spares the casts that ClientOf would repeat.
    return FindLiveObjectByInstanceID(instanceID) != nullptr ? client : nullptr;
}

GUIScriptingHooks& GetGUIScriptingHooks()
{
    return g_Hooks;
}

void ResetGUIScriptingHooks()
{
    // The two event-copy hooks are carried over by hand because DefaultHooks leaves them null, and
    // without them ManagedWindows returns early.
    GUIScriptingHooks hooks = DefaultHooks();
    hooks.createManagedEvent = g_Hooks.createManagedEvent;
    hooks.readManagedEvent = g_Hooks.readManagedEvent;
    g_Hooks = hooks;
}

void GUIManager::AddGUIScript(ListNode<GUIClient>& node)
{
    m_GUIScripts.push_back(node);
}

void GUIManager::QueueEvent(const InputEvent& event)
{
    GetGUIEventQueue().QueueEvent(event);
}

void GUIManager::DispatchEvents()
{
    GUIEventQueue& queue = GetGUIEventQueue();
    // The event is passed by reference to the queue's own front element, so it must stay queued
    // until DoGUIEvent returns. Events added by a client during the loop are handled in the same
    // call.
    while (!queue.IsEmpty())
    {
        DoGUIEvent(queue.Front(), true);
        queue.PopFront();
    }
}

void GUIManager::Repaint()
{
    // Cleared before any client runs, so a true value after the repaint was set during it.
    SetGUITextFieldInput(false);
    // A local copy, so changing the type to repaint does not alter the event kept by the queue.
    InputEvent event = GetGUIEventQueue().GetLastEvent();
    event.type = InputEvent::kRepaint;
    DoGUIEvent(event, false);
}

void GUIManager::SetMouseUsed(bool used)
{
    if (m_InRepaint)
        m_MouseUsed = used;
}

bool GUIManager::CurrentScriptHasKeyboardFocus() const
{
    // The test against 0 keeps the initial state, where both IDs are 0, from counting as focus.
    return m_CurrentScriptID != 0 && m_CurrentScriptID == m_KeyboardScriptID;
}

bool GUIManager::DoWindows(InputEvent& event)
{
    // The flag is reset before the hook so that it describes this pass alone. The result comes
    // from the event's type, not from the flag.
    m_DidGUIWindowsEatLastEvent = false;
    if (g_Hooks.doWindows != nullptr)
        g_Hooks.doWindows(event);
    return event.type == InputEvent::kUsed;
}

bool GUIManager::DoScript(const ClientRef& script, InputEvent& event, bool windows)
{
    GUIClient* client = script.Resolve();
    if (client == nullptr)
        return false;
    m_CurrentScriptID = script.instanceID;
    return client->DoGUI(event, true, true, windows, 0);
}

// Runs one event through up to three stages: clients without layout at once, then a layout pass
// over the rest, then input or repaint in depth order. The event is changed in place.
void GUIManager::DoGUIEvent(InputEvent& event, bool input)
{
    GUIClient* dialog = DialogClient();
    if (m_GUIScripts.empty() && dialog == nullptr)
    {
        m_MouseUsed = false;
        return;
    }
    // Moves the pointer far outside the screen while the cursor is locked, so that controls at
    // normal screen positions do not react to it.
    if (CursorLocked())
        event.mousePosition = Vector2f(-10000.0f, -10000.0f);

    int tabDirection = 0;
    // The search must open before any client runs; it is closed at the end with the direction, and
    // only if no client or window used the key.
    if (TabDirection(event, &tabDirection) && g_Hooks.beginTabControlSearch != nullptr)
        g_Hooks.beginTabControlSearch();

    m_Candidates.clear();
    // A pending dialog becomes the sole candidate, so the registered scripts get neither input nor
    // repaint until it is gone.
    if (dialog != nullptr)
        m_Candidates.push_back(ClientRef{dialog->GetGUIClientInstanceID(), dialog});
    else
    {
        // By instance ID: a client may unregister or destroy others while
        // the list is walked.
        m_Listed.clear();
        for (ListNode<GUIClient>& node : m_GUIScripts)
            m_Listed.push_back(ClientRef{node.GetData()->GetGUIClientInstanceID(), node.GetData()});
        for (const ClientRef& listed : m_Listed)
        {
            GUIClient* client = listed.Resolve();
            // A client still alive may have been unregistered by one that ran earlier in this
            // loop, so list membership is checked again.
            if (client == nullptr || !client->GetGUIListNode().IsInList())
                continue;
            if (client->GetUseGUILayout())
            {
                m_Candidates.push_back(listed);
                continue;
            }
            // Clients without layout get the real event right here, in registration order and
            // ahead of the windows. They never enter the depth list, and their result does not
            // stop the others.
            m_CurrentDepth = 1;
            m_HasKeyboardControl = false;
            client->DoGUI(event, false, false, false, 0);
        }
    }
    if (m_Candidates.empty())
        return;

    // The layout pass borrows the same event, so the real type is saved and put back afterwards.
    // The restore also undoes a used type left by the layout pass, which would otherwise hide the
    // event from the input pass.
    const int type = event.type;
    event.type = InputEvent::kLayout;
    LayOut(event);
    event.type = type;

    bool used = false;
    if (input)
    {
        used = DoInput(event);
        // A press that nothing used drops keyboard control by setting control 0.
        if (type == InputEvent::kMouseDown && !used && g_Hooks.setKeyboardControl != nullptr)
            g_Hooks.setKeyboardControl(0);
        // Accumulates instead of overwriting: once a press is used, an unused release keeps the
        // flag true until the next repaint clears it.
        if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp)
            m_MouseUsed = m_MouseUsed || used;
    }
    else
        DoRepaint(event);

    if (tabDirection != 0 && !used && g_Hooks.endTabControlSearch != nullptr)
        g_Hooks.endTabControlSearch(tabDirection);
}

// Rebuilds m_DepthOrder from the candidates still alive, lowest depth first, then settles keyboard
// focus. DoInput and DoRepaint rely on this list, so it must run before either.
void GUIManager::LayOut(InputEvent& event)
{
    DoWindows(event);
    m_DepthOrder.clear();
    const size_t count = m_Candidates.size();
    size_t resolved = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // A copy: the client's pass may run another dispatch.
        const ClientRef candidate = m_Candidates[i];
        GUIClient* client = candidate.Resolve();
        if (client == nullptr)
            continue;
        ++resolved;
        // Depth falls back to 1 for a client that sets none, so one client's depth does not leak
        // into the next record.
        m_CurrentDepth = 1;
        m_HasKeyboardControl = false;
        client->DoGUI(event, true, true, resolved == count, 0);
        m_DepthOrder.push_back(DepthRecord{candidate, m_CurrentDepth, m_HasKeyboardControl});
    }
    // Stable: equal depths keep their registration order.
    m_DepthOrder.sort([](const DepthRecord& a, const DepthRecord& b) { return a.depth < b.depth; });

    bool focusPresent = false;
    for (const DepthRecord& record : m_DepthOrder)
        focusPresent = focusPresent ||
                       (record.script.instanceID == m_KeyboardScriptID && record.script.Resolve() != nullptr);
    // Focus stays with its script while that script is alive and listed. Otherwise it passes to
    // the frontmost client, or to 0 when the list is empty.
    if (!focusPresent)
        m_KeyboardScriptID = m_DepthOrder.empty() ? 0 : m_DepthOrder.front().script.instanceID;
}

// Walks front to back and stops at the first taker. With depths -1, 0, 2 and 5, the clients at -1
// and 0 are asked first, then the windows, then the clients at 2 and 5. The client called right
// after the windows receives windows as true.
bool GUIManager::DoInput(InputEvent& event)
{
    const size_t count = m_DepthOrder.size();
    bool windowsDone = false;
    size_t i = 0;
    for (const DepthRecord& record : m_DepthOrder)
    {
        ++i;
        bool windows = false;
        if (!windowsDone && (i == count || record.depth > 0))
        {
            windowsDone = true;
            if (DoWindows(event))
                return true;
            windows = true;
        }
        if (DoScript(record.script, event, windows))
            return true;
    }
    return false;
}

// Walks back to front without stopping early. With depths -1, 0, 2 and 5, the order is 5, 2, 0,
// -1, and the client at 2 gets windows as true because the next one forward has depth 0.
void GUIManager::DoRepaint(InputEvent& event)
{
    // SetMouseUsed takes effect only while this flag is set, so it must go up before the windows
    // and clients run.
    m_InRepaint = true;
    m_MouseUsed = false;
    DoWindows(event);
    bool windowsGiven = false;
    for (DepthList::reverse_iterator it = m_DepthOrder.rbegin(); it != m_DepthOrder.rend(); ++it)
    {
        // The windows draw just in front of the first client (from the back)
        // with a client of depth 0 or less in front of it, else in front of
        // every client.
        DepthList::reverse_iterator next = std::next(it);
        bool windows = false;
        if (!windowsGiven && (next == m_DepthOrder.rend() || next->depth <= 0))
        {
            windowsGiven = true;
            windows = true;
        }
        DoScript(it->script, event, windows);
    }
    m_InRepaint = false;
}

void InitializeGUIManager()
{
    // A repeated call keeps the existing manager but installs the script hooks again.
    if (g_Manager == nullptr)
        g_Manager = ORREX_NEW(GUIManager, kMemDefault)();
    InstallScriptGUIHooks();
}

void CleanupGUIManager()
{
    ORREX_DELETE(g_Manager, kMemDefault);
    // Nulling the pointer lets the frame entries below skip their work and lets a later
    // initialisation create a new manager.
    g_Manager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return g_Manager;
}

GUIManager& GetGUIManager()
{
    // Unlike GetGUIManagerPtr, this dereferences without a test, so it may be called only between
    // initialisation and cleanup.
    return *g_Manager;
}

void DispatchGUIEvents()
{
    if (g_Manager != nullptr)
        g_Manager->DispatchEvents();
}

void RepaintGUI()
{
    if (g_Manager != nullptr)
        g_Manager->Repaint();
}

float GetGUICursorFlashOffset()
{
    return GetGUIEventQueue().GetCursorFlashOffset();
}

bool AnyGUITouchesOnScreen()
{
    return GetGUIEventQueue().GetHeldButtonMask() != 0;
}

bool GetGUITextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

void SetGUITextFieldInput(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value);
}

MonoObject* GetInGameWindowsIDList()
{
    return GetOrCreateWindowsIDList();
}

void InstallGUIServices(EngineServices& services, FrameSubsystems& frame)
{
    // Only function pointers are stored here; nothing is created until the engine calls them.
    services.createGUIManager = &InitializeGUIManager;
    services.destroyGUIManager = &CleanupGUIManager;
    services.createGUIClipState = &InitializeGUIClipState;
    services.destroyGUIClipState = &CleanupGUIClipState;
    frame.dispatchGUIEvents = &DispatchGUIEvents;
    frame.repaintGUI = &RepaintGUI;
}
