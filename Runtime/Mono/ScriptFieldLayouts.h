#pragma once
// The stored fields of each script class level, decided once per class and
// kept until the assemblies reload: the field walk visits many objects of
// few classes, and each decision asks the runtime's reflection (attributes,
// engine class IDs, the loaded-assembly test). Any thread that walks script
// fields (the main thread, the loading thread); cleared on the main thread
// while no walk runs.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/ScriptFieldKinds.h"

#include <cstdint>

// One declared field that the field tests let through, with its stored form.
struct ScriptFieldLayout
{
    MonoClassField* field;
    const char* name;
    // Bytes from the start of an instance.
    uint32_t offset;
    ScriptFieldType type;
    // kScriptFieldClass: whether the class passes the nested-class test.
    bool nestedClass;
    // Arrays and lists: the element's stored form, and for a nested-class
    // element whether it passes the nested-class test.
    ScriptFieldType element;
    bool nestedElement;
    // Lists: the list's class and its backing-array field.
    MonoClass* listClass;
    MonoClassField* listItems;
    uint32_t listItemsOffset;
};

// One class level: its base level to walk first (null where the walk stops,
// at MonoBehaviour, ScriptableObject or the root) and its own fields in
// declaration order.
struct ScriptClassLayout
{
    MonoClass* klass;
    MonoClass* base;
    // The base level's decisions, from the same cache.
    const ScriptClassLayout* baseLayout;
    bool serializePrivate;
    vector_labeled<ScriptFieldLayout, kMemMono> fields;
    // The fields a remap has anything to do with, in the same order: those
    // that hold references or may, or make an instance when null, or log.
    // Plain values pass a remap untouched.
    vector_labeled<ScriptFieldLayout, kMemMono> remapFields;
};

class ScriptFieldLayoutCache
{
public:
    ScriptFieldLayoutCache() = default;
    ScriptFieldLayoutCache(const ScriptFieldLayoutCache&) = delete;
    ScriptFieldLayoutCache& operator=(const ScriptFieldLayoutCache&) = delete;

    // The level of klass, decided on first use. The reference stays good
    // until Clear.
    const ScriptClassLayout& Get(MonoClass* klass, const CommonScriptingClasses& common);
    // Before the classes it names go away.
    void Clear();
    size_t GetClassCount();

private:
    Mutex m_Mutex;
    map_labeled<MonoClass*, ScriptClassLayout, kMemMono> m_Layouts;
};

// The decisions for one class level without the cache.
void BuildScriptClassLayout(MonoClass* klass, const CommonScriptingClasses& common, ScriptClassLayout* layout);
