#include "Runtime/Terrain/TreeDatabase.h"

const TreePrototype* TreeDatabase::PrototypeOf(const TreeInstance& instance) const
{
    // An index of -1 must not reach prototype -1.
    if (instance.index < 0 || instance.index >= (int)m_TreePrototypes.size())
        return nullptr;
    return &m_TreePrototypes[instance.index];
}
