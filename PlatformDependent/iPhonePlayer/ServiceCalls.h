#pragma once
// The scripted input file's `call CLASS::METHOD ARG...` lines, on the main
// thread in their frame (Platform/uikit/README.md has the format). The table
// here runs the native operations of the device services directly (a test
// driver of the natives, bound or not) and answers the folder calls for
// hosts that run no scripts; any other line naming an internal call the
// engine assembly binds runs that binding (BoundServiceCalls.h). A call
// with a result prints "call CLASS::METHOD -> VALUE" on standard output.
// An unknown name or arguments that do not fit is logged as a bad line and
// skipped.

#include "Platform/uikit/ScriptedCall.h"

#include <string>

// Runs one call; false (logged) for a bad line.
bool RunServiceCall(const ScriptedCall& call);

// Forgets the objects calls made (tests).
void ResetServiceCallObjects();

// VALUE as the result line writes it.
std::string FormatCallText(const std::string& text);
