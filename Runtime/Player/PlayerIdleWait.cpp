/*
 * Supplies the idle wait's length; the waiting is the caller's.
 */
#include "Runtime/Player/PlayerIdleWait.h"

double PlayerIdleSeconds()
{
    const float kIdleSeconds = 0.02f;
    return double(kIdleSeconds);
}
