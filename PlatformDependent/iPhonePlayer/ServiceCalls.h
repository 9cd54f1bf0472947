#pragma once
// A test aid until the bindings exist: the scripted input file's
// `call CLASS::METHOD ARG...` lines run the native operation that
// "OrrexEngine.CLASS::METHOD" will forward to, on the main thread in their
// frame (Platform/uikit/README.md has the format). A call with a result
// prints "call CLASS::METHOD -> VALUE" on standard output. An unknown name
// or arguments that do not fit is logged as a bad line and skipped.

#include "Platform/uikit/ScriptedCall.h"

#include <string>

// Runs one call; false (logged) for a bad line.
bool RunServiceCall(const ScriptedCall& call);

// Forgets the objects calls made (tests).
void ResetServiceCallObjects();

// VALUE as the result line writes it.
std::string FormatCallText(const std::string& text);
