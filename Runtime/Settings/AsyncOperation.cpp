/*
 * Keeps a mutex-guarded reference count and a one-shot finish callback for an operation whose work
 * a subclass does. The mutex covers the count alone. A pending callback is used up by
 * InvokeFinishedCallback or CancelFinishedCallback, and both pass the user data to the clean-up if
 * there is one.
 */
#include "Runtime/Settings/AsyncOperation.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"

AsyncOperation::AsyncOperation()
    : m_ReferenceCount(1), m_FinishedCallback(nullptr), m_CleanupCallback(nullptr), m_UserData(nullptr),
      m_CallbackObject(0)
{
}

AsyncOperation::~AsyncOperation()
{
}

void AsyncOperation::Retain()
{
    MutexAutoLock lock(m_Mutex);
    ++m_ReferenceCount;
}

void AsyncOperation::Release()
{
    // Decided under the lock but acted on after it, because the delete destroys m_Mutex, which
    // must not be held then.
    bool last;
    {
        MutexAutoLock lock(m_Mutex);
        --m_ReferenceCount;
        last = m_ReferenceCount == 0;
    }
    if (last)
        ORREX_DELETE(this, kMemBaseObject);
}

uint32_t AsyncOperation::GetReferenceCount()
{
    MutexAutoLock lock(m_Mutex);
    return m_ReferenceCount;
}

void AsyncOperation::SetFinishedCallback(FinishedCallback callback, Object* object, void* userData,
                                         CleanupCallback cleanup)
{
    m_FinishedCallback = callback;
    m_CallbackObject = object != nullptr ? object->GetInstanceID() : 0;
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::InvokeFinishedCallback()
{
    if (m_FinishedCallback == nullptr)
        return;
    FinishedCallback callback = m_FinishedCallback;
    CleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_UserData;
    // Cleared before the call, with the rest copied to locals, so the callback can store a new
    // callback and a nested invoke does nothing.
    m_FinishedCallback = nullptr;

    Object* object = Object::FindByInstanceIDNoLock(m_CallbackObject);
    // Only a positive ID is loaded; a negative one counts only if its object is already in memory.
    if (object == nullptr && m_CallbackObject > 0)
        object = Object::LoadByInstanceID(m_CallbackObject);
    if (object != nullptr)
        callback(object, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CancelFinishedCallback()
{
    if (m_FinishedCallback == nullptr)
        return;
    m_FinishedCallback = nullptr;
    if (m_CleanupCallback != nullptr)
        m_CleanupCallback(m_UserData);
}
