/*
 * Maps keyword names to small indices and keeps the current set as one 64-bit mask. The name map
 * is built on first lookup with the built-in names already in it, so names added later are
 * numbered after them. The enable and disable calls go through ShaderKeywordBit, which turns an
 * index into a mask.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Core/Allocator/STLAllocator.h"

namespace
{
typedef map_labeled<std::string, int, kMemRenderer> KeywordIndex;

// The position in this table is the keyword's index, so reordering it renumbers the keywords.
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",          "DIRECTIONAL",     "DIRECTIONAL_COOKIE", "POINT",          "POINT_COOKIE",
    "SHADOWS_OFF",   "SHADOWS_DEPTH",   "SHADOWS_SCREEN",     "SHADOWS_CUBE",   "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",   "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",   "HDR_LIGHT_PREPASS_ON",
};

KeywordIndex* g_KeywordIndex = nullptr;
ShaderKeywordSet g_CurrentKeywords = 0;

KeywordIndex& GetKeywordIndex()
{
    if (g_KeywordIndex == nullptr)
    {
        g_KeywordIndex = ORREX_NEW(KeywordIndex, kMemRenderer)();
        for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
            g_KeywordIndex->insert(std::make_pair(std::string(kBuiltinKeywords[i]), i));
    }
    return *g_KeywordIndex;
}
} // namespace

int GetShaderKeyword(const std::string& name)
{
    KeywordIndex& index = GetKeywordIndex();
    KeywordIndex::const_iterator it = index.find(name);
    if (it != index.end())
        return it->second;
    if (index.size() >= kMaxShaderKeywords)
        return kMaxShaderKeywords;
    // Entries are never erased singly, so the size is the next free index: the first added name
    // gets 19, and 45 fit before the limit.
    int next = (int)index.size();
    index.insert(std::make_pair(name, next));
    return next;
}

ShaderKeywordSet ShaderKeywordBit(int index)
{
    // A shift by 64 or more is undefined; such indices set nothing.
    if (index < 0 || index >= kMaxShaderKeywords)
        return 0;
    return (ShaderKeywordSet)1 << index;
}

ShaderKeywordSet GetShaderKeywordSet()
{
    return g_CurrentKeywords;
}

void SetShaderKeywordSet(ShaderKeywordSet keywords)
{
    g_CurrentKeywords = keywords;
}

void EnableShaderKeyword(int index)
{
    g_CurrentKeywords |= ShaderKeywordBit(index);
}

void DisableShaderKeyword(int index)
{
    // An index out of range gives 0, whose complement is all ones, so the set stays as it was.
    g_CurrentKeywords &= ~ShaderKeywordBit(index);
}

void CleanupShaderKeywords()
{
    // Indices handed out earlier do not outlive this: added names are numbered afresh in the order
    // they are next looked up.
    ORREX_DELETE(g_KeywordIndex, kMemRenderer);
    g_KeywordIndex = nullptr;
    g_CurrentKeywords = 0;
}
