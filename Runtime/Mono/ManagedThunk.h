#pragma once
// Calls from native code into a managed method through the runtime's
// unmanaged thunk: a plain C function, several times cheaper than
// mono_runtime_invoke for a method called many times a frame. The function
// takes the instance first (instance methods only), then the method's
// parameters as they are (primitives and enums by value, objects as objects,
// other value types boxed) and, last, where a thrown exception goes (null
// when none); its result means nothing when one was thrown. An exception it
// catches has the thunk's wrapper frame at the end of its stack trace, so
// calls whose exceptions are logged as a script's stay on
// mono_runtime_invoke, whose own frame does not show in traces. A thunk lasts
// as long as its method's domain: whoever keeps one drops it at the reload
// that frees the method. Main thread, or a thread attached to the runtime.

#include "Runtime/Mono/MonoTypes.h"

// The thunk of method. Null for a null method and for a method of a generic
// class, which the runtime's thunks do not call: use mono_runtime_invoke.
void* GetManagedThunk(MonoMethod* method);

// One method's thunk, made when a method other than the one held is asked for.
template <typename Function>
class ManagedThunk
{
public:
    Function For(MonoMethod* method)
    {
        if (method != m_Method)
        {
            m_Function = reinterpret_cast<Function>(GetManagedThunk(method));
            m_Method = method;
        }
        return m_Function;
    }

    void Reset()
    {
        m_Method = nullptr;
        m_Function = nullptr;
    }

private:
    MonoMethod* m_Method = nullptr;
    Function m_Function = nullptr;
};
