#pragma once
// The records Mesh.CombineMeshes and static batching pass in arrays, as they
// lie in managed memory on a 64-bit host: each reference is the managed
// object's 8-byte address, so the layouts are wider than the 32-bit ones
// (CombineInstance 80 bytes, MeshInstance 96, SubMeshInstance 32). Bindings
// only read them and resolve each reference on its own.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct ScriptingCombineInstance
{
    MonoObject* mesh;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};

struct ScriptingMeshInstance
{
    MonoObject* mesh;
    MonoObject* renderer;
    Matrix4x4f transform;
    Vector4f lightmapTilingOffset;
};

struct ScriptingSubMeshInstance
{
    MonoObject* mesh;
    int32_t vertexOffset;
    MonoObject* gameObject;
    int32_t subMeshIndex;
    uint8_t mirrored;
};
