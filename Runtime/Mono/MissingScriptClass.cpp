#include "Runtime/Mono/MissingScriptClass.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Utilities/NearestNames.h"

#include <mono/metadata/row-indexes.h>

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

// Every type the assembly defines, "Namespace.Name" or "Name", read from its
// type table: resolving the types would load what they need, and an
// assembly the bundle lacks is a runtime abort, not a missing name.
std::vector<std::string> ClassNames(MonoImage* image)
{
    std::vector<std::string> names;
    const MonoTableInfo* types = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    const int rows = mono_table_info_get_rows(types);
    // Row 0 is the module's own type.
    for (int row = 1; row < rows; ++row)
    {
        uint32_t columns[MONO_TYPEDEF_SIZE];
        mono_metadata_decode_row(types, row, columns, MONO_TYPEDEF_SIZE);
        const std::string nameSpace = mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAMESPACE]);
        const std::string name = mono_metadata_string_heap(image, columns[MONO_TYPEDEF_NAME]);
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
    // The tables are plain reads of the loaded image: any thread, unattached.
    const std::string text = "The class '" + wanted + "' is not in the assembly '" + assembly + "'";
    const std::vector<std::string> names = ClassNames(image);
    const std::vector<std::string> nearest = NearestNames(wanted, names, kSuggestedNames);
    if (nearest.empty())
        return text + "; no class there has a name near it.";
    return text + (nearest.size() == 1 ? "; the nearest class name there is " : "; the nearest class names there are ") +
           JoinQuotedNames(nearest, '\'') + ".";
}
