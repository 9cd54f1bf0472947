#pragma once
// The scripted input's position fixes, headings and failures handed to the
// simulated location hardware.

#include "Platform/uikit/ScriptedInput.h"

ScriptedLocationSink SimulatedLocationSink();
