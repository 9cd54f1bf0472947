// Bindings of OrrexEngine.Resources: assets under the build's resource paths,
// the built-in resources and unloading one asset. A null type raises
// NullReferenceException "(null)"; every load failure gives null or an empty
// array.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtilities.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <string>
#include <vector>

namespace
{
MonoClass* ClassOfTypeOrRaise(MonoReflectionType* type)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    return BindingManagedClassOfType(type);
}

// The entry's asset when its wrapper is of the class (interfaces count), else
// the game object's first component of the type; null when neither.
Object* MatchOfType(const PPtr<Object>& entry, MonoClass* klass, MonoReflectionType* type)
{
    Object* asset = entry.Dereference();
    MonoObject* wrapper = GetOrCreateManagedWrapper(asset);
    if (wrapper == nullptr || klass == nullptr)
        return nullptr;
    if (mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, true))
        return asset;
    if (asset->IsDerivedFrom(ClassID::GameObject))
        return NativeObjectOfWrapper(GetComponentForScripts(*static_cast<Orrex::GameObject*>(asset), type));
    return nullptr;
}

// "ui" covers "ui" and "ui/…" but not "uikit"; the empty path covers all.
bool IsAtOrUnder(const std::string& key, const std::string& path)
{
    if (key.size() < path.size() || ToLower(key.substr(0, path.size())) != path)
        return false;
    return key.size() == path.size() || path.empty() || key[path.size()] == '/';
}
} // namespace

MonoObject* OrrexEngine_Resources_Load(MonoString* path, MonoReflectionType* type)
{
    MonoClass* klass = ClassOfTypeOrRaise(type);
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::Range range = resources->GetPathRange(ToLower(ManagedStringToUtf8(path)));
    for (ResourceManager::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        if (Object* found = MatchOfType(entry->second, klass, type))
        {
            resources->PreloadDependencies(entry->second.GetInstanceID());
            return GetOrCreateManagedWrapper(found);
        }
    }
    return nullptr;
}

MonoArray* OrrexEngine_Resources_LoadAll(MonoString* path, MonoReflectionType* type)
{
    MonoClass* klass = ClassOfTypeOrRaise(type);
    const std::string lowered = ToLower(ManagedStringToUtf8(path));
    std::vector<Object*> found;
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        for (const auto& entry : resources->GetContainer())
        {
            if (!IsAtOrUnder(entry.first, lowered))
                continue;
            if (Object* match = MatchOfType(entry.second, klass, type))
            {
                found.push_back(match);
                resources->PreloadDependencies(entry.second.GetInstanceID());
            }
        }
    }
    return NewWrapperArray(ClassID::Object, found.data(), found.size());
}
