#pragma once
// The managed CacheIndex: one cache folder as scripts see it.

#include "Runtime/Mono/MonoTypes.h"

struct ScriptingCacheIndex
{
    MonoString* name;
    int bytesUsed;
    int expires;
};
