#pragma once
// The stored fields of a script instance: one walk over the script's managed
// class, instantiated for the four transfer kinds (BinaryWriteTransfer,
// BinaryReadTransfer, PPtrRemapTransfer, TypeTreeTransfer). All four take
// the same decisions (ScriptFieldKinds.h) in the same order, so a stream
// written by one is read by another and the type tree describes its bytes.
//
// Fields come base-most class first, then in declaration order; nested
// [Serializable] classes are walked as deeper levels (at most depth 8).
// Every kind fills null nested objects, lists and curves with new
// constructed instances. The calling thread must be attached to the runtime.

#include "Runtime/Mono/MonoTypes.h"

// The fields of instance, an object of the script class klass.
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass);
