#pragma once
// The outermost frame of every internal call. It holds nothing with a
// destructor and no lock; a raise inside the binding (BindingRaise.h) unwinds
// to it through ordinary C++ unwinding, and the frame hands the managed
// exception to the runtime, which throws it in managed code as the call
// returns. Registration takes BindingEntry<&Binding>() as the function address.

#include "Runtime/Mono/BindingRaise.h"

template<auto Binding>
struct BindingFrame;

// Call takes in the binding and what it calls inline (a generated binding
// and its conversions), so the frame adds no call of its own.
template<class Result, class... Arguments, Result (*Binding)(Arguments...)>
struct BindingFrame<Binding>
{
    __attribute__((flatten)) static Result Call(Arguments... arguments)
    {
        try
        {
            return Binding(arguments...);
        }
        catch (const ManagedExceptionRaise& raise)
        {
            SetPendingManagedException(raise);
            return Result();
        }
    }
};

template<auto Binding>
const void* BindingEntry()
{
    return reinterpret_cast<const void*>(&BindingFrame<Binding>::Call);
}
