#pragma once
// AsyncOperation: the reference-counted handle of a piece of background work
// that scripts and the engine hold to watch its progress, read whether it is
// done, set its priority and be called back when it finishes. The creator
// holds the first reference; every other holder takes one with Retain and
// gives it back with Release, on any thread. Operations are made with
// ORREX_NEW(T, kMemBaseObject), the label the last Release frees with.

#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>

class Object;

class AsyncOperation
{
public:
    typedef void (*FinishedCallback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual ~AsyncOperation();
    virtual bool IsDone() = 0;
    // [Limit: 0..1]
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}

    void Retain();
    // Deletes the operation when the last reference goes.
    void Release();
    uint32_t GetReferenceCount();

    // Stores the callback, the object (by instance ID, 0 for none), the user
    // data and the clean-up; all null clears it. At most one callback is held.
    void SetFinishedCallback(FinishedCallback callback, Object* object, void* userData, CleanupCallback cleanup);
    bool HasFinishedCallback() const { return m_FinishedCallback != nullptr; }
    // The callback with its object (loaded when needed) when the object can be
    // had, then the clean-up in any case; the callback is cleared.
    void InvokeFinishedCallback();
    // The clean-up only; the callback is cleared.
    void CancelFinishedCallback();

private:
    uint32_t m_ReferenceCount;
    Mutex m_Mutex;
    FinishedCallback m_FinishedCallback;
    CleanupCallback m_CleanupCallback;
    void* m_UserData;
    int m_CallbackObject;
};
