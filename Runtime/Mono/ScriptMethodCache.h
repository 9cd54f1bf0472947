#pragma once
// The script method cache: per script class, the engine callbacks in fixed
// slots 0-19 followed by one slot per engine message (20 + message ID), each
// checked against the signature the engine calls it with. A slot is null when
// the class has no usable method. Built once per script (MonoScript) and
// shared by every behaviour that runs the script. Main thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Mono/MonoTypes.h"

#include <string>

enum ScriptMethodSlot
{
    kUpdateSlot = 0,
    kLateUpdateSlot = 1,
    kFixedUpdateSlot = 2,
    kAwakeSlot = 3,
    // "Start" and "Main" when they do not return an enumerator.
    kStartSlot = 4,
    kMainSlot = 5,
    kOnRenderObjectSlot = 6,
    kOnEnableSlot = 7,
    kOnDisableSlot = 8,
    kOnDisableINTERNALSlot = 9,
    // "Start" and "Main" whatever they return; behaviours call these two.
    kCoroutineStartSlot = 10,
    kCoroutineMainSlot = 11,
    kOnRenderImageSlot = 12,
    kOnDrawGizmosSlot = 13,
    kOnGUISlot = 14,
    kOnValidateSlot = 15,
    kOnSerializeNetworkViewSlot = 16,
    kOnNetworkInstantiateSlot = 17,
    kOnDestroySlot = 18,
    kOnAudioFilterReadSlot = 19,
    // Engine message m has slot kFirstMessageSlot + m.
    kFirstMessageSlot = 20,
};

// Every instance method of a class and its bases up to (not including)
// OrrexEngine.MonoBehaviour, by name; the most derived declaration wins.
typedef map_labeled<std::string, MonoMethod*, kMemMono> ScriptMethodMap;
typedef vector_labeled<MonoMethod*, kMemMono> ScriptMethodTable;
// The methods' compiled entry points, parallel to the method table: filled
// while UseCompiledScriptEntries() is set (the player ahead of time only,
// CompiledAssemblyImages.h), else null. Calls still go through the
// runtime's invoke, which runs that same compiled code: a call straight into
// it would have nothing to catch a script's exception, and the wrapper that
// would (an unmanaged thunk, mono_method_get_unmanaged_thunk) is not in Mono
// 6.8's full images, so the runtime would have to compile it.
typedef vector_labeled<void*, kMemMono> ScriptEntryTable;

// The compiled entry of method while UseCompiledScriptEntries() is set;
// null otherwise and for a null method.
void* GetCompiledScriptEntry(MonoMethod* method);

// A method called by name with at most one argument (messages), with what the
// call reads from its signature.
struct ScriptCallTarget
{
    MonoMethod* method = nullptr;
    // -1 when the signature could not be read.
    int parameterCount = 0;
    // Null without parameters.
    MonoType* firstParameter = nullptr;
};
// The target for method, which is not null.
ScriptCallTarget MakeScriptCallTarget(MonoMethod* method);

// Fills both tables (20 + the message count entries) from the map. Every
// signature problem drops that one method and logs a "Script error: " line
// (mode 0x804) tagged with scriptInstanceID, with the scripting manager's
// instance ID as identifier.
void BuildScriptMethodCache(const ScriptMethodMap& methods, int scriptInstanceID, ScriptMethodTable& table,
                            ScriptEntryTable& entries);

// The native class a managed class stands for: the class or its nearest base
// in "OrrexEngine" whose name is a registered class ("ScriptableObject"
// counts as "MonoBehaviour"); -1 when there is none.
int GetClassIDOfManagedClass(MonoClass* klass);

// Method searches over a class and its bases, most derived first.
// An instance method whose name ends with suffix (finds "get_Current" also
// as an explicit interface implementation).
MonoMethod* FindMethodBySuffix(MonoClass* klass, const char* suffix);
// An instance method with that name and no parameters.
MonoMethod* FindParameterlessMethod(MonoClass* klass, const char* name);
