/*
 * Keeps one signed count of nested culls and renders, so each enter needs its matching leave.
 */
#include "Runtime/Camera/CullingDepth.h"

namespace
{
int g_CullingAndRenderingDepth = 0;
}

void SetCullingAndRenderingDepth(bool enter)
{
    g_CullingAndRenderingDepth += enter ? 1 : -1;
}

int GetCullingAndRenderingDepth()
{
    return g_CullingAndRenderingDepth;
}
