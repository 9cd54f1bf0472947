#pragma once
// `call` lines: "CLASS::METHOD" is the internal call
// "OrrexEngine.CLASS::METHOD" of the engine assembly, run through the
// runtime as a script's call runs it, so the line reaches the same binding.
// An instance member takes its object first (`@N`); a void member of a
// managed class without an engine object (InitWrapper, a leaderboard's
// load) may leave it out and runs on a new object of the class, made
// without its constructor, as is a static Internal_Create... call's object
// of its class; the line then prints the new object's `@N`. `out`
// arguments are left out and printed as the result.
// Arguments: integers (int, long, enums), numbers (float, double), bools as
// 0 or 1, text or null (strings), `@N` or null (objects), structs of
// numbers by value or by `ref` as "(x,y)", arrays of integers or numbers as
// "(1,2)", string arrays as ["a","b"]. Results print as integers, floats
// ("%g"; doubles with every digit), true/false, JSON-quoted text, null, `@N`
// for an object (a managed one listed anew each time), "(a,b)" for a struct
// or a class of plain values (ADError), "[a, b]" for an array. A call that
// returns a struct runs through its caller, generated from the manifests and
// compiled with the engine assembly, as the runtime's invoke reads a small
// struct result wrong (Runtime/Export/README.md).

#include "Platform/uikit/ScriptedCall.h"
#include "Runtime/Mono/MonoTypes.h"

#include <string>

class Object;

// The calls' objects: the `@N` text of an engine object (listing it when
// new) and of a managed object without an engine object behind it (listed
// anew), the engine object an `@N` argument names (null when it names none),
// and the managed object without an engine object that it names (null when
// none).
struct BoundCallObjects
{
    std::string (*format)(Object* object);
    std::string (*formatManaged)(MonoObject* object);
    Object* (*argument)(int number);
    MonoObject* (*managedArgument)(int number);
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
