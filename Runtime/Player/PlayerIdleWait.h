#pragma once
// The player's short wait while it has nothing to do but watch another
// thread, such as the preload manager running its queue to completion: the
// longest it waits before looking again when nothing wakes it.

// 0.02 s, the 32-bit float's value (0.019999999552965164).
double PlayerIdleSeconds();
