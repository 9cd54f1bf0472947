/*
 * Matches control hints against a remembered list by searching forward from a moving position, and
 * draws on the shared counter when nothing matches.
 */
#include "Runtime/GUI/IDList.h"


GUIState& GetGUIState()
{
    static GUIState state;
    return state;
}

int IDList::CalculateNextFromHintList(int hint)
{
    for (size_t i = size_t(m_Idx); i < m_Hints.size(); ++i)
    {
        if (m_Hints[i].hint != hint)
            continue;
        // The next search starts past this match, so a list holding hint 5 twice yields the first
        // ID, then the second.
        m_Idx = int(i + 1);
        if (m_Hints[i].id != 0)
            return m_Hints[i].id;
        break;
    }
    GUIState& state = GetGUIState();
    const int id = state.nextControlID;
    // Unsigned, so that running past the largest int wraps instead of
    // overflowing.
    state.nextControlID = int(uint32_t(state.nextControlID) + 1u);
    m_Hints.push_back(Entry{hint, id});
    m_Idx = int(m_Hints.size());
    return id;
}

void IDList::SkipToControlID(int id)
{
    for (size_t i = size_t(m_Idx); i < m_Hints.size(); ++i)
    {
        if (m_Hints[i].id == id)
        {
            m_Idx = int(i);
            return;
        }
    }
}
