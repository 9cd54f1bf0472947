#pragma once
// Script behaviours as GUI clients: each behaviour whose script has OnGUI
// gets a record, made when it first joins the GUI dispatch and owned by the
// behaviour, holding its list node, its control IDs and the managed ID list
// over them. A pass runs the managed GUI frame around the script's OnGUI:
// GUIUtility's "SetBeginGUIArguments" and "BeginGUI", OnGUI, then "EndGUI"
// (or "EndGUIFromException" when OnGUI threw), on a managed copy of the event
// that is copied back at the end. Main thread only.

#include "Runtime/GUIManager/GUIClient.h"
#include "Runtime/GUI/IDList.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoBehaviour;

class ScriptGUIRecord final : public GUIClient
{
public:
    explicit ScriptGUIRecord(MonoBehaviour& behaviour);
    // Leaves the dispatch's list and lets go of the managed ID list.
    ~ScriptGUIRecord();
    ScriptGUIRecord(const ScriptGUIRecord&) = delete;
    ScriptGUIRecord& operator=(const ScriptGUIRecord&) = delete;

    // Nothing without an instance or an OnGUI; the start methods first.
    bool DoGUI(InputEvent& event, bool useLayout, bool endLayout, bool windows, int skin) override;
    bool GetUseGUILayout() const override;
    ListNode<GUIClient>& GetGUIListNode() override { return m_Node; }
    int GetGUIClientInstanceID() const override;

    // The managed ID list, made when there is none.
    MonoObject* GetOrCreateIDListWrapper();
    // The managed ID list no longer reaches the native one; the next pass
    // makes a new one and says so.
    void ReleaseIDListWrapper();
    const IDList& GetIDList() const { return m_IDList; }

private:
    MonoBehaviour& m_Behaviour;
    ListNode<GUIClient> m_Node;
    IDList m_IDList;
    ScriptingGCHandle m_IDListHandle;
};

// The GUI pass of a script method called without a behaviour: the in-game
// windows' ID list and instance ID -16789 stand for the behaviour's. target
// is null for a static method; a method that takes parameters is refused
// with a log. True when the event ended as used.
bool DoGUIWithoutBehaviour(MonoMethod* method, MonoObject* target, InputEvent& event, bool useLayout, bool endLayout,
                           bool windows, int skin);

// The managed wrapper of the in-game windows' ID list, made when there is
// none alive (the player loads its scripts before the GUI manager installs
// the reload hook that would make it); null without the scripting classes.
MonoObject* GetOrCreateWindowsIDList();

// Fills the scripting host's GUI hooks (ScriptGUIHooks.h); the GUI manager's
// start-up calls it.
void InstallScriptGUIHooks();
