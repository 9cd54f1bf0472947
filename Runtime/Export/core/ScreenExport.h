// Screen helpers the generated Screen bindings call. Before a screen manager
// exists reads give false and writes are dropped.
#pragma once

#include "Runtime/Settings/ScreenManager.h"

#include <cstdint>

// Whether the orientation bit (kAutorotateTo…) is among those the screen may
// turn to.
bool IsAutorotationAllowed(uint32_t bit);
void SetAutorotationAllowed(uint32_t bit, bool allowed);
