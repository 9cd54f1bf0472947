#pragma once
// A kit system stepped by MixBlocks, for the fuzz targets that decode and mix.

#include "Platform/soundkit/SoundKit.h"

inline SoundKit::System* StartSteppedKit()
{
    SoundKit::System* system = nullptr;
    SoundKit::CreateSystem(&system);
    system->SetSteppedClock(true);
    system->Init(8, 0, nullptr);
    return system;
}
