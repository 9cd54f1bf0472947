/*
 * Works out which fields of one class level are stored, with their offsets and forms, and caches
 * the result per class. Get returns a cached layout or builds one with BuildScriptClassLayout,
 * fetching the base level the same way so that a chain of layouts links up to the root. Those
 * links are raw pointers into the map, so Clear invalidates the whole chain at once.
 */
#include "Runtime/Mono/ScriptFieldLayouts.h"

#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"

void BuildScriptClassLayout(MonoClass* klass, const CommonScriptingClasses& common, ScriptClassLayout* layout)
{
    layout->klass = klass;
    MonoClass* base = mono_class_get_parent(klass);
    // For a plain nested class the chain goes on to the root object class, whose parent is null.
    layout->base = base != nullptr && base != common.monoBehaviour && base != common.scriptableObject ? base : nullptr;
    layout->baseLayout = nullptr;
    layout->serializePrivate = ClassSerializesPrivateFields(klass, common);
    layout->fields.clear();
    layout->remapFields.clear();

    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (!IsStoredScriptField(field, layout->serializePrivate, common))
            continue;
        MonoType* type = mono_field_get_type(field);
        ScriptFieldLayout entry{};
        entry.field = field;
        entry.name = mono_field_get_name(field);
        entry.offset = mono_field_get_offset(field);
        entry.type = ClassifyScriptFieldType(type, common);
        switch (entry.type.kind)
        {
        case kScriptFieldNotStored:
            continue;
        case kScriptFieldClass:
            // A field of the class's own type is never nested: a Node holding a Node would
            // otherwise construct a new one at each level. The entry is still kept, with the flag
            // false.
            entry.nestedClass = entry.type.klass != klass && PassesNestedClassTest(entry.type.klass);
            break;
        case kScriptFieldList:
            entry.listClass = mono_class_from_mono_type(type);
            entry.listItems = GetListBackingField(type);
            // Not null here, because the type was classified as a list only after the same lookup
            // succeeded.
            entry.listItemsOffset = mono_field_get_offset(entry.listItems);
            [[fallthrough]];
        case kScriptFieldArray:
            entry.element = ClassifyScriptArrayElement(entry.type.klass, common);
            // Unlike a direct field, an array of the class's own type may be nested; the walk's
            // depth limit ends that recursion.
            entry.nestedElement = entry.element.kind == kScriptFieldClass && PassesNestedClassTest(entry.element.klass);
            break;
        default:
            break;
        }
        layout->fields.push_back(entry);
        switch (entry.type.kind)
        {
        case kScriptFieldReference:
        case kScriptFieldClass:
        case kScriptFieldArray:
        case kScriptFieldList:
        case kScriptFieldAnimationCurve:
        case kScriptFieldUnsupportedEnum:
            layout->remapFields.push_back(entry);
            break;
        default:
            break;
        }
    }
}

const ScriptClassLayout& ScriptFieldLayoutCache::Get(MonoClass* klass, const CommonScriptingClasses& common)
{
    {
        MutexAutoLock lock(m_Mutex);
        map_labeled<MonoClass*, ScriptClassLayout, kMemMono>::const_iterator found = m_Layouts.find(klass);
        if (found != m_Layouts.end())
            return found->second;
    }
    // Decided outside the lock: the runtime's reflection may collect, and a
    // walk on another thread must not wait inside it for this one. Two
    // threads deciding the same class decide alike; the first one is kept.
    ScriptClassLayout layout;
    BuildScriptClassLayout(klass, common, &layout);
    // Called with no lock held, since Get takes the mutex itself.
    if (layout.base != nullptr)
        layout.baseLayout = &Get(layout.base, common);
    MutexAutoLock lock(m_Mutex);
    // If another thread stored the class in the meantime, emplace leaves that entry alone and
    // returns it, so references already handed out stay good.
    return m_Layouts.emplace(klass, std::move(layout)).first->second;
}

void ScriptFieldLayoutCache::Clear()
{
    MutexAutoLock lock(m_Mutex);
    m_Layouts.clear();
}

size_t ScriptFieldLayoutCache::GetClassCount()
{
    MutexAutoLock lock(m_Mutex);
    return m_Layouts.size();
}
