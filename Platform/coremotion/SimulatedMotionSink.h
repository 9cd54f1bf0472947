#pragma once
// The scripted input's motion samples handed to the simulated motion
// hardware: acceleration to the shared accelerometer and the motion
// managers, rotation to the gyroscopes, the rest to device motion.

#include "Platform/uikit/ScriptedInput.h"

ScriptedMotionSink SimulatedMotionSink();
