#pragma once
// Coroutines: script methods that return an enumerator ("IEnumerator"),
// stepped by calling MoveNext and reading Current. The value yielded says
// when to step again: null and WaitForSeconds in a later frame's pass after
// Update, WaitForFixedUpdate after a fixed step, WaitForEndOfFrame at the end
// of the frame, another coroutine when it finishes, an AsyncOperation or a
// download (a WWW) when it completes. Each pending wait is one queued delayed call, one completion
// callback or one link to another coroutine, and holds one reference on the
// record. Main thread only, except QueueCoroutineReleaseFromManaged.

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

struct Coroutine
{
    // The enumerator, reached through its handle at every step: the
    // collector may move it between steps.
    ScriptingGCHandle m_Enumerator;
    // The method that made it; null when started from an enumerator, which
    // StopCoroutine by name then never matches.
    MonoMethod* m_Method;
    MonoMethod* m_MoveNext;
    // "get_Current", also as an explicit interface implementation.
    MonoMethod* m_Current;
    // Their compiled entries, or null (ScriptMethodCache.h).
    void* m_MoveNextEntry;
    void* m_CurrentEntry;
    // Null once the coroutine was stopped.
    MonoBehaviour* m_Behaviour;
    int m_RefCount;
    // A managed Coroutine object points at this record.
    bool m_IsReferencedByManaged;
    // Finished or stopped, and no longer referenced by native code.
    bool m_DoneRunning;
    // The one coroutine that waits for this one to finish, and the one this
    // one waits for.
    Coroutine* m_ContinueWhenFinished;
    Coroutine* m_WaitingFor;
    // The operation whose completion this one waits for (one operation
    // reference held); null when it waits for none.
    AsyncOperation* m_AsyncOperation;
    ListNode<Coroutine> m_CoroutineListNode;

    // One step: MoveNext, then Current decides the next wait.
    static void Advance(Coroutine* coroutine);
    // Drops one reference; the last one ends the coroutine, deleting the
    // record unless a managed wrapper still points at it. Usable as a
    // delayed call's clean-up.
    static void Release(void* coroutine);
};

// Starts a coroutine of the behaviour over enumerator (method may be null)
// and runs its first step. Null when the enumerator's class has no MoveNext
// or get_Current (logged), and when the coroutine ended in its first step.
Coroutine* CreateCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, MonoMethod* method);

// A new managed Coroutine pointing at the record; null for null.
MonoObject* WrapCoroutine(Coroutine* coroutine);
// The record a managed Coroutine points at; null for null.
Coroutine* GetCoroutineOfWrapper(MonoObject* wrapper);

// The callback of every wait: steps the coroutine when its behaviour is
// still the one the wait was queued for, else logs "Coroutine continue failure".
void ContinueCoroutine(Object* behaviour, void* coroutine);

// How a yielded download is waited for: continue(behaviour, userData) in
// the first frame in which the download is done, cleanup(userData) when the
// wait ends either way. The web bindings install it (the download lives above
// this library); without it a download waits a frame like any other object.
typedef void CoroutineDownloadWait(void* download, void (*continueCoroutine)(Object*, void*), Object* behaviour,
                                   void* userData, void (*cleanup)(void*));
void SetCoroutineDownloadWait(CoroutineDownloadWait* wait);

// The managed wrapper's finaliser (OrrexEngine.Coroutine::ReleaseCoroutine),
// on the runtime's finaliser thread: the wrapper's record is handed to the
// main thread, which releases it in ReleaseCoroutinesFinalizedByManaged. Any
// thread; nothing for a wrapper without record.
void QueueCoroutineReleaseFromManaged(MonoObject* wrapper);
// Main thread, before each per-frame delayed-call pass: every queued record
// forgets its wrapper, and one that already ended is deleted.
void ReleaseCoroutinesFinalizedByManaged();
