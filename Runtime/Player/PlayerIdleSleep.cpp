/*
 * Blocks the calling thread for one fixed, short idle interval.
 */
#include "Runtime/Player/PlayerIdleSleep.h"

#include "Runtime/Threads/Thread.h"

void PlayerIdleSleep()
{
    const float kIdleSeconds = 0.02f;
    Thread::Sleep(double(kIdleSeconds));
}
