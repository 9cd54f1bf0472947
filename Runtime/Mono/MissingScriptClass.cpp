#include "Runtime/Mono/MissingScriptClass.h"

#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/NearestNames.h"

#include <mono/metadata/tokentype.h>

#include <vector>

namespace
{
const size_t kSuggestedNames = 3;

MonoImage* FindAssemblyImage(const std::string& assemblyName)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const vector_labeled<std::string, kMemMono>& names = manager->GetAssemblyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == assemblyName)
            return manager->GetImage(int(i));
    return nullptr;
}

// Every type the assembly defines, "Namespace.Name" or "Name".
std::vector<std::string> ClassNames(MonoImage* image)
{
    std::vector<std::string> names;
    const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Row 1 is the module's own type.
    for (int row = 2; row <= rows; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | uint32_t(row));
        if (klass == nullptr)
            continue;
        const std::string nameSpace = mono_class_get_namespace(klass);
        const std::string name = mono_class_get_name(klass);
        names.push_back(nameSpace.empty() ? name : nameSpace + "." + name);
    }
    return names;
}
} // namespace

std::string DescribeMissingScriptClass(const MonoScript& script)
{
    const std::string wanted = script.GetScriptFullClassName();
    const std::string& assembly = script.GetAssemblyName();
    MonoImage* image = FindAssemblyImage(assembly);
    if (image == nullptr)
        return "The class '" + wanted + "' is not found: the assembly '" + assembly + "' is not loaded.";
    // A script component set up on the loading thread reads the assembly's
    // classes there, attached like any managed call; without a free slot the
    // names are left out.
    const bool attach = !CurrentThreadIsMainThread();
    std::string text = "The class '" + wanted + "' is not in the assembly '" + assembly + "'";
    if (attach && AttachCurrentThreadToMono(GetMonoManagerPtr()->GetScriptDomain()) == 0)
        return text + ".";
    const std::vector<std::string> names = ClassNames(image);
    if (attach)
        DetachCurrentThreadFromMono();
    const std::vector<std::string> nearest = NearestNames(wanted, names, kSuggestedNames);
    if (nearest.empty())
        return text + "; no class there has a name near it.";
    return text + (nearest.size() == 1 ? "; the nearest class name there is " : "; the nearest class names there are ") +
           JoinQuotedNames(nearest, '\'') + ".";
}
