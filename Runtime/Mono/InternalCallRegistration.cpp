#include "Runtime/Mono/InternalCallRegistration.h"

#include "Runtime/Mono/MonoIncludes.h"

// Registered without the runtime's GC-mode switch around each call: threads
// are suspended preemptively (StartManagedRuntime), so a binding may touch
// managed objects, block or take locks like any native code. With the switch
// an internal call took 20 ns here, without it 6 ns (InternalCallBench).
void RegisterInternalCall(const char* name, const void* function)
{
    mono_dangerous_add_raw_internal_call(name, function);
}
