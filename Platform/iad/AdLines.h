#pragma once
// The scripted ad network of the simulated iAd: the `ad` lines of the
// scripted input, each reaching every live ad of its kind. Main thread.

#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/ScriptedInputFile.h"

// Serves one line (README.md): load, fail, action, action-done and, for
// interstitials, unload. An ad that was destroyed by an earlier one's
// delegate is skipped.
void ServeAdLine(const ScriptedAdLine& line);
ScriptedAdSink SimulatedAdSink();
