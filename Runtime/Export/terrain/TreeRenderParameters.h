#pragma once
// The native mirror of the managed TreeRenderParameters: the record
// TreeRenderer.Render builds for its internal call. 40 bytes on 64 bits, the
// two references 8 bytes each.

#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct TreeRenderParameters
{
    MonoObject* camera;
    MonoArray* lights;
    float meshDistance;
    float maxDistance;
    float crossFadeLength;
    int32_t maxMeshCount;
    int32_t layer;
};
