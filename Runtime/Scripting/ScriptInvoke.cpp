// Invoke and InvokeRepeating: a script's method by name through the delayed calls.
#include "Runtime/Scripting/ScriptingUtilities.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>

namespace
{
// Both passes that follow the simulation: after each fixed step and after Update.
const int kInvokeMode = DelayedCallManager::kRunAfterFixedStep | DelayedCallManager::kRunAfterUpdate;
// The single-precision value the repeat rate must exceed.
const float kMinimumRepeatRate = 0.00001f;

// The label has to be the one InvokeDelayed allocates the name with.
void FreeMethodName(void* name)
{
    ORREX_FREE(kMemMono, name);
}

// The contents are compared, not the pointers, because each queued call carries its own copy of
// the name.
bool NameEquals(void* callUserData, void* name)
{
    return strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(name)) == 0;
}
} // namespace

void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    // Written as a negated comparison so that NaN is refused too: it is not greater than the
    // minimum and not equal to 0. Exactly 0 passes and means a single call. The check comes before
    // the allocation, so a refused rate leaves no copy behind.
    if (!(repeatRate > kMinimumRepeatRate) && repeatRate != 0.0f)
        RaiseOrrexException("Invoke repeat rate has to be larger than 0.00001F)");
    // The caller's string need not outlive this call. The copy includes the terminating zero, so
    // "Jump" takes 5 bytes, and it travels with FreeMethodName as its cleanup.
    const size_t size = strlen(methodName) + 1;
    char* copy = static_cast<char*>(ORREX_MALLOC(kMemMono, size));
    memcpy(copy, methodName, size);
    CallDelayed(&InvokeCallback, PPtr<Object>(&behaviour), delay, copy, repeatRate, &FreeMethodName, kInvokeMode);
}

void InvokeCallback(Object* object, void* methodName)
{
    // The cast is unchecked: it relies on InvokeDelayed queuing this callback with a
    // MonoBehaviour.
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    if (behaviour.GetInstance() != nullptr)
        behaviour.CallMethodByName(static_cast<const char*>(methodName));
}

void CancelInvokeByName(MonoBehaviour& behaviour, const char* methodName)
{
    // The const_cast only fits the parameter type; NameEquals just reads the name.
    GetDelayedCallManager().CancelCalls(PPtr<Object>(&behaviour), &InvokeCallback, &NameEquals,
                                        const_cast<char*>(methodName));
}

bool IsInvokingByName(MonoBehaviour& behaviour, const char* methodName)
{
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&behaviour), &InvokeCallback, &NameEquals,
                                                  const_cast<char*>(methodName));
}

void CancelAllInvokes(MonoBehaviour& behaviour)
{
    // Without a matcher the name plays no part; the callback pointer is what marks an entry as an
    // invoke.
    GetDelayedCallManager().CancelCalls(PPtr<Object>(&behaviour), &InvokeCallback);
}

bool IsInvokingAny(MonoBehaviour& behaviour)
{
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&behaviour), &InvokeCallback);
}
