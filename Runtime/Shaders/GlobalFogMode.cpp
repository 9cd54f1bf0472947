/*
 * Keeps one process-wide fog mode, stored and returned unchecked.
 */
#include "Runtime/Shaders/GlobalFogMode.h"

namespace
{
int g_GlobalFogMode = 0;
}

int GetGlobalFogMode()
{
    return g_GlobalFogMode;
}

void SetGlobalFogMode(int mode)
{
    g_GlobalFogMode = mode;
}
