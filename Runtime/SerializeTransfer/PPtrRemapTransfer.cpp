/*
 * Keeps the stack of meta flags that nested fields build up while pointers are remapped.
 */
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(GenerateIDFunctor* functor, int options, bool storeResults)
    : m_Functor(functor), m_MetaFlags(kMemSerialization), m_CurrentMetaFlags(0), m_Options(options), m_StoreResults(storeResults)
{
    // Typical nesting stays within four levels without reallocating.
    m_MetaFlags.reserve(4);
    // The bottom entry, never popped, so back() stays valid even after an unmatched PopMetaFlag.
    m_MetaFlags.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlag(int flags)
{
    m_CurrentMetaFlags |= flags;
    m_MetaFlags.push_back(m_CurrentMetaFlags);
}

void PPtrRemapTransfer::PopMetaFlag()
{
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
    m_CurrentMetaFlags = m_MetaFlags.back();
}
