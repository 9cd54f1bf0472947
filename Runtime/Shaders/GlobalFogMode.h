#pragma once
// The fog mode of the scene's render settings, for passes that leave fog to
// the scene (fog mode -1): 0 when the scene has no fog, else 1 linear, 2
// exponential, 3 exponential squared. The render settings write it whenever
// they are applied; 0 until then. Main thread only.

int GetGlobalFogMode();
void SetGlobalFogMode(int mode);
