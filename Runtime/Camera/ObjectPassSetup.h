#pragma once
// What the render loops set per object and pass before drawing: the
// object's lightmaps, whether a pass's option requirements are met, the
// world matrix with its transform type; and the shader warm-up.
// Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

namespace Orrex
{
class Material;
}

// Switches the lightmap keywords and binds the entry's textures and the
// tiling/offset (and the fixed-function lightmap matrix when setMatrix);
// false, with "LIGHTMAP_OFF" and "DIRLIGHTMAP_OFF", when the index has no
// lightmap.
bool SetupObjectLightmaps(int lightmapIndex, const Vector4f& tilingOffset, bool setMatrix);
// The pass options that are on: bit 0 soft vegetation.
uint8_t GetQualityPassOptions();
// The requirement mask of pass index of the material's first subshader is
// a subset of GetQualityPassOptions.
bool PassRequirementsMet(int passIndex, const Orrex::Material& material);
// A requirement mask is met when it has no bit outside the options.
inline bool PassRequirementsMet(uint32_t requirementMask, uint8_t options)
{
    return (options & requirementMask) == requirementMask;
}
void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
// Applies every normal pass of every loaded shader once so the device
// builds its programs now; prints "Shader warmup: ..." to the console.
void WarmupAllShaders();
