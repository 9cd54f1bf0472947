#pragma once
// Turns one object's light selection into device state just before a pass
// draws: SH vectors, the four vertex lights as shader vectors, the main
// light of the base pass, one additive light, and fixed-function lights.
// Main thread only.

class Light;
struct BuiltinShaderParamValues;
struct ForwardLightsBlock;

// The seven SH vectors from 27 coefficients (3k + channel).
void SetSHShaderConstants(const float sh[27], BuiltinShaderParamValues& params);
void SetupForwardBaseLights(const ForwardLightsBlock& block);
// fade scales the light's colour (the block's last per-pixel fade).
void SetupForwardAddLight(const Light& light, float fade);
// min(count, the device's light count) fixed-function lights; the rest off.
void SetupDeviceVertexLights(int count, Light* const* lights);
