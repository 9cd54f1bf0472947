#pragma once
// Binding one internal call by name, for the bindings' registration and for
// tests and benchmarks that bind calls of their own. Main thread, once the
// runtime has started.

// Binds one internal call by its exact full name ("Namespace.Class::Method",
// case-sensitive, no signature); registering a name again keeps the later
// function. Pass BindingEntry<&Binding>() (BindingFrame.h) as the function.
void RegisterInternalCall(const char* name, const void* function);

// What StartManagedRuntime calls once the root domain exists to register
// every internal call; the host passes the bindings' registration.
typedef void (*InternalCallRegistration)();
