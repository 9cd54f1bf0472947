/*
 * Reads and writes two fields of a managed AnimationEvent object straight in its memory, at byte
 * offsets looked up by name. Layout() keeps the class and offsets in g_Layout together with the
 * assembly reload count, and the accessors ask it first, so a reload is noticed on the next call.
 * While the layout is unknown, creation and record reads give null, source reads give
 * kEventLentByEngine, and the setters do nothing.
 */
#include "Runtime/Animation/ManagedAnimationEvent.h"

#include "Runtime/Mono/AssemblyReloadCount.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
struct EventLayout
{
    unsigned reloadCount = 0;
    MonoClass* klass = nullptr;
    int recordOffset = -1;
    int sourceOffset = -1;
};

EventLayout g_Layout;

int OffsetOf(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field != nullptr ? int(mono_field_get_offset(field)) : -1;
}

// The layout of the loaded managed class; offsets -1 while it is unknown.
// Without the class (not loaded yet, or in the middle of a reload) nothing
// is kept, so the next call looks again.
const EventLayout& Layout()
{
    static const EventLayout kUnknown;
    const unsigned reloadCount = GetAssemblyReloadCount();
    // A layout whose fields were missing is kept too, so the error below is logged once per
    // assembly load and not on each call.
    if (g_Layout.klass != nullptr && g_Layout.reloadCount == reloadCount)
        return g_Layout;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().animationEvent : nullptr;
    if (klass == nullptr)
        return kUnknown;
    g_Layout.reloadCount = reloadCount;
    g_Layout.klass = klass;
    g_Layout.recordOffset = OffsetOf(klass, "m_Ptr");
    g_Layout.sourceOffset = OffsetOf(klass, "m_Source");
    if (g_Layout.recordOffset < 0 || g_Layout.sourceOffset < 0)
    {
        ErrorString("OrrexEngine.AnimationEvent has no m_Ptr or m_Source field");
        // Both offsets fail together, so testing either one is enough for the accessors.
        g_Layout.recordOffset = g_Layout.sourceOffset = -1;
    }
    return g_Layout;
}

template<class T>
T& FieldAt(MonoObject* object, int offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}
} // namespace

MonoObject* NewManagedAnimationEvent(AnimationEvent* record, int source)
{
    const EventLayout& layout = Layout();
    if (layout.recordOffset < 0)
        return nullptr;
    MonoObject* event = mono_object_new(mono_domain_get(), layout.klass);
    if (event == nullptr)
        return nullptr;
    // The record is a native address and not a managed reference, so a plain store without a GC
    // write barrier is enough.
    FieldAt<AnimationEvent*>(event, layout.recordOffset) = record;
    FieldAt<int32_t>(event, layout.sourceOffset) = source;
    return event;
}

AnimationEvent* GetManagedEventRecord(MonoObject* event)
{
    const EventLayout& layout = Layout();
    if (event == nullptr || layout.recordOffset < 0)
        return nullptr;
    return FieldAt<AnimationEvent*>(event, layout.recordOffset);
}

void SetManagedEventRecord(MonoObject* event, AnimationEvent* record)
{
    const EventLayout& layout = Layout();
    if (event != nullptr && layout.recordOffset >= 0)
        FieldAt<AnimationEvent*>(event, layout.recordOffset) = record;
}

int GetManagedEventSource(MonoObject* event)
{
    const EventLayout& layout = Layout();
    // Lent is the fallback because a wrapper owns its record only when a script made it.
    if (event == nullptr || layout.sourceOffset < 0)
        return kEventLentByEngine;
    return FieldAt<int32_t>(event, layout.sourceOffset);
}

void SetManagedEventSource(MonoObject* event, int source)
{
    const EventLayout& layout = Layout();
    if (event != nullptr && layout.sourceOffset >= 0)
        FieldAt<int32_t>(event, layout.sourceOffset) = source;
}
