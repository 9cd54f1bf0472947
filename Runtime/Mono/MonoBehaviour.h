#pragma once
// MonoBehaviour (class 114): the script component, the native half of a
// script instance. It owns the managed instance of its script's class (the
// object's managed twin), shares the script's method cache, joins the update
// lists for the callbacks the script has and runs them: Awake, OnEnable,
// Start (once, before the first update of any kind), Update, FixedUpdate,
// LateUpdate, OnRenderObject, OnGUI (through the GUI dispatch,
// ScriptGUIHooks.h), OnDisable, OnDestroy, OnValidate and the engine messages. A MonoBehaviour without a game object whose script derives
// from ScriptableObject is a scriptable object.
//
// A script may destroy its own behaviour from any callback: every sequence
// of calls tests that the instance is still alive after each call. Main
// thread only, except that the destructor and ReleaseMonoInstance hold the
// instance-ID map's lock, under which other threads look instances up.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <atomic>
#include <cstdint>
#include <string>

class AudioCustomFilter;
class MonoBehaviour;
class ScriptGUIRecord;
struct Coroutine;
struct MessagePayload;

// The audio side of script behaviours, filled in by the audio subsystem at
// its class start-up (empty: nothing happens). `enabledChanged` runs as the
// behaviour joins (true) or leaves (false) its managers and switches the
// bypass of its script filter's unit; `destroyed` deletes the behaviour's
// AudioCustomFilter.
struct ScriptAudioFilterHooks
{
    void (*enabledChanged)(MonoBehaviour& behaviour, bool enabled) = nullptr;
    void (*destroyed)(MonoBehaviour& behaviour) = nullptr;
};
ScriptAudioFilterHooks& GetScriptAudioFilterHooks();
typedef List<Coroutine> CoroutineList;

class MonoBehaviour : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
    // The head of the record: the Behaviour fields, "m_Script", "m_Name".
    // Reading installs the script read (SetScript).
    DECLARE_OBJECT_SERIALIZE()

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    // Class callbacks: the engine-message handler of class 114 and the
    // stored-field renames of script data.
    static void InitializeClass();
    static void CleanupClass();

    // Mode bits 2 and 3 (4, 8) run Awake at once, otherwise it is queued
    // (delay -1000) ahead of the queued Start (-10); bit 0 (1) skips OnValidate.
    void PostLoad(int mode) override;
    // Outside play mode, the script's "Reset".
    void ResetHook() override;
    // Without a game object the behaviour keeps a name of its own.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsMonoBehaviourInstance() const override { return true; }
    // 0x2 OnCollisionEnter/Exit, 0x1 OnCollisionStay, 0x10 OnWillRenderObject.
    uint32_t GetSupportedMessages() override;
    // OnDestroy (and a scriptable object's OnDisable); a second call while
    // it runs is refused with an error.
    void WillDestroyComponent() override;
    // Stops every coroutine unless mode is kDeactivateForLevelLoad.
    void Deactivate(int mode) override;
    // The start methods when not run yet, then the script's method.
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // For the render manager's list: start methods, then "OnRenderObject".
    void CallOnRenderObject();
    // For the camera's image-effect chain: start methods, then
    // "OnRenderImage" with the wrappers of the two render textures (null for
    // the screen); an exception is logged.
    void RenderImage(Object* source, Object* destination);

    // --- Script and instance ---
    // Switches to script (leaving and rejoining the managers when it is in
    // them) and sets the instance up, binding existing instead of creating
    // one when given. The same script again only warns about a null one.
    void SetScript(const PPtr<MonoScript>& script, MonoObject* existing = nullptr);
    const PPtr<MonoScript>& GetScriptPPtr() const { return m_Script; }
    MonoScript* GetScript() const;
    // Creates (or binds) the managed instance of the script's class and runs
    // its constructor; an unusable script logs one warning and leaves none.
    void SetupMonoInstance(MonoObject* existing);
    // Detaches and drops the managed instance and the cached methods.
    void ReleaseMonoInstance();
    // Null without an instance.
    MonoObject* GetInstance() const { return GetCachedManagedTwin(); }
    // The instance exists and still names this behaviour.
    bool IsInstanceAlive() const;
    MonoClass* GetClass() const { return m_Class; }
    // The script's ScriptType when set up, -1 otherwise.
    int GetScriptType() const { return m_ScriptType; }
    bool IsDestroying() const { return m_IsDestroying; }
    bool WasAwakeCalled() const { return m_AwakeCalled; }
    bool WasStartCalled() const { return m_StartCalled; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

    // --- Calls into the script ---
    // Null for an empty slot or without instance.
    MonoMethod* GetMethodInSlot(int slot) const;
    // Nothing for an empty slot or an inactive game object; an exception is
    // logged with the script's file and line.
    void CallScriptMethodBySlot(int slot);
    // Calls with no argument, or one converted to the parameter's type (an
    // int parameter takes a float or double, truncated; a float an int or
    // double; a double an int or float); other mismatches go through
    // SetupCoroutine.InvokeMember. A thrown exception is handed back. Calls
    // go through the runtime's invoke (the script's entry table is empty in
    // a runtime that compiles just in time).
    MonoObject* InvokeMethodChecked(MonoMethod* method, MonoObject* argument, MonoObject** exception);
    // The same for a target whose parameters were read already.
    MonoObject* InvokeMethodChecked(const ScriptCallTarget& target, MonoObject* argument, MonoObject** exception);
    // InvokeMethodChecked with the exception logged; a returned enumerator
    // starts a coroutine, which is returned while it runs.
    Coroutine* InvokeMethodOrCoroutine(MonoMethod* method, MonoObject* argument);
    Coroutine* InvokeMethodOrCoroutine(const ScriptCallTarget& target, MonoObject* argument);
    // The script's instance method of that name; null without instance.
    MonoMethod* FindMethod(const char* name) const;
    // FindMethod's method with its parameters, from the script's targets.
    ScriptCallTarget FindCallTarget(const char* name) const;
    // The parameterless instance method of that name; false when none.
    bool CallMethodByName(const char* name);
    // Awake once, unless the game object is inactive.
    void CallAwake();
    // "Main", then "Start", once.
    void CallStartIfNeeded();
    // A scriptable object that was awake: OnDisable, OnDisableINTERNAL.
    // Whether the instance is still alive.
    bool DisableScriptableObject();

    // The engine-message handler of class 114 and its probe. A handler's
    // parameter must take the payload's managed class; otherwise the handler
    // is not called and the mismatch is logged.
    static void HandleNotifyMessage(Object* receiver, int messageID, const MessagePayload& payload);
    static bool CanHandleNotifyMessage(Object* receiver, int messageID, const MessagePayload& payload);
    // Makes the managed argument of a collision message from its record, for
    // handlers that declare one; the physics bindings install it. Without it
    // such handlers get no argument.
    typedef MonoObject* (*CollisionArgumentMaker)(const void* record);
    static void SetCollisionArgumentMaker(CollisionArgumentMaker maker);

    // The script filter the audio subsystem made for this behaviour, or null;
    // the behaviour owns it.
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }
    void SetAudioCustomFilter(AudioCustomFilter* filter) { m_AudioCustomFilter = filter; }

    // The behaviour's GUI state (ScriptGUIHooks.h), made by the GUI dispatch
    // when the behaviour first joins it, or null; the behaviour owns it.
    ScriptGUIRecord* GetGUIRecord() const { return m_GUIRecord; }
    void SetGUIRecord(ScriptGUIRecord* record) { m_GUIRecord = record; }

    // --- Coroutines (Coroutine.h) ---
    // A coroutine over the result when method returns IEnumerator; null
    // otherwise or when it ended in its first step.
    Coroutine* StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* result);
    // The coroutine's managed wrapper, or null (logged when refused).
    MonoObject* StartCoroutineByName(const char* methodName, MonoObject* argument);
    MonoObject* StartCoroutineFromEnumerator(MonoObject* enumerator);
    // The coroutines started by that method name that wait for a queued call.
    void StopCoroutineByName(const char* methodName);
    void StopAllCoroutines();
    CoroutineList& GetCoroutines() { return m_Coroutines; }

protected:
    // Under the instance-ID map lock: the instance released, coroutines stopped.
    ~MonoBehaviour() override;

    // The update lists under the script's execution order, OnEnable and the
    // queued start; leaving them runs OnDisable.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Calls the slot's method whatever the game object's state; an
    // exception is logged.
    void CallMethodInSlot(int slot);
    void InvokeWithoutArguments(MonoMethod* method);
    // A message handler's call with an argument its parameter was checked
    // to take; as InvokeMethodOrCoroutine otherwise.
    Coroutine* InvokeHandlerWithCheckedArgument(MonoMethod* method, MonoObject* argument);
    // The exception logged, a returned enumerator started. Static: the call
    // may have destroyed the behaviour, which is used only once it survived.
    static Coroutine* FinishInvoke(MonoBehaviour* behaviour, MonoMethod* method, int instanceID, MonoObject* result,
                                   MonoObject* exception);
    // After a script call: the object the ID names is still this behaviour
    // and has its instance. The call may have destroyed the behaviour, so
    // this is decided by the ID before any member is read.
    static bool Survived(const MonoBehaviour* behaviour, int instanceID);
    // The start methods when not run yet, then the slot (Update and friends).
    void CallStartThen(int slot);
    // A thread that loads objects attaches to the runtime for this.
    void CreateManagedInstance(MonoScript& script, MonoObject* existing);
    int GetExecutionOrder() const;

    PPtr<MonoScript> m_Script;
    std::string m_Name;
    MonoClass* m_Class;
    const ScriptMethodTable* m_Methods;
    // The script whose method map the instance was made with; null without instance.
    const MonoScript* m_MethodScript;
    CoroutineList m_Coroutines;
    ListNode<Behaviour> m_UpdateNode;
    ListNode<Behaviour> m_FixedUpdateNode;
    ListNode<Behaviour> m_LateUpdateNode;
    ListNode<MonoBehaviour> m_RenderObjectNode;
    int m_ScriptType;
    bool m_AwakeCalled;
    bool m_StartCalled;
    bool m_UseGUILayout;
    bool m_IsDestroying;
    bool m_CountedForMouseMessages;
    AudioCustomFilter* m_AudioCustomFilter;
    ScriptGUIRecord* m_GUIRecord;
};

// While the behaviour's script asset is destroyed: cancels the behaviour's
// queued delayed calls and releases its managed instance; the behaviour
// stays, without instance. Nothing without an instance.
void ReleaseBehaviourInstance(MonoBehaviour& behaviour);

// Script behaviours with an instance whose script has one of the mouse
// messages ("OnMouseDown", "OnMouseDrag", "OnMouseUpAsButton", "OnMouseUp",
// "OnMouseEnter", "OnMouseOver", "OnMouseExit"); while there is none, the
// mouse dispatch is skipped. Counted as instances are made and released,
// also on the loading thread. Read inline: the skipped step costs a call
// otherwise (MouseEventsBench, SkippedStep against EmptyStep).
extern std::atomic<int> g_MouseMessageBehaviours;
inline int GetMouseMessageBehaviourCount()
{
    return g_MouseMessageBehaviours.load(std::memory_order_relaxed);
}

// The script's class name or full class name; empty without script.
std::string GetScriptClassNameOfBehaviour(const MonoBehaviour& behaviour);
std::string GetScriptFullClassNameOfBehaviour(const MonoBehaviour& behaviour);
