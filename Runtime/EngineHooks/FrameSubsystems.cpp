/*
 * Owns the single frame table, zeroed on its first use.
 */
#include "Runtime/EngineHooks/FrameSubsystems.h"

FrameSubsystems& GetFrameSubsystems()
{
    static FrameSubsystems subsystems = {};
    return subsystems;
}
