#pragma once
// What the GUI manager needs of a script with a GUI: its GUI entry, its
// layout flag, its place in the manager's list and its instance ID. Script
// behaviours implement it; the manager reaches clients by instance ID, so a
// client destroyed mid-dispatch is skipped rather than called.

#include "Runtime/Core/Utilities/LinkedList.h"

struct InputEvent;

class GUIClient
{
public:
    // One GUI pass over event (the client runs GUIClip::Begin .. End
    // itself). useLayout: the pass may lay out; endLayout and windows are
    // handed to the end of the pass (windows: this client draws or takes
    // input just behind the in-game windows); skin: the skin's number.
    // True when the event ended as used (type 12).
    virtual bool DoGUI(InputEvent& event, bool useLayout, bool endLayout, bool windows, int skin) = 0;
    virtual bool GetUseGUILayout() const = 0;
    virtual ListNode<GUIClient>& GetGUIListNode() = 0;
    virtual int GetGUIClientInstanceID() const = 0;

protected:
    ~GUIClient() = default;
};

// The live client under instanceID, or null.
GUIClient* FindGUIClient(int instanceID);
