#pragma once
// The 17 axes a project starts with: keyboard and mouse-button axes, the
// mouse and window-shake axes, then the joystick axes under the same names.

#include "Runtime/Input/InputManager.h"

// Replaces axes with the defaults, in their fixed order.
void MakeDefaultInputAxes(InputManager::Axes& axes);
