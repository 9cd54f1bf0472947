#pragma once
// Building one mesh out of several: CombineMeshes (Mesh.CombineMeshes) and
// the two halves of static batching, CombineMeshVertices and
// CombineMeshIndices. Instances without a mesh are skipped everywhere. The
// combined mesh's indices are 16-bit, so a combination of more vertices than
// they reach is refused with an error. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <string>

class Mesh;
class Renderer;
class Transform;

struct CombineInstance
{
    Mesh* mesh;
    int subMeshIndex;
    Matrix4x4f transform;
};

struct StaticBatchMeshInstance
{
    Mesh* mesh;
    Renderer* renderer; // not used by the combiner
    Matrix4x4f transform;
    Vector4f lightmapTilingOffset; // x, y scale; z, w offset
};

struct StaticBatchSubMeshInstance
{
    Mesh* mesh;
    int vertexOffset; // used as an unsigned 16-bit value
    Transform* transform; // not used by the combiner
    int subMeshIndex;
    bool invertWinding;
};

// dest becomes the instances' chosen submeshes joined: one submesh when
// merging (one strip when all are strips, else a list), else one per
// instance. With useMatrices, positions, normals and tangents are
// transformed. Refused before dest changes when dest is one of the inputs or
// a submesh index is out of range.
void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& dest, bool mergeSubMeshes, bool useMatrices);

// dest becomes the instances' vertices, transformed, with every channel any
// of them has (uv1 also for a lightmap tiling other than (1, 1, 0, 0)), named
// name, without submeshes.
void CombineMeshVertices(const dynamic_array<StaticBatchMeshInstance>& instances, const std::string& name, Mesh& dest);

// dest gets one submesh per instance: its chosen submesh's indices moved by
// the instance's vertex offset (strips when useStrips and every submesh is a
// strip, else lists), reversed with invertWinding.
void CombineMeshIndices(const dynamic_array<StaticBatchSubMeshInstance>& instances, bool useStrips, Mesh& dest);
