#pragma once
// A native GUI client standing in for a script with OnGUI: enabling
// registers it with the GUI manager as a script's enable hook will. Each
// call of its GUI entry runs a GUI pass (GUIClip::Begin .. End, as the
// managed GUI will), sets its depth in layout and records the event and
// flags into a shared log before its own behaviour (onGUI) runs.

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUIManager/GUIClient.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/GUI/InputEvent.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <functional>
#include <string>
#include <vector>

class GUITestClient : public Behaviour, public GUIClient
{
public:
    // classID: what the game object lists it as (114 stands in for a script).
    GUITestClient(const std::string& name, std::vector<std::string>& log, int classID = 8)
        : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Name(name), m_Log(log), m_ClassID(classID), m_Node(this)
    {
    }
    int GetClassID() const override { return m_ClassID; }

    bool DoGUI(InputEvent& event, bool useLayout, bool endLayout, bool windows, int skin) override
    {
        m_Log.push_back(FormatString("%s %d %d%d%d%s @%g,%g", m_Name.c_str(), event.type, int(useLayout),
                                     int(endLayout), int(windows), skin != 0 ? " skin" : "", event.mousePosition.x,
                                     event.mousePosition.y));
        const int type = event.type;
        GUIClip::Begin(event, type);
        if (type == InputEvent::kLayout && depth != kNoDepth)
            GetGUIManager().SetDepth(depth);
        if (onGUI)
            onGUI(*this, event);
        GUIClip::End(event.type);
        return event.type == InputEvent::kUsed;
    }
    bool GetUseGUILayout() const override { return useGUILayout; }
    ListNode<GUIClient>& GetGUIListNode() override { return m_Node; }
    int GetGUIClientInstanceID() const override { return GetInstanceID(); }

    static constexpr int kNoDepth = 1000000;
    int depth = kNoDepth;
    bool useGUILayout = true;
    std::function<void(GUITestClient&, InputEvent&)> onGUI;

protected:
    ~GUITestClient() override = default;
    void AddToManager() override
    {
        if (GUIManager* manager = GetGUIManagerPtr())
            manager->AddGUIScript(m_Node);
    }
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
    int m_ClassID;
    ListNode<GUIClient> m_Node;
};
