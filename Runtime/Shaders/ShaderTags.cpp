/*
 * Gives tag names integer IDs through a single map that is created on first use. Looking up a name
 * registers it when it is new, while looking up an ID scans the map and registers nothing.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
typedef string_labeled<kMemRenderer> TagText;

struct CaseInsensitiveLess
{
    // Two names of which neither is less count as the same key, so "Opaque" and "OPAQUE" share an
    // ID.
    bool operator()(const TagText& a, const TagText& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

typedef map_labeled<TagText, int, kMemRenderer, CaseInsensitiveLess> TagRegistry;

TagRegistry& Registry()
{
    static TagRegistry registry;
    return registry;
}
} // namespace

int GetShaderTagID(const std::string& name)
{
    TagRegistry& registry = Registry();
    TagText key(name.c_str());
    TagRegistry::iterator it = registry.find(key);
    if (it != registry.end())
        return it->second;
    // Tags are only removed all together, so the size is an unused ID.
    int id = (int)registry.size();
    registry.insert(std::make_pair(key, id));
    return id;
}

std::string GetShaderTagName(int id)
{
    const TagRegistry& registry = Registry();
    for (TagRegistry::const_iterator it = registry.begin(); it != registry.end(); ++it)
    {
        if (it->second == id)
            return std::string(it->first.c_str());
    }
    return "<unknown tag>";
}

void ClearShaderTags()
{
    // IDs held from before may afterwards belong to other names.
    Registry().clear();
}
