/*
 * Runs script GUI callbacks inside the managed GUI frame and ties each record to the life of its
 * behaviour. The installed hooks make a record and link it into the dispatch on enable, unlink it
 * on disable, drop the managed ID list when the instance is released and delete the record on
 * destruction. DoGUI and DoGUIWithoutBehaviour both fill a GUIPass and hand it to RunGUIPass,
 * which invokes begin, the script and end over a managed copy of the event. Managed ID lists are
 * held through GC handles, so a stored handle is checked for a live wrapper before it is used.
 */
#include "Runtime/GUIManager/ScriptGUIRecord.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GUIManager/GUIManager.h"
#include "Runtime/GUI/InputEvent.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptGUIHooks.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Stands for the behaviour of a GUI call made without one.
const int kNoBehaviourInstanceID = -16789;

// Null while there is no MonoManager, so callers test the result before reading a class or method
// from it.
const CommonScriptingClasses* CommonClasses()
{
    MonoManager* mono = GetMonoManagerPtr();
    return mono != nullptr ? &mono->GetCommonClasses() : nullptr;
}

// Live means that the handle still yields an object and that this object still holds a native
// pointer. The second test rejects a wrapper that was cut off from its list while the managed
// object survived.
MonoObject* LiveIDListWrapper(ScriptingGCHandle handle)
{
    MonoObject* wrapper = handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
    return wrapper != nullptr && GetRecordPtrOfWrapper(wrapper) != nullptr ? wrapper : nullptr;
}

// Overwrites handle without freeing what it held, so callers free the old one first. Without the
// scripting classes handle is left as it was and the result is null.
MonoObject* NewIDListWrapper(IDList& list, ScriptingGCHandle& handle)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->idList == nullptr)
        return nullptr;
    handle = CreateIDListWrapper(&list, common->idList);
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

// A null box reads as false, so RunGUIPass treats a missing answer from endGUIFromException as an
// ordinary script error.
bool IsTrue(MonoObject* boxedBoolean)
{
    return boxedBoolean != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(boxedBoolean)) != 0;
}

// One GUI pass of method on target (null for a static method) over event.
// target stays reachable from this frame's stack, which the collector scans.
struct GUIPass
{
    MonoMethod* method;
    MonoObject* target;
    MonoObject* idList;
    int instanceID;
};

// Returns whether the event ended as used. False also comes back when a needed managed method or
// hook is missing, and then no part of the frame has run.
bool RunGUIPass(const GUIPass& pass, InputEvent& event, bool useLayout, bool endLayout, bool windows, int skin)
{
    const CommonScriptingClasses* common = CommonClasses();
    const GUIScriptingHooks& hooks = GetGUIScriptingHooks();
    if (common == nullptr || common->setBeginGUIArguments == nullptr || common->beginGUI == nullptr ||
        common->endGUI == nullptr || hooks.createManagedEvent == nullptr || hooks.readManagedEvent == nullptr)
        return false;
    MonoObject* managed = hooks.createManagedEvent(event);
    if (managed == nullptr)
        return false;

    // Through the runtime's invoke, as every call of the pass: an unmanaged
    // thunk's wrapper is in no ahead-of-time image, so asking for one makes
    // the runtime look for code it cannot have.
    int instanceID = pass.instanceID;
    MonoBoolean layout = useLayout ? 1 : 0;
    // The runtime's invoke takes value types by address and objects as the reference itself, hence
    // &skin and &layout beside the bare managed and idList.
    void* beginArguments[] = {managed, &skin, &instanceID, &layout, pass.idList};
    CallStaticMonoMethod(common->setBeginGUIArguments, beginArguments);
    CallStaticMonoMethod(common->beginGUI, nullptr);

    MonoObject* exception = nullptr;
    // A script exception is handed back through this pointer instead of ending the pass here, so
    // the frame that beginGUI opened can still be closed below.
    mono_runtime_invoke(pass.method, pass.target, nullptr, &exception);
    if (exception != nullptr)
    {
        void* exitArguments[] = {exception};
        MonoObject* exitException = nullptr;
        MonoObject* exited = InvokeStaticMethodChecked(common->endGUIFromException, exitArguments, &exitException);
        if (exitException != nullptr)
            LogScriptingException(exitException, pass.instanceID, "");
        if (IsTrue(exited))
        {
            // Left through GUIUtility.ExitGUI: the event as the script left it.
            InputEvent left;
            // Read into a local, so the caller's event keeps its fields on this path and only the
            // used state gets out, through the return value.
            hooks.readManagedEvent(managed, left);
            return left.type == InputEvent::kUsed;
        }
        // A real script error: it is logged, the caller's event stays untouched and the pass
        // counts as not used.
        LogScriptingException(exception, pass.instanceID, "");
        return false;
    }

    MonoBoolean doLayout = endLayout ? 1 : 0;
    MonoBoolean doWindows = windows ? 1 : 0;
    void* endArguments[] = {&doLayout, &doWindows, pass.idList};
    MonoObject* endException = nullptr;
    // A failure in endGUI is only logged. The event is copied back all the same, so what the
    // script did to it is kept.
    InvokeStaticMethodChecked(common->endGUI, endArguments, &endException);
    if (endException != nullptr)
        LogScriptingException(endException, pass.instanceID, "");
    hooks.readManagedEvent(managed, event);
    return event.type == InputEvent::kUsed;
}

ScriptGUIRecord& RecordOf(MonoBehaviour& behaviour)
{
    ScriptGUIRecord* record = behaviour.GetGUIRecord();
    if (record == nullptr)
    {
        // The kMemDefault label has to match the one BehaviourDestroyed deletes with.
        record = ORREX_NEW(ScriptGUIRecord, kMemDefault)(behaviour);
        behaviour.SetGUIRecord(record);
    }
    return *record;
}

// Disabling only unlinks the node, so the record and its control IDs are there for the next
// enable. Without a GUI manager, enabling does nothing and makes no record.
void BehaviourEnabledChanged(MonoBehaviour& behaviour, bool enabled)
{
    if (!enabled)
    {
        if (ScriptGUIRecord* record = behaviour.GetGUIRecord())
            record->GetGUIListNode().RemoveFromList();
        return;
    }
    GUIManager* manager = GetGUIManagerPtr();
    if (manager == nullptr)
        return;
    ScriptGUIRecord& record = RecordOf(behaviour);
    // Made before the node is linked, so that the first pass finds a live wrapper and DoGUI does
    // not log a recreation.
    record.GetOrCreateIDListWrapper();
    manager->AddGUIScript(record.GetGUIListNode());
}

// The record, its node and the native IDs stay. Only the managed side is let go.
void BehaviourInstanceReleased(MonoBehaviour& behaviour)
{
    if (ScriptGUIRecord* record = behaviour.GetGUIRecord())
        record->ReleaseIDListWrapper();
}

void BehaviourDestroyed(MonoBehaviour& behaviour)
{
    ScriptGUIRecord* record = behaviour.GetGUIRecord();
    ORREX_DELETE(record, kMemDefault);
    // Cleared so that a later GetGUIRecord cannot return the deleted record.
    behaviour.SetGUIRecord(nullptr);
}

// The windows' ID list goes with the domain.
void AssembliesUnloading()
{
    FreeIDListWrapper(GetGUIState().windowsIDListHandle);
}

// Makes a new wrapper over the same native list after an assembly reload, the counterpart of
// AssembliesUnloading.
void MakeWindowsIDList()
{
    GUIState& state = GetGUIState();
    FreeIDListWrapper(state.windowsIDListHandle);
    NewIDListWrapper(state.windowsIDList, state.windowsIDListHandle);
}
} // namespace

ScriptGUIRecord::ScriptGUIRecord(MonoBehaviour& behaviour) : m_Behaviour(behaviour), m_Node(this), m_IDListHandle(0)
{
}

ScriptGUIRecord::~ScriptGUIRecord()
{
    m_Node.RemoveFromList();
    // Has to happen in this body: the wrapper was given the address of m_IDList, which is
    // destroyed right after it.
    ReleaseIDListWrapper();
}

bool ScriptGUIRecord::GetUseGUILayout() const
{
    return m_Behaviour.GetUseGUILayout();
}

int ScriptGUIRecord::GetGUIClientInstanceID() const
{
    return m_Behaviour.GetInstanceID();
}

MonoObject* ScriptGUIRecord::GetOrCreateIDListWrapper()
{
    if (MonoObject* wrapper = LiveIDListWrapper(m_IDListHandle))
        return wrapper;
    FreeIDListWrapper(m_IDListHandle);
    return NewIDListWrapper(m_IDList, m_IDListHandle);
}

void ScriptGUIRecord::ReleaseIDListWrapper()
{
    FreeIDListWrapper(m_IDListHandle);
}

bool ScriptGUIRecord::DoGUI(InputEvent& event, bool useLayout, bool endLayout, bool windows, int skin)
{
    if (m_Behaviour.GetInstance() == nullptr || m_Behaviour.GetMethodInSlot(kOnGUISlot) == nullptr)
        return false;
    // Copied out of the record because CallStartIfNeeded may delete it. The check that follows
    // uses only these locals, and looks the ID up before it asks the behaviour anything.
    MonoBehaviour& behaviour = m_Behaviour;
    const int instanceID = behaviour.GetInstanceID();
    behaviour.CallStartIfNeeded();
    // The start methods may have destroyed the behaviour, and this record with it.
    if (FindLiveObjectByInstanceID(instanceID) != &behaviour || !behaviour.IsInstanceAlive())
        return false;

    MonoObject* idList = LiveIDListWrapper(m_IDListHandle);
    if (idList == nullptr)
    {
        FreeIDListWrapper(m_IDListHandle);
        if (FindLiveObjectByInstanceID(instanceID) != &behaviour)
            ErrorStringWithInstanceID("dynamic_instanceID_cast<MonoBehaviour*> (GetInstanceID()) != this", instanceID);
        ErrorStringWithInstanceID(FormatString("GUI ID List is invalid. Recreating GUI ID List: %s class: %s",
                                               behaviour.GetName(), GetScriptClassNameOfBehaviour(behaviour).c_str()),
                                  instanceID);
        idList = NewIDListWrapper(m_IDList, m_IDListHandle);
    }
    // Method and instance are read again here, after the start methods, so the pass uses what the
    // behaviour holds now.
    const GUIPass pass = {behaviour.GetMethodInSlot(kOnGUISlot), behaviour.GetInstance(), idList, instanceID};
    return RunGUIPass(pass, event, useLayout, endLayout, windows, skin);
}

bool DoGUIWithoutBehaviour(MonoMethod* method, MonoObject* target, InputEvent& event, bool useLayout, bool endLayout,
                           bool windows, int skin)
{
    if (method == nullptr)
        return false;
    // RunGUIPass invokes the method without an argument array, so one that expects parameters
    // could not be run.
    if (mono_signature_get_param_count(mono_method_signature(method)) != 0)
    {
        ErrorString("Trying to call input method with no parameters but method requires parameters");
        return false;
    }
    const GUIPass pass = {method, target, GetOrCreateWindowsIDList(), kNoBehaviourInstanceID};
    return RunGUIPass(pass, event, useLayout, endLayout, windows, skin);
}

MonoObject* GetOrCreateWindowsIDList()
{
    GUIState& state = GetGUIState();
    MonoObject* idList = LiveIDListWrapper(state.windowsIDListHandle);
    if (idList == nullptr)
    {
        FreeIDListWrapper(state.windowsIDListHandle);
        idList = NewIDListWrapper(state.windowsIDList, state.windowsIDListHandle);
    }
    return idList;
}

void InstallScriptGUIHooks()
{
    ScriptGUIHooks& hooks = GetScriptGUIHooks();
    hooks.enabledChanged = &BehaviourEnabledChanged;
    hooks.instanceReleased = &BehaviourInstanceReleased;
    hooks.destroyed = &BehaviourDestroyed;
    hooks.assembliesUnloading = &AssembliesUnloading;
    hooks.assembliesReloaded = &MakeWindowsIDList;
}
