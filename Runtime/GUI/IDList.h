#pragma once
// Control IDs: each GUI script keeps a list of (hint, ID) pairs, so that a
// control asking with the same hint in the same order gets the same ID in
// every pass of a frame. IDs come from one process-wide counter. Main
// thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class IDList
{
public:
    struct Entry
    {
        int hint;
        int id;
    };

    // The next pair with this hint from the search position on; a new ID
    // appended when there is none (or its ID is 0).
    int CalculateNextFromHintList(int hint);
    // Moves the search position to the first pair from it on holding id;
    // nothing when absent.
    void SkipToControlID(int id);
    void ResetIdx() { m_Idx = 0; }

    int GetIdx() const { return m_Idx; }
    const std::vector<Entry>& GetHints() const { return m_Hints; }

private:
    int m_Idx = 0;
    std::vector<Entry> m_Hints;
};

struct GUIState
{
    // Wraps as an unsigned 32-bit value.
    int nextControlID = 1;
    // The in-game windows' IDs, and the GUI calls made without a behaviour.
    IDList windowsIDList;
    // The managed ID list over windowsIDList (a managed-runtime handle, 0
    // for none), made again after each script reload.
    uint32_t windowsIDListHandle = 0;
};

GUIState& GetGUIState();
