#pragma once
// The argument records Graphics hands over by reference, as they lie in
// managed memory on a 64-bit host: each reference is the managed object's
// 8-byte address (DrawMeshPoseArguments 72 bytes, DrawMeshMatrixArguments
// 104, DrawTextureArguments 72). Bindings read them and resolve each
// reference on its own.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct ScriptingDrawMeshPose
{
    MonoObject* properties;
    MonoObject* material;
    MonoObject* mesh;
    MonoObject* camera;
    int32_t layer;
    int32_t submeshIndex;
    Quaternionf rotation;
    Vector3f position;
};

struct ScriptingDrawMeshMatrix
{
    MonoObject* properties;
    MonoObject* material;
    MonoObject* mesh;
    MonoObject* camera;
    int32_t layer;
    int32_t submeshIndex;
    Matrix4x4f matrix;
};

struct ScriptingDrawTexture
{
    Rectf screenRect;
    MonoObject* texture;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA32 color;
    MonoObject* mat;
};

static_assert(sizeof(void*) != 8 || sizeof(ScriptingDrawMeshPose) == 72, "the pose record's 64-bit layout");
static_assert(sizeof(void*) != 8 || sizeof(ScriptingDrawMeshMatrix) == 104, "the matrix record's 64-bit layout");
static_assert(sizeof(void*) != 8 || sizeof(ScriptingDrawTexture) == 72, "the texture record's 64-bit layout");
