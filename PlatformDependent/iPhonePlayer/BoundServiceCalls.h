#pragma once
// `call` lines that name a bound internal call: "CLASS::METHOD" is
// "OrrexEngine.CLASS::METHOD" of the engine assembly, run through the
// runtime as a script's call runs it, so the line reaches the same binding.
// An instance member takes its object as the first argument (`@N`).
// Arguments and results: integers (int, long, enums), numbers (float,
// double), bools as 0 or 1 (printed true/false), text or null (strings),
// `@N` or null (engine objects; the instance may be a managed object a
// call made); arrays of structs of such values print as "[(field,field),
// ...]". Struct results are refused: the runtime's invoke reads the small
// ones wrong (Runtime/Export/README.md).

#include "Platform/uikit/ScriptedCall.h"
#include "Runtime/Mono/MonoTypes.h"

#include <string>

class Object;

// The calls' objects: the `@N` text of an object (listing it when new), the
// engine object an `@N` argument names (null when it names none), and the
// managed object without an engine object behind it that it names (null when
// none; may be left null), the instance of a managed class's member.
struct BoundCallObjects
{
    std::string (*format)(Object* object);
    Object* (*argument)(int number);
    MonoObject* (*managedArgument)(int number) = nullptr;
};

enum BoundCallOutcome
{
    // No runtime runs, or the engine assembly has no such internal call.
    kCallNotBound,
    // It ran; result holds what it printed (empty for nothing).
    kCallRan,
    // The arguments do not fit, or the call raised: error says which.
    kCallRefused,
};

BoundCallOutcome RunBoundCall(const ScriptedCall& call, const BoundCallObjects& objects, std::string* result,
                              std::string* error);
