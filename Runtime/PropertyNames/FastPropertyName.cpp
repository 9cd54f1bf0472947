/*
 * Gives each property text an integer ID and finds the text again. Init answers from the name map
 * when the text is known; otherwise it tries the built-in tables, then takes the next user number,
 * and stores the result so that the same text keeps its ID until Cleanup. One lock covers the map,
 * the counter and the built-in tables, and is taken again by the same thread inside Init and
 * Cleanup.
 */
#include "Runtime/PropertyNames/FastPropertyName.h"

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"
#include "Runtime/PropertyNames/PropertyNameLock.h"

#include <atomic>

namespace
{
typedef string_labeled<kMemRenderer> NameText;
typedef map_labeled<NameText, int32_t, kMemRenderer> NameMap;

const char kNoName[] = "<noninit>";

// Created on first Init, deleted by Cleanup; guarded by the name lock.
NameMap* g_NameMap = nullptr;
// Not reset by Cleanup, so a user ID held from before cannot come to mean another text.
int32_t g_NextUserID = 0;
} // namespace

std::atomic<uint32_t> FastPropertyNameDetail::gGeneration{0};

Mutex& GetPropertyNameLock()
{
    static Mutex lock;
    return lock;
}

int32_t FastPropertyName::Init(const char* name)
{
    if (name == nullptr)
    {
        index = -1;
        return index;
    }
    MutexAutoLock lock(GetPropertyNameLock());
    if (g_NameMap == nullptr)
    {
        // The tables build on their first lookup, under the same lock.
        g_NameMap = ORREX_NEW(NameMap, kMemRenderer)();
    }
    NameText key(name);
    NameMap::iterator it = g_NameMap->find(key);
    if (it != g_NameMap->end())
    {
        index = it->second;
        return index;
    }

    int32_t id;
    int builtin;
    // A hit joins tag and index: "_Projector" is matrix 7, so its ID is 0x80000007, negative as a
    // signed number. An alias gets the ID of the built-in it stands for, and GetName then returns
    // the built-in's own text.
    if ((builtin = FindBuiltinVectorParam(name)) >= 0)
        id = (int32_t)(kFastPropertyTagVector | (uint32_t)builtin);
    else if ((builtin = FindBuiltinMatrixParam(name)) >= 0)
        id = (int32_t)(kFastPropertyTagMatrix | (uint32_t)builtin);
    else if ((builtin = FindBuiltinTexEnvParam(name)) >= 0)
        id = (int32_t)(kFastPropertyTagTexEnv | (uint32_t)builtin);
    else
        id = g_NextUserID++;

    g_NameMap->insert(std::make_pair(key, id));
    index = id;
    return index;
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNoName;
    if (IsBuiltin())
    {
        int i = BuiltinIndex();
        switch ((uint32_t)index & kFastPropertyTagMask)
        {
        case kFastPropertyTagVector: return i < kShaderVecCount ? kBuiltinVectorParamNames[i] : kNoName;
        case kFastPropertyTagMatrix: return i < kShaderMatCount ? kBuiltinMatrixParamNames[i] : kNoName;
        // IsBuiltin rules out a zero tag, so what is left here is the texture tag.
        default: return i < kShaderTexEnvCount ? kBuiltinTexEnvParamNames[i] : kNoName;
        }
    }
    MutexAutoLock lock(GetPropertyNameLock());
    if (g_NameMap == nullptr)
        return kNoName;
    // Names are asked for rarely (messages, serialization, texture-property
    // companions); a walk keeps the map one-directional.
    for (NameMap::const_iterator it = g_NameMap->begin(); it != g_NameMap->end(); ++it)
    {
        if (it->second == index)
            return it->first.c_str();
    }
    return kNoName;
}

void FastPropertyName::Cleanup()
{
    MutexAutoLock lock(GetPropertyNameLock());
    ORREX_DELETE(g_NameMap, kMemRenderer);
    g_NameMap = nullptr;
    CleanupBuiltinPropertyTables();
    // Pairs with the acquire load in GetGeneration: a thread that sees the new count also sees the
    // emptied state.
    FastPropertyNameDetail::gGeneration.fetch_add(1, std::memory_order_release);
}

