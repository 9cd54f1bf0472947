/*
 * Connects a native component to the managed object of its script. SetScript chooses the script,
 * SetupMonoInstance checks its class and makes or binds the object, and ReleaseMonoInstance undoes
 * that and is the first step of each new setup. PostLoad and AddToManager then start the script's
 * life, the update entry points run Start before the first real call, and RemoveFromManager and
 * WillDestroyComponent end it. Script code can destroy the behaviour during a call, so the
 * sequences save the instance ID first and test it afterwards before reading members. The
 * m_AwakeCalled and m_StartCalled flags let several paths ask for the same callback while it runs
 * once.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InstanceIDMapLock.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MissingScriptClass.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/OnRenderObjectBehaviours.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptGUIHooks.h"
#include "Runtime/Mono/ScriptImageEffectHooks.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <type_traits>

IMPLEMENT_CLASS_WITH_CALLBACKS(MonoBehaviour, &MonoBehaviour::InitializeClass, &MonoBehaviour::CleanupClass)

namespace
{
// The passes that run queued Awake and Start: after each fixed step, after
// the update passes and before the fixed-step loop.
const int kQueuedLifecycleMode = DelayedCallManager::kRunAfterFixedStep | DelayedCallManager::kRunAfterUpdate |
                                 DelayedCallManager::kRunBeforeFixedLoop;
// Queued Awake calls run before the queued Start calls of the same pass.
const float kQueuedAwakeTime = -1000.0f;
const float kQueuedStartTime = -10.0f;

const char kMissingScriptWarning[] = "The referenced script on this Behaviour is missing!";

// Guards the places here that queue or cancel delayed calls, so they are skipped when the table
// holds no manager.
bool HasDelayedCallManager()
{
    return GetManagerPtrFromTable(kDelayedCallManagerIndex) != nullptr;
}

// CallAwake tests its own flag, so this does nothing when AddToManager has already run Awake ahead
// of OnEnable.
void DelayedAwake(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallAwake();
}

// The address of this function is also the key by which RemoveFromManager finds and cancels a
// Start that is still queued.
void DelayedStart(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
}

// Without a delayed call manager the request is dropped. A Start lost this way still runs from
// CallStartThen, ahead of the first update.
void QueueLifecycleCall(DelayedCallManager::DelayedCall* callback, MonoBehaviour& behaviour, float time)
{
    if (HasDelayedCallManager())
        CallDelayed(callback, PPtr<Object>(&behaviour), time, nullptr, 0.0f, nullptr, kQueuedLifecycleMode);
}

bool IsScriptableObject(int scriptType)
{
    return scriptType == kScriptTypeScriptableObjectDerived;
}

// The one warning an unusable script gives in play mode; empty for a usable one.
std::string ScriptProblem(MonoScript* script, int scriptType)
{
    // Has to come first: the cases below dereference the script, and SetupMonoInstance gives a
    // null script the type kScriptTypeNotInitialized, which has a case of its own.
    if (script == nullptr)
        return kMissingScriptWarning;
    switch (scriptType)
    {
        case kScriptTypeClassNotFound:
            // The first sentence is the engine's own; the second says which
            // class is missing and what the assembly has instead.
            return FormatString("The class defined in script file named '%s' does not match the file name! ",
                                script->GetName()) +
                   DescribeMissingScriptClass(*script);
        case kScriptTypeNotDerived:
            return FormatString("The class defined in the script file named '%s' is not derived from MonoBehaviour or "
                                "ScriptableObject!",
                                script->GetName());
        case kScriptTypeClassIsAbstract:
            return FormatString("The class in script file named '%s' is abstract. Change script to be not abstract!",
                                script->GetScriptClassName().c_str());
        case kScriptTypeNotInitialized:
            return FormatString("The class in script file named '%s' is not yet initialized!",
                                script->GetScriptClassName().c_str());
        // The two usable types end here, and the empty string tells SetupMonoInstance to go on.
        default:
            return std::string();
    }
}

// Looks the names up in the script's method map. CreateManagedInstance asks this once for each
// instance it sets up, so the mouse dispatch can rely on a plain count.
bool HasMouseMessage(const ScriptMethodMap& methods)
{
    static const char* const kMouseMessages[] = {"OnMouseDown", "OnMouseDrag",  "OnMouseUpAsButton", "OnMouseUp",
                                                 "OnMouseEnter", "OnMouseOver", "OnMouseExit"};
    for (const char* name : kMouseMessages)
        if (methods.find(name) != methods.end())
            return true;
    return false;
}
} // namespace

// Raised in CreateManagedInstance and lowered in ReleaseMonoInstance, with
// m_CountedForMouseMessages recording whether this behaviour is part of the sum.
std::atomic<int> g_MouseMessageBehaviours{0};

// A new behaviour has no class, method table or instance; these come with SetScript, which reading
// a record also calls.
MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Class(nullptr)
    , m_Methods(nullptr)
    , m_MethodScript(nullptr)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_RenderObjectNode(this)
    , m_ScriptType(kScriptTypeNotInitialized)
    , m_AwakeCalled(false)
    , m_StartCalled(false)
    , m_UseGUILayout(true)
    , m_IsDestroying(false)
    , m_CountedForMouseMessages(false)
    , m_AudioCustomFilter(nullptr)
    , m_GUIRecord(nullptr)
{
}

// The order matters: the GUI record must outlive ReleaseMonoInstance, which still passes it to the
// instanceReleased hook, and the list nodes have to be unlinked before their memory goes.
MonoBehaviour::~MonoBehaviour()
{
    if (m_AudioCustomFilter != nullptr && GetScriptAudioFilterHooks().destroyed != nullptr)
        GetScriptAudioFilterHooks().destroyed(*this);
    {
        // Held over both steps, so other threads cannot look the instance up in between.
        // ReleaseMonoInstance takes the same lock again, so the lock must allow nesting on one
        // thread.
        InstanceIDMapLock lock;
        ReleaseMonoInstance();
        StopAllCoroutines();
    }
    if (m_GUIRecord != nullptr && GetScriptGUIHooks().destroyed != nullptr)
        GetScriptGUIHooks().destroyed(*this);
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    m_Coroutines.clear();
}

void MonoBehaviour::InitializeClass()
{
    RegisterAllMessagesHandler(ClassID::MonoBehaviour, &MonoBehaviour::HandleNotifyMessage,
                               &MonoBehaviour::CanHandleNotifyMessage);
    RegisterFieldNameConversion("GUISkin", "customStyles", "m_CustomStyles");
}

void MonoBehaviour::CleanupClass()
{
}

namespace
{
// Loading threads create instances and fill their fields: attached for the
// whole record (nested attaches are counted).
class LoadingThreadAttach
{
public:
    // The main thread counts as usable without attaching. On another thread a missing manager or a
    // refused attach leaves Usable false, and Transfer then skips the script's fields.
    LoadingThreadAttach() : m_Attached(false), m_Usable(true)
    {
        if (CurrentThreadIsMainThread())
            return;
        MonoManager* manager = GetMonoManagerPtr();
        m_Attached = manager != nullptr && AttachCurrentThreadToMono(manager->GetScriptDomain()) != 0;
        m_Usable = m_Attached;
    }
    ~LoadingThreadAttach()
    {
        // Undoes only an attach made by this object, which keeps the nested count balanced.
        if (m_Attached)
            DetachCurrentThreadFromMono();
    }
    bool Usable() const { return m_Usable; }

private:
    bool m_Attached;
    bool m_Usable;
};
} // namespace

// Moves the head of the record first and the script's own fields after it. When reading, this
// order is required: SetScript makes the instance that the fields are then written into.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    LoadingThreadAttach attach;
    Super::Transfer(transfer);
    // A local copy, because SetScript compares its argument with m_Script. Reading straight into
    // the member would make the two equal, and SetScript would return without setting up an
    // instance.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", 1);
    // Reading always installs the script. A remapping transfer does so only when the reference
    // changed, and other passes leave the instance as it is.
    if (transfer.IsReading())
        SetScript(script);
    else if (std::is_same<TransferFunction, PPtrRemapTransfer>::value && script != m_Script)
        SetScript(script);
    // Without an instance the record is its head alone.
    MonoObject* instance = GetInstance();
    // The instance is fetched after SetScript, which may have replaced it. The field pass also
    // needs a class and a thread that may touch managed objects.
    if (instance != nullptr && m_Class != nullptr && attach.Usable())
        TransferScriptInstance(transfer, instance, m_Class);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

// --- Script and instance ---

MonoScript* MonoBehaviour::GetScript() const
{
    // Other threads set instances up while objects load: the locked lookup.
    Object* script = FindObjectByInstanceIDAnyThread(m_Script.GetInstanceID());
    return DynamicObjectCast<MonoScript>(script);
}

// Tested by the instance's ID field, which ReleaseMonoInstance clears with its
// native pointer: unloading unused assets clears the pointers of the wrappers
// it keeps, and those instances stay alive.
bool MonoBehaviour::IsInstanceAlive() const
{
    MonoObject* instance = GetCachedManagedTwin();
    // The layout is tested before the ID field is read; while the layout is not known the answer
    // is false.
    return instance != nullptr && HasManagedObjectLayout() && GetInstanceIDOfWrapper(instance) == GetInstanceID();
}

bool MonoBehaviour::Survived(const MonoBehaviour* behaviour, int instanceID)
{
    // The pointer is compared first, and && stops there when the ID names nothing or another
    // object, so a destroyed behaviour is not dereferenced.
    return FindLiveObjectByInstanceID(instanceID) == behaviour && behaviour->IsInstanceAlive();
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* existing)
{
    // An unchanged script keeps its instance and state; an object passed as existing is not bound
    // on this path.
    if (script == m_Script)
    {
        if (IsPlaying() && script.GetInstanceID() == 0)
            WarningStringWithInstanceID(kMissingScriptWarning, GetInstanceID());
        return;
    }
    // Set before the managers are left, while the old instance and class stay until
    // SetupMonoInstance. OnDisable therefore still runs on the old object although GetScript
    // already names the new script.
    m_Script = script;
    const int instanceID = GetInstanceID();
    const bool added = IsAddedToManager();
    // Leaving the managers runs script callbacks, which may destroy this
    // behaviour. A behaviour read on the loading thread is in no manager and
    // not yet in the instance map, and still takes its instance.
    if (added)
    {
        RemoveFromManager();
        // Compares the object alone instead of calling Survived, which also demands a live
        // instance: a behaviour whose old script was unusable has none and must still take the new
        // one.
        if (FindLiveObjectByInstanceID(instanceID) != this)
            return;
    }
    SetupMonoInstance(existing);
    // The constructor run by the setup is script code too, hence the second test. A behaviour left
    // without an instance still rejoins its managers.
    if (added && FindLiveObjectByInstanceID(instanceID) == this)
        AddToManager();
}

// Resolves the script to a class, refuses unusable types, and hands the rest to
// CreateManagedInstance on a thread attached to the runtime. After each refusal m_Class is null
// and there is no instance.
void MonoBehaviour::SetupMonoInstance(MonoObject* existing)
{
    // Clears the old class, methods, type and mouse count first, so that an early return below
    // leaves nothing of the previous script behind.
    ReleaseMonoInstance();
    MonoScript* script = GetScript();
    const int scriptType = script != nullptr ? script->GetScriptType() : int(kScriptTypeNotInitialized);
    m_Class = script != nullptr ? script->GetClass() : nullptr;
    // Only play mode warns. Outside it the same unusable scripts are turned away silently by the
    // type test further down.
    if (IsPlaying())
    {
        const std::string problem = ScriptProblem(script, scriptType);
        if (!problem.empty())
        {
            WarningStringWithInstanceID(problem, GetInstanceID());
            // The type is kept although there is no instance, so GetScriptType can still tell why
            // the setup was refused.
            m_ScriptType = scriptType;
            m_Class = nullptr;
            return;
        }
    }
    m_ScriptType = scriptType;
    if (scriptType != kScriptTypeMonoBehaviourDerived && scriptType != kScriptTypeScriptableObjectDerived)
    {
        m_Class = nullptr;
        return;
    }

    if (CurrentThreadIsMainThread())
    {
        CreateManagedInstance(*script, existing);
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    // A loading thread attaches for the length of the creation. Inside Transfer this nests in the
    // attach held there, and the detach at the end gives back only this one.
    if (manager == nullptr || AttachCurrentThreadToMono(manager->GetScriptDomain()) == 0)
    {
        ErrorStringWithInstanceID("The script behaviour could not be set up: no free slot to attach the loading "
                                  "thread to the managed runtime",
                                  GetInstanceID());
        m_Class = nullptr;
        return;
    }
    CreateManagedInstance(*script, existing);
    DetachCurrentThreadFromMono();
}

// Expects m_Class and m_ScriptType to be set by SetupMonoInstance and the thread to be attached.
// An object passed as existing is only bound; its constructor is not run here.
void MonoBehaviour::CreateManagedInstance(MonoScript& script, MonoObject* existing)
{
    if (existing != nullptr)
    {
        AttachManagedWrapper(existing, this);
    }
    else
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoObject* instance = manager != nullptr ? manager->CreateManagedObject(m_Class) : nullptr;
        if (instance == nullptr)
        {
            if (IsPlaying())
                WarningStringWithInstanceID(FormatString("The script behaviour '%s' could not be instantiated!",
                                                         script.GetScriptClassName().c_str()),
                                            GetInstanceID());
            // Without an instance the class is dropped as well; the method table is still null
            // from the release.
            m_Class = nullptr;
            return;
        }
        // Bound before the constructor runs, so that it already sees its native twin.
        AttachManagedWrapper(instance, this);
        // An exception in the constructor is logged, and the instance is kept and used all the
        // same.
        if (MonoObject* exception = RunDefaultConstructor(instance))
            LogScriptingException(exception, GetInstanceID(), "");
    }
    // A pointer into the script's own table, not a copy. The instance must therefore be released
    // before the script asset goes away, which ReleaseBehaviourInstance does.
    m_Methods = &script.GetMethodTable();
    m_MethodScript = &script;
    // Scriptable objects are left out of the count even when their class has such a method.
    if (m_ScriptType == kScriptTypeMonoBehaviourDerived && HasMouseMessage(script.GetMethodMap()))
    {
        m_CountedForMouseMessages = true;
        g_MouseMessageBehaviours.fetch_add(1, std::memory_order_relaxed);
    }
}

void MonoBehaviour::ReleaseMonoInstance()
{
    InstanceIDMapLock lock;
    if (MonoObject* instance = GetCachedManagedTwin())
    {
        // Managed code may keep the wrapper after this, so its ID and native pointer are cleared
        // before the behaviour lets go of it; otherwise it would go on naming this object.
        if (HasManagedObjectLayout())
            SetWrapperInstanceIDAndPtr(instance, 0, nullptr);
        SetManagedTwin(nullptr);
    }
    // Only reports that the instance is gone. The record itself stays with the behaviour and is
    // given up in the destructor.
    if (m_GUIRecord != nullptr && GetScriptGUIHooks().instanceReleased != nullptr)
        GetScriptGUIHooks().instanceReleased(*this);
    // The flag makes a repeated release harmless: with a count of 3 the first call brings it to 2,
    // and a second call finds the flag false and leaves it at 2.
    if (m_CountedForMouseMessages)
    {
        m_CountedForMouseMessages = false;
        g_MouseMessageBehaviours.fetch_sub(1, std::memory_order_relaxed);
    }
    m_Class = nullptr;
    m_Methods = nullptr;
    m_MethodScript = nullptr;
    m_ScriptType = kScriptTypeNotInitialized;
}

// --- Engine life cycle ---

void MonoBehaviour::PostLoad(int mode)
{
    // Read before the managers are joined, because Awake or OnEnable may destroy this behaviour
    // and the ID could not be read from it afterwards.
    const int instanceID = GetInstanceID();
    if (Orrex::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
    // Joins the managers, which may run Awake and OnEnable.
    Super::PostLoad(mode);
    if (FindLiveObjectByInstanceID(instanceID) != this)
        return;

    // If joining the managers has already run Awake, as it does for a script with OnEnable, the
    // flag is set and nothing more is called or queued.
    if (IsInstanceAlive() && !m_AwakeCalled && IsGameObjectActive())
    {
        // Mode 4, for example, gives 4 & 12 = 4 and runs Awake now; mode 1 gives 0, so Awake is
        // queued and the OnValidate step below is skipped too.
        if ((mode & (4 | 8)) != 0)
            CallAwake();
        else
            QueueLifecycleCall(&DelayedAwake, *this, kQueuedAwakeTime);
    }
    else if (!m_AwakeCalled && IsInstanceAlive() && IsScriptableObject(m_ScriptType))
    {
        // The flag is set here by hand because CallAwake insists on an active game object. In this
        // branch OnEnable runs before Awake.
        m_AwakeCalled = true;
        CallMethodInSlot(kOnEnableSlot);
        if (Survived(this, instanceID))
            CallMethodInSlot(kAwakeSlot);
    }

    // A component script that has no game object gets no OnValidate, while a scriptable object
    // does.
    if ((mode & 1) == 0 && Survived(this, instanceID) && GetMethodInSlot(kOnValidateSlot) != nullptr &&
        !(m_ScriptType == kScriptTypeMonoBehaviourDerived && GetGameObjectPtr() == nullptr))
        CallMethodInSlot(kOnValidateSlot);
}

void MonoBehaviour::ResetHook()
{
    if (GetInstance() != nullptr && !IsPlaying())
        CallMethodByName("Reset");
}

const char* MonoBehaviour::GetName() const
{
    if (GetGameObjectPtr() != nullptr)
        return Super::GetName();
    return m_Name.c_str();
}

// With a game object the name goes to the base class and m_Name stays as it was.
void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Super::SetName(name);
    else
        m_Name = name;
}

// Builds the mask from the slots the script fills. A script with OnCollisionExit and
// OnWillRenderObject, for example, gives 0x2 | 0x10 = 0x12. PostLoad marks the game object's mask
// dirty so that it is asked for again.
uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    const MessageHandler& handler = GetMessageHandler();
    auto has = [&](const MessageIdentifier& message) {
        // The range test keeps an ID that is negative or beyond the handler's count from being
        // turned into a slot index outside the message slots.
        return message.messageID >= 0 && message.messageID < handler.GetMessageCount() &&
               GetMethodInSlot(kFirstMessageSlot + message.messageID) != nullptr;
    };
    uint32_t mask = 0;
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= Orrex::kWantsCollisionEnterExit;
    if (has(kOnCollisionStay))
        mask |= Orrex::kWantsCollisionStay;
    if (has(kOnWillRenderObject))
        mask |= Orrex::kWantsWillRenderObject;
    return mask;
}

void MonoBehaviour::WillDestroyComponent()
{
    // Catches a script that destroys its own object again from one of the callbacks below.
    if (m_IsDestroying)
    {
        ErrorStringWithInstanceID("DestroyImmediate should not be called on the same game object when destroying a "
                                  "MonoBehaviour",
                                  GetInstanceID());
        return;
    }
    Super::WillDestroyComponent();
    m_IsDestroying = true;
    // A script that never had Awake gets no OnDestroy either.
    if (GetInstance() == nullptr || !m_AwakeCalled)
        return;
    const int instanceID = GetInstanceID();
    // A component script gets its OnDisable from RemoveFromManager when it leaves the managers, so
    // only scriptable objects get it here.
    if (IsScriptableObject(m_ScriptType))
    {
        CallMethodInSlot(kOnDisableSlot);
        if (Survived(this, instanceID))
            CallMethodInSlot(kOnDisableINTERNALSlot);
    }
    // Last: the script may destroy this behaviour from OnDestroy.
    if (Survived(this, instanceID))
        CallMethodInSlot(kOnDestroySlot);
}

void MonoBehaviour::Deactivate(int mode)
{
    if (mode != Orrex::kDeactivateForLevelLoad)
        StopAllCoroutines();
    Super::Deactivate(mode);
}

bool MonoBehaviour::DisableScriptableObject()
{
    const int instanceID = GetInstanceID();
    if (IsScriptableObject(m_ScriptType) && GetScript() != nullptr && GetInstance() != nullptr && m_AwakeCalled)
    {
        CallMethodInSlot(kOnDisableSlot);
        if (Survived(this, instanceID))
            CallMethodInSlot(kOnDisableINTERNALSlot);
    }
    // Also false for a behaviour that has no instance, since Survived requires one.
    return Survived(this, instanceID);
}

// Without a script the order is 0.
int MonoBehaviour::GetExecutionOrder() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

// The static is built on first use, so a subsystem can fill it in at any point of start-up. Its
// members are null until then, which is why callers test them before each call.
ScriptAudioFilterHooks& GetScriptAudioFilterHooks()
{
    static ScriptAudioFilterHooks hooks;
    return hooks;
}

ScriptGUIHooks& GetScriptGUIHooks()
{
    static ScriptGUIHooks hooks;
    return hooks;
}

ScriptImageEffectHooks& GetScriptImageEffectHooks()
{
    static ScriptImageEffectHooks hooks;
    return hooks;
}

// Queues Start, joins the lists for the callbacks the script has, and only then runs Awake and
// OnEnable. The hooks for image effects and GUI come last, once the behaviour is known to have
// stayed enabled.
void MonoBehaviour::AddToManager()
{
    // Runs before the instance test, so the audio side hears of the change even for a behaviour
    // without an instance.
    if (GetScriptAudioFilterHooks().enabledChanged != nullptr)
        GetScriptAudioFilterHooks().enabledChanged(*this, true);
    if (GetInstance() == nullptr)
        return;
    // Enabling a behaviour again queues this again; CallStartIfNeeded then finds m_StartCalled set
    // and does nothing.
    if ((GetMethodInSlot(kCoroutineStartSlot) != nullptr && IsInstanceAlive()) ||
        GetMethodInSlot(kCoroutineMainSlot) != nullptr)
        QueueLifecycleCall(&DelayedStart, *this, kQueuedStartTime);
    if (!IsInstanceAlive())
        return;

    const int order = GetExecutionOrder();
    // A node is linked only when the script has the method, so behaviours without it add nothing
    // to the update passes.
    if (GetMethodInSlot(kUpdateSlot) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethodInSlot(kFixedUpdateSlot) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethodInSlot(kLateUpdateSlot) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethodInSlot(kOnRenderObjectSlot) != nullptr)
    {
        Object* renderManager = GetManagerPtrFromTable(kRenderManagerIndex);
        if (renderManager != nullptr && renderManager->IsDerivedFrom(ClassID::RenderManager))
            GetOnRenderObjectBehaviours().push_back(m_RenderObjectNode);
    }

    if (GetMethodInSlot(kOnEnableSlot) != nullptr)
    {
        const int instanceID = GetInstanceID();
        // Awake must come before OnEnable, and the queued Awake would be too late here. It may
        // destroy the behaviour or switch it off, and OnEnable is then left out.
        CallAwake();
        if (!Survived(this, instanceID) || !GetEnabled())
            return;
        CallMethodInSlot(kOnEnableSlot);
        // OnEnable may have destroyed or disabled the behaviour.
        if (!Survived(this, instanceID) || !IsAddedToManager())
            return;
    }
    if (GetMethodInSlot(kOnRenderImageSlot) != nullptr && GetScriptImageEffectHooks().enabledChanged != nullptr)
        GetScriptImageEffectHooks().enabledChanged(*this, true);
    if (GetMethodInSlot(kOnGUISlot) != nullptr && GetScriptGUIHooks().enabledChanged != nullptr)
        GetScriptGUIHooks().enabledChanged(*this, true);
}

// Unlinks the behaviour before OnDisable runs, so no update pass can reach a script that has been
// told it is disabled.
void MonoBehaviour::RemoveFromManager()
{
    if (GetScriptAudioFilterHooks().enabledChanged != nullptr)
        GetScriptAudioFilterHooks().enabledChanged(*this, false);
    // Called for all four nodes although AddToManager links only some, so unlinking a node that is
    // in no list has to do nothing.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
    // Tests the record rather than the OnGUI slot, because the record exists only once the
    // behaviour has joined the GUI dispatch.
    if (m_GUIRecord != nullptr && GetScriptGUIHooks().enabledChanged != nullptr)
        GetScriptGUIHooks().enabledChanged(*this, false);
    if (GetMethodInSlot(kOnRenderImageSlot) != nullptr && GetScriptImageEffectHooks().enabledChanged != nullptr)
        GetScriptImageEffectHooks().enabledChanged(*this, false);

    const int instanceID = GetInstanceID();
    // OnDisable is sent only to a script that had its Awake.
    if (IsInstanceAlive() && m_AwakeCalled)
        CallMethodInSlot(kOnDisableSlot);
    if (!Survived(this, instanceID))
        return;
    if (m_AwakeCalled)
        CallMethodInSlot(kOnDisableINTERNALSlot);
    // A Start still waiting must not reach a disabled behaviour. Only DelayedStart is cancelled;
    // the behaviour's other delayed calls stay queued.
    if (Survived(this, instanceID) &&
        (GetMethodInSlot(kCoroutineStartSlot) != nullptr || GetMethodInSlot(kCoroutineMainSlot) != nullptr) &&
        HasDelayedCallManager())
        GetDelayedCallManager().CancelCalls(PPtr<Object>(this), &DelayedStart);
}

void MonoBehaviour::CallAwake()
{
    if (m_AwakeCalled || GetInstance() == nullptr)
        return;
    // Returns before the flag is set, so Awake stays due and a later call can still run it once
    // the game object is active.
    if (!IsGameObjectActive())
        return;
    // Set before the call, so a script that gets back here from its own Awake does not run it
    // twice.
    m_AwakeCalled = true;
    CallMethodInSlot(kAwakeSlot);
}

void MonoBehaviour::CallStartIfNeeded()
{
    if (m_StartCalled)
        return;
    // Set before the script is called, so an update entered from within Main or Start does not
    // begin them again.
    m_StartCalled = true;
    const int instanceID = GetInstanceID();
    if (MonoMethod* main = GetMethodInSlot(kCoroutineMainSlot))
        InvokeMethodOrCoroutine(main, nullptr);
    // Main may have destroyed the behaviour, in which case Start must not be looked up on it.
    if (!Survived(this, instanceID))
        return;
    if (MonoMethod* start = GetMethodInSlot(kCoroutineStartSlot))
        InvokeMethodOrCoroutine(start, nullptr);
}

void MonoBehaviour::RenderImage(Object* source, Object* destination)
{
    MonoMethod* method = GetMethodInSlot(kOnRenderImageSlot);
    if (method == nullptr)
        return;
    const int instanceID = GetInstanceID();
    CallStartIfNeeded();
    if (!Survived(this, instanceID) || GetInstance() == nullptr)
        return;
    // The runtime's invoke takes reference arguments as the object pointers themselves, so the
    // wrappers go into the array directly and a null stays null.
    void* arguments[2] = {ManagedWrapperOf(source), ManagedWrapperOf(destination)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, GetInstance(), arguments, &exception);
    // Uses the saved ID because the script may have destroyed this behaviour during the call.
    if (exception != nullptr)
        LogScriptingException(exception, instanceID, "");
}

// Makes sure Start precedes the first update of any kind, even when the queued Start has not run
// yet. Once Start has been called, the survival test is skipped as well.
void MonoBehaviour::CallStartThen(int slot)
{
    if (!m_StartCalled)
    {
        const int instanceID = GetInstanceID();
        CallStartIfNeeded();
        if (!Survived(this, instanceID))
            return;
    }
    CallScriptMethodBySlot(slot);
}

void MonoBehaviour::Update()
{
    CallStartThen(kUpdateSlot);
}

void MonoBehaviour::FixedUpdate()
{
    CallStartThen(kFixedUpdateSlot);
}

void MonoBehaviour::LateUpdate()
{
    CallStartThen(kLateUpdateSlot);
}

void MonoBehaviour::CallOnRenderObject()
{
    CallStartThen(kOnRenderObjectSlot);
}

void ReleaseBehaviourInstance(MonoBehaviour& behaviour)
{
    if (behaviour.GetInstance() == nullptr)
        return;
    // Cancels every delayed call of the behaviour, not just Start as RemoveFromManager does,
    // because after the release no instance is left for them to run on.
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelAllCalls(PPtr<Object>(&behaviour));
    behaviour.ReleaseMonoInstance();
}

std::string GetScriptClassNameOfBehaviour(const MonoBehaviour& behaviour)
{
    MonoScript* script = behaviour.GetScript();
    return script != nullptr ? script->GetScriptClassName() : std::string();
}

std::string GetScriptFullClassNameOfBehaviour(const MonoBehaviour& behaviour)
{
    MonoScript* script = behaviour.GetScript();
    return script != nullptr ? script->GetScriptFullClassName() : std::string();
}

RenderObjectCallbackList& GetOnRenderObjectBehaviours()
{
    // Never destroyed: behaviours may unlink themselves at any point of exit.
    static RenderObjectCallbackList* behaviours = new RenderObjectCallbackList();
    return *behaviours;
}
