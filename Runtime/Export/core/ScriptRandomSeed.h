#pragma once
// The scripts' random generator (OrrexEngine.Random) seeded by the host
// before the first script runs, so that a run repeats exactly; unseeded, it
// starts from the clock. Main thread only.

#include <cstdint>

void SeedScriptRandom(uint32_t seed);
