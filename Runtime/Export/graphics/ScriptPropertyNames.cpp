#include "Runtime/Export/graphics/ScriptPropertyNames.h"

#include "Runtime/Mono/ManagedStrings.h"

#include <cstring>
#include <string>

int PropertyNameToID(MonoString* name)
{
    if (name == nullptr)
        return -1;
    const ManagedStringText text(name);
    const std::string_view view = text.View();
    // FastPropertyName wants a terminated text.
    char terminated[kManagedStringStackConversionLimit];
    if (view.size() < sizeof(terminated))
    {
        memcpy(terminated, view.data(), view.size());
        terminated[view.size()] = '\0';
        return FastPropertyName().Init(terminated);
    }
    return FastPropertyName().Init(std::string(view).c_str());
}
