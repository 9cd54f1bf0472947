#pragma once
// The player's short wait while it has nothing to do but poll, such as the
// preload manager running its queue to completion. Any thread.

// Sleeps 0.02 s, the 32-bit float's value (0.019999999552965164).
void PlayerIdleSleep();
