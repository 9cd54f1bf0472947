/*
 * Runs script coroutines as reference-counted records that are stepped until their enumerator
 * ends. CreateCoroutine makes a record and calls Advance, which runs MoveNext and Current and lets
 * ActOnYield arrange the next wait; when that wait is over, Advance runs again. Each wait owns one
 * reference, so a step that arranges no new wait ends the coroutine once the reference behind that
 * step is dropped. A record with a managed wrapper outlives its last reference until the wrapper
 * goes, which the finaliser thread reports through a locked queue that the main thread empties.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Settings/AsyncOperation.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>
#include <unordered_set>

namespace
{
// Plain yields and WaitForSeconds run in the per-frame pass after Update,
// never before the next frame.
const int kNextFrameMode = DelayedCallManager::kRunAfterUpdate | DelayedCallManager::kWaitForNextFrame;

// The offset of a managed field looked up by name, kept for the last class asked.
struct CachedFieldOffset
{
    MonoClass* klass = nullptr;
    int offset = -1;
};

// Gives the field's byte offset, or -1 for a null class or a missing field; a failed lookup is
// kept as well. The name is not part of what the cache compares, so each field name needs a cache
// of its own. Nothing locks the cache: main thread only.
int FieldOffset(CachedFieldOffset& cache, MonoClass* klass, const char* name)
{
    if (cache.klass != klass)
    {
        MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
        cache.klass = klass;
        cache.offset = field != nullptr ? int(mono_field_get_offset(field)) : -1;
    }
    return cache.offset;
}

template<class T>
T* FieldAt(MonoObject* object, int offset)
{
    // Mono counts a field's offset from the start of the object, header included, so it is added
    // to the object pointer as it is. The caller must have ruled out -1.
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

CachedFieldOffset g_CoroutinePointer;
CachedFieldOffset g_AsyncOperationPointer;
CachedFieldOffset g_WaitForSecondsSeconds;
CachedFieldOffset g_DownloadHandle;
CoroutineDownloadWait* g_DownloadWait = nullptr;

const CommonScriptingClasses& CommonClasses()
{
    static const CommonScriptingClasses kNone = CommonScriptingClasses();
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : kNone;
}

// True for base itself as well as for classes below it. A null base matches nothing, so ActOnYield
// simply moves on to its next test when a class is not known.
bool Derives(MonoClass* klass, MonoClass* base)
{
    return base != nullptr && mono_class_is_subclass_of(klass, base, true);
}

bool HasDelayedCallManager()
{
    return GetManagerPtrFromTable(kDelayedCallManagerIndex) != nullptr;
}

// The queue holds a raw pointer to the record, so the wait takes a reference before it is queued.
// Release, passed as the clean-up, gives it back.
void QueueWait(Coroutine& coroutine, float time, int mode)
{
    ++coroutine.m_RefCount;
    CallDelayed(&ContinueCoroutine, PPtr<Object>(coroutine.m_Behaviour), time, &coroutine, 0.0f, &Coroutine::Release,
                mode);
}

// Every record a managed wrapper points at (main thread). Shut-down runs no
// finaliser for a wrapper still reachable, so the runtime's clean-up lets
// these go from here.
std::unordered_set<Coroutine*>& WrappedCoroutines()
{
    static std::unordered_set<Coroutine*> wrapped;
    return wrapped;
}

void DeleteCoroutine(Coroutine* coroutine)
{
    // Only a record a wrapper points at is in the set.
    if (coroutine->m_IsReferencedByManaged)
        WrappedCoroutines().erase(coroutine);
    // The record was built with placement new in memory from ORREX_MALLOC, so it is destroyed and
    // freed in two steps, under the same label.
    coroutine->~Coroutine();
    ORREX_FREE(kMemMono, coroutine);
}

// The wrapper is gone: a record that already ended is deleted, one still
// running is deleted by the native side when it ends.
void ForgetWrapper(Coroutine* coroutine)
{
    // A wait or a running step still holds the record. With the flag cleared, the Release that
    // drops the last reference deletes the record instead of leaving it for a wrapper.
    if (coroutine->m_RefCount > 0)
    {
        coroutine->m_IsReferencedByManaged = false;
        WrappedCoroutines().erase(coroutine);
        return;
    }
    // Release takes an ending record off its behaviour's list. One that is still listed must come
    // off before it is deleted, or the list would keep a node in freed memory.
    if (coroutine->m_CoroutineListNode.IsInList())
    {
        ErrorString("coroutine->m_Node.is_attached()");
        coroutine->m_CoroutineListNode.RemoveFromList();
    }
    DeleteCoroutine(coroutine);
}

void ForgetEveryWrapper()
{
    // The queue goes first: its records are in the set too, and deleting them through the set
    // would leave dangling pointers in the queue.
    ReleaseCoroutinesFinalizedByManaged();
    std::unordered_set<Coroutine*> wrapped;
    // Swapped out because ForgetWrapper erases from WrappedCoroutines, which would invalidate the
    // iterator of a loop running over that set.
    wrapped.swap(WrappedCoroutines());
    for (Coroutine* coroutine : wrapped)
        ForgetWrapper(coroutine);
}

// The completion of a waited-for operation: the record forgets it first, so
// that it only ever names the operation it is waiting for.
void ContinueCoroutineAfterOperation(Object* behaviour, void* userData)
{
    Coroutine& coroutine = *static_cast<Coroutine*>(userData);
    // Gives back the operation reference taken in WaitForOperation. The reference on the record is
    // not touched here; it belongs to the callback's clean-up.
    if (AsyncOperation* operation = coroutine.m_AsyncOperation)
    {
        coroutine.m_AsyncOperation = nullptr;
        operation->Release();
    }
    ContinueCoroutine(behaviour, userData);
}

void WaitForOperation(Coroutine& coroutine, AsyncOperation& operation)
{
    ++coroutine.m_RefCount;
    operation.SetFinishedCallback(&ContinueCoroutineAfterOperation, coroutine.m_Behaviour, &coroutine, &Coroutine::Release);
    // Keeps the operation alive for as long as m_AsyncOperation names it, since Release still has
    // to reach it to detach the callback of a stopped coroutine.
    operation.Retain();
    coroutine.m_AsyncOperation = &operation;
}

enum YieldOutcome
{
    kYieldWaits,
    // No wait was arranged and no reference added, so the record ends when the caller drops the
    // one it holds.
    kYieldEnds,
    // A finished coroutine was yielded: the next step runs at once.
    kYieldContinuesNow,
};

// Tests the yielded object's class against the known wait classes in turn; the first match
// arranges the wait and adds its reference. A value that matches none waits one frame, as null
// does: "yield return 5" arrives as a boxed integer and reaches the last QueueWait.
YieldOutcome ActOnYield(Coroutine& coroutine, MonoObject* yielded)
{
    if (yielded == nullptr)
    {
        QueueWait(coroutine, 0.0f, kNextFrameMode);
        return kYieldWaits;
    }
    const CommonScriptingClasses& common = CommonClasses();
    MonoClass* klass = mono_object_get_class(yielded);
    if (Derives(klass, common.waitForSeconds))
    {
        // Looked up on the object's own class, which also finds a field inherited from
        // WaitForSeconds. A value of 2 queues the call with time 2; without the field the time is
        // 0, and the coroutine resumes in the next frame.
        const int offset = FieldOffset(g_WaitForSecondsSeconds, klass, "m_Seconds");
        QueueWait(coroutine, offset >= 0 ? *FieldAt<float>(yielded, offset) : 0.0f, kNextFrameMode);
        return kYieldWaits;
    }
    if (Derives(klass, common.waitForFixedUpdate))
    {
        QueueWait(coroutine, 0.0f, DelayedCallManager::kRunAfterFixedStep);
        return kYieldWaits;
    }
    if (Derives(klass, common.waitForEndOfFrame))
    {
        QueueWait(coroutine, 0.0f, DelayedCallManager::kRunAtEndOfFrame);
        return kYieldWaits;
    }
    if (Derives(klass, common.coroutine))
    {
        Coroutine* other = GetCoroutineOfWrapper(yielded);
        if (other == nullptr)
        {
            QueueWait(coroutine, 0.0f, kNextFrameMode);
            return kYieldWaits;
        }
        // The yielded wrapper has kept the ended record in existence. Linking to it would leave
        // the coroutine waiting forever, as nothing advances the waiter of a record that has
        // already ended.
        if (other->m_DoneRunning)
            return kYieldContinuesNow;
        if (other->m_ContinueWhenFinished != nullptr)
        {
            LogMessageString("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                             "can wait for another coroutine!",
                             0, __FILE__, __LINE__, kLogMode, coroutine.m_Behaviour->GetInstanceID());
            return kYieldEnds;
        }
        // Both ends of the link are set: the other coroutine must find whom to continue, and the
        // waiter must be able to unlink itself when stopped. The link counts as a reference on the
        // waiter, not on the other one.
        other->m_ContinueWhenFinished = &coroutine;
        coroutine.m_WaitingFor = other;
        ++coroutine.m_RefCount;
        return kYieldWaits;
    }
    // A disposed download has nothing to wait for: the coroutine ends.
    if (g_DownloadWait != nullptr && Derives(klass, common.www))
    {
        const int offset = FieldOffset(g_DownloadHandle, klass, "m_NativeHandle");
        void* download = offset >= 0 ? *FieldAt<void*>(yielded, offset) : nullptr;
        if (download == nullptr)
            return kYieldEnds;
        ++coroutine.m_RefCount;
        g_DownloadWait(download, &ContinueCoroutine, coroutine.m_Behaviour, &coroutine, &Coroutine::Release);
        return kYieldWaits;
    }
    if (Derives(klass, common.asyncOperation))
    {
        const int offset = FieldOffset(g_AsyncOperationPointer, klass, "m_Ptr");
        AsyncOperation* operation = offset >= 0 ? *FieldAt<AsyncOperation*>(yielded, offset) : nullptr;
        // A finished operation, or an object without one, falls through to the one-frame wait at
        // the end. So does an operation that already has a callback, after the error is logged.
        if (operation != nullptr && !operation->IsDone())
        {
            if (!operation->HasFinishedCallback())
            {
                WaitForOperation(coroutine, *operation);
                return kYieldWaits;
            }
            ErrorStringWithInstanceID("This asynchronous operation is already being yielded from another coroutine. An "
                                      "asynchronous operation can only be yielded once.",
                                      coroutine.m_Behaviour->GetInstanceID());
        }
    }
    QueueWait(coroutine, 0.0f, kNextFrameMode);
    return kYieldWaits;
}

// A filter for CancelCalls. It reads the call's user data as a Coroutine, so it must be paired
// with ContinueCoroutine, whose queued calls carry one.
bool IsNamedMethodOf(void* callUserData, void* name)
{
    const Coroutine& coroutine = *static_cast<const Coroutine*>(callUserData);
    return coroutine.m_Method != nullptr && strcmp(mono_method_get_name(coroutine.m_Method), static_cast<const char*>(name)) == 0;
}

// Guards g_ReleasedByManaged, which the finaliser thread fills and the main thread empties.
Mutex g_ReleasedByManagedMutex;
vector_labeled<Coroutine*, kMemMono> g_ReleasedByManaged;
} // namespace

void SetCoroutineDownloadWait(CoroutineDownloadWait* wait)
{
    g_DownloadWait = wait;
}

void Coroutine::Advance(Coroutine* coroutine)
{
    // A finished coroutine yielded here continues in the same step: a loop,
    // so that a long chain of them does not grow the stack.
    for (;;)
    {
        // The step's own reference. MoveNext is script code and may stop this very coroutine,
        // which can drop the wait's reference; the record must still be readable afterwards.
        ++coroutine->m_RefCount;
        // Read before script code runs, because StopAllCoroutines clears m_Behaviour and a later
        // exception is still logged with this ID.
        const int instanceID = coroutine->m_Behaviour != nullptr ? coroutine->m_Behaviour->GetInstanceID() : 0;
        MonoObject* exception = nullptr;
        MonoObject* moved = mono_runtime_invoke(coroutine->m_MoveNext, mono_gchandle_get_target(coroutine->m_Enumerator),
                                                nullptr, &exception);
        // mono_runtime_invoke returns MoveNext's bool boxed, so it has to be unboxed. An exception
        // counts as not running.
        const bool running = exception == nullptr && moved != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(moved)) != 0;

        // Read before Release, after which the record may be gone. Normally the wait or
        // CreateCoroutine holds one reference and this step another, giving 2; when a stop during
        // MoveNext has dropped the wait's, only 1 is left.
        const int heldBefore = coroutine->m_RefCount;
        Release(coroutine);
        // Stopped during MoveNext: nothing holds the record any more.
        if (heldBefore == 1)
            return;
        if (exception != nullptr)
        {
            LogScriptingException(exception, instanceID, "");
            return;
        }
        if (!running)
        {
            if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
            {
                // Both ends are cleared before the waiter is advanced: its step may set up a new
                // link, which clearing afterwards would destroy.
                coroutine->m_ContinueWhenFinished = nullptr;
                waiter->m_WaitingFor = nullptr;
                if (waiter->m_Behaviour != nullptr)
                    Advance(waiter);
                // Drops the reference that ActOnYield took for the link. If the waiter's step
                // arranged a new wait, that wait has its own and the waiter lives on.
                Release(waiter);
            }
            return;
        }
        if (coroutine->m_Behaviour == nullptr)
            return;

        MonoObject* yielded =
            mono_runtime_invoke(coroutine->m_Current, mono_gchandle_get_target(coroutine->m_Enumerator), nullptr, &exception);
        if (exception != nullptr)
        {
            LogScriptingException(exception, instanceID, "");
            return;
        }
        // Current is script code too.
        if (coroutine->m_Behaviour == nullptr)
            return;
        if (ActOnYield(*coroutine, yielded) != kYieldContinuesNow)
            return;
    }
}

void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;
    // The coroutine has ended. The flag matters while a wrapper keeps the record: a coroutine that
    // yields the wrapper later continues at once.
    coroutine->m_DoneRunning = true;
    // Advance has already taken this link when the enumerator ran to its end. It is still set
    // when, for example, the coroutine was stopped or threw.
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // The waiter does not continue: its link reference goes.
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitedFor = coroutine->m_WaitingFor)
    {
        // Otherwise the other coroutine would, on finishing, advance a record that has ended.
        waitedFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->m_CoroutineListNode.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        // Detached before the operation is let go, so that its completion cannot call back into a
        // record that may be deleted below.
        operation->SetFinishedCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
        coroutine->m_AsyncOperation = nullptr;
    }
    if (coroutine->m_Enumerator != 0)
    {
        mono_gchandle_free(coroutine->m_Enumerator);
        coroutine->m_Enumerator = 0;
    }
    if (!coroutine->m_IsReferencedByManaged)
        DeleteCoroutine(coroutine);
}

Coroutine* CreateCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, MonoMethod* method)
{
    MonoClass* klass = enumerator != nullptr ? mono_object_get_class(enumerator) : nullptr;
    MonoMethod* moveNext = klass != nullptr ? FindMethodInClassHierarchy(klass, "MoveNext", true) : nullptr;
    // Matched by suffix because compiled iterators implement the property explicitly, under a name
    // such as "System.Collections.IEnumerator.get_Current".
    MonoMethod* current = klass != nullptr ? FindMethodBySuffix(klass, "get_Current") : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        const std::string message = method != nullptr
                                        ? FormatString("Coroutine '%s' couldn't be started!", mono_method_get_name(method))
                                        : std::string("Coroutine couldn't be started!");
        LogMessageString(message, 0, __FILE__, __LINE__, kLogMode, behaviour.GetInstanceID());
        return nullptr;
    }

    Coroutine* coroutine = new (ORREX_MALLOC(kMemMono, sizeof(Coroutine))) Coroutine();
    // The handle keeps the enumerator alive between steps, when script code may hold no reference
    // to it. Release frees it.
    coroutine->m_Enumerator = mono_gchandle_new(enumerator, false);
    coroutine->m_Method = method;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_MoveNextEntry = GetCompiledScriptEntry(moveNext);
    coroutine->m_CurrentEntry = GetCompiledScriptEntry(current);
    coroutine->m_Behaviour = &behaviour;
    coroutine->m_RefCount = 1;
    coroutine->m_IsReferencedByManaged = false;
    coroutine->m_DoneRunning = false;
    coroutine->m_ContinueWhenFinished = nullptr;
    coroutine->m_WaitingFor = nullptr;
    coroutine->m_AsyncOperation = nullptr;
    coroutine->m_CoroutineListNode.SetData(coroutine);
    // Listed before the first step, so that a StopAllCoroutines called from within that step finds
    // it.
    behaviour.GetCoroutines().push_back(coroutine->m_CoroutineListNode);

    Coroutine::Advance(coroutine);
    // Read before Release, which may delete the record. The count starts at 1, and Advance raises
    // and lowers it by one; a first step that queued a wait leaves 2, so held is true and 1
    // remains. A first step that ended leaves 1, the Release below deletes the record, and null is
    // returned.
    const bool held = coroutine->m_RefCount > 1;
    Coroutine::Release(coroutine);
    return held ? coroutine : nullptr;
}

MonoObject* WrapCoroutine(Coroutine* coroutine)
{
    MonoClass* klass = CommonClasses().coroutine;
    const int offset = FieldOffset(g_CoroutinePointer, klass, "m_Ptr");
    if (coroutine == nullptr || offset < 0)
        return nullptr;
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    *FieldAt<Coroutine*>(wrapper, offset) = coroutine;
    // From here on Release leaves the ended record in place, since the wrapper's m_Ptr still
    // points at it; ForgetWrapper deletes it.
    coroutine->m_IsReferencedByManaged = true;
    // Added once; every later call finds it listed.
    if (WrappedCoroutines().empty())
        AddManagedRuntimeCleanupStep(&ForgetEveryWrapper);
    WrappedCoroutines().insert(coroutine);
    return wrapper;
}

Coroutine* GetCoroutineOfWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    // Looked up on every call: the finaliser thread asks too.
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(wrapper), "m_Ptr");
    return field != nullptr ? *FieldAt<Coroutine*>(wrapper, int(mono_field_get_offset(field))) : nullptr;
}

void ContinueCoroutine(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // StopAllCoroutines clears m_Behaviour, so a wait that outlasts the stop ends up here. Nothing
    // is released on this path: the reference belongs to the wait's clean-up.
    if (coroutine->m_Behaviour == nullptr || static_cast<Object*>(coroutine->m_Behaviour) != behaviour)
    {
        ErrorStringWithInstanceID("Coroutine continue failure", behaviour != nullptr ? behaviour->GetInstanceID() : 0);
        return;
    }
    Coroutine::Advance(coroutine);
}

// Touches nothing in the record, as the main thread may be stepping it. The pointer stays valid in
// the queue because m_IsReferencedByManaged is still set, which keeps Release from deleting the
// record.
void QueueCoroutineReleaseFromManaged(MonoObject* wrapper)
{
    Coroutine* coroutine = GetCoroutineOfWrapper(wrapper);
    if (coroutine == nullptr)
        return;
    MutexAutoLock lock(g_ReleasedByManagedMutex);
    g_ReleasedByManaged.push_back(coroutine);
}

void ReleaseCoroutinesFinalizedByManaged()
{
    vector_labeled<Coroutine*, kMemMono> released;
    {
        MutexAutoLock lock(g_ReleasedByManagedMutex);
        if (g_ReleasedByManaged.empty())
            return;
        // Swapped out under the lock and worked through after it, so the finaliser thread is not
        // held up while records are deleted.
        released.swap(g_ReleasedByManaged);
    }
    for (Coroutine* coroutine : released)
        if (coroutine->m_IsReferencedByManaged)
            ForgetWrapper(coroutine);
}

// --- MonoBehaviour's coroutine operations ---

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* result)
{
    MonoClass* enumerator = CommonClasses().iEnumerator;
    // The method's return class must be IEnumerator itself. A method declared with another return
    // type starts no coroutine, even if the object it returned implements IEnumerator.
    if (result == nullptr || enumerator == nullptr || GetMethodReturnClass(method) != enumerator)
        return nullptr;
    return CreateCoroutine(*this, result, method);
}

MonoObject* MonoBehaviour::StartCoroutineFromEnumerator(MonoObject* enumerator)
{
    if (!IsGameObjectActive())
    {
        ErrorStringWithInstanceID(FormatString("Coroutine couldn't be started because the the game object '%s' is "
                                               "inactive!",
                                               GetName()),
                                  GetInstanceID());
        return nullptr;
    }
    return WrapCoroutine(CreateCoroutine(*this, enumerator, nullptr));
}

MonoObject* MonoBehaviour::StartCoroutineByName(const char* methodName, MonoObject* argument)
{
    if (!IsGameObjectActive())
    {
        ErrorStringWithInstanceID(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is "
                                               "inactive!",
                                               methodName, GetName()),
                                  GetInstanceID());
        return nullptr;
    }
    MonoMethod* method = FindMethod(methodName);
    if (method == nullptr)
    {
        ErrorStringWithInstanceID(FormatString("Coroutine '%s' couldn't be started!", methodName), GetInstanceID());
        return nullptr;
    }
    // Null when the call started no coroutine or the coroutine ended in its first step, as
    // WrapCoroutine passes null through.
    return WrapCoroutine(InvokeMethodOrCoroutine(method, argument));
}

void MonoBehaviour::StopCoroutineByName(const char* methodName)
{
    // Works on waits queued as delayed calls with ContinueCoroutine. Each cancelled call's
    // clean-up drops its reference, which ends the coroutine if it was the last.
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelCalls(PPtr<Object>(this), &ContinueCoroutine, &IsNamedMethodOf,
                                            const_cast<char*>(methodName));
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines.empty())
        return;
    // The clean-ups of the removed waits release their records.
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelCalls(PPtr<Object>(this), &ContinueCoroutine);
    // Releasing one record can take others out of the list: always the front.
    while (!m_Coroutines.empty())
    {
        Coroutine* coroutine = m_Coroutines.front().GetData();
        // Taken off here because not every record is released below, and the loop runs until the
        // list is empty.
        coroutine->m_CoroutineListNode.RemoveFromList();
        // Marks the coroutine as stopped: a step that is running now sees the null after its
        // script call and arranges no further wait.
        coroutine->m_Behaviour = nullptr;
        // Waits for a coroutine or an operation are not delayed calls, so CancelCalls did not
        // reach them and their reference is dropped here. A record with neither is left to
        // whatever still holds it, such as the step now running.
        if (Coroutine* waitedFor = coroutine->m_WaitingFor)
        {
            waitedFor->m_ContinueWhenFinished = nullptr;
            coroutine->m_WaitingFor = nullptr;
            Coroutine::Release(coroutine);
        }
        else if (coroutine->m_AsyncOperation != nullptr)
        {
            Coroutine::Release(coroutine);
        }
    }
}
