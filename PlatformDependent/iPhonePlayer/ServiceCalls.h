#pragma once
// The scripted input file's `call CLASS::METHOD ARG...` lines, on the main
// thread in their frame (Platform/uikit/README.md has the format). Each runs
// the binding of the engine assembly's internal call it names through the
// runtime, as a script's call does (BoundServiceCalls.h); there is no table
// of natives beside it, so a host that runs no scripts has no calls. A call
// with a result prints "call CLASS::METHOD -> VALUE" on standard output. An
// unknown name, arguments that do not fit or a call that raises is logged
// as a bad line and skipped.

#include "Platform/uikit/ScriptedCall.h"

#include <string>

// Runs one call; false (logged) for a bad line.
bool RunServiceCall(const ScriptedCall& call);

// Forgets the objects calls made, destroying the engine objects (tests).
void ResetServiceCallObjects();

// VALUE as the result line writes it.
std::string FormatCallText(const std::string& text);
