/*
 * A plain bool behind a getter and setter, read afresh by each ReadPixels call.
 */
#include "Runtime/Export/graphics/ScreenReadPermission.h"

namespace
{
bool g_ScreenReadAllowed = true;
}

bool IsScreenReadAllowed()
{
    return g_ScreenReadAllowed;
}

void SetScreenReadAllowed(bool allowed)
{
    g_ScreenReadAllowed = allowed;
}
