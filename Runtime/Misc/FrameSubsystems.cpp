/*
 * Holds the single shared table of frame steps, zeroed at first use.
 */
#include "Runtime/Misc/FrameSubsystems.h"

FrameSubsystems& GetFrameSubsystems()
{
    static FrameSubsystems subsystems = {};
    return subsystems;
}
