// Bindings of OrrexEngine.Mesh that do more than forward: creation from
// script, the vertex limit checked before the mesh is looked at, the channel
// arrays in and out, triangle lists and strips, and combining. Arrays from
// scripts are read in place within their length; arrays to scripts are new
// and never null.
#include "Runtime/Export/graphics/MeshScriptingRecords.h"
#include "Runtime/Export/graphics/ScriptObjectCreation.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

namespace
{
const CommonScriptingClasses& Common()
{
    return GetMonoManager().GetCommonClasses();
}

template<class T>
const T* Elements(MonoArray* array)
{
    return static_cast<const T*>(GetMonoArrayElements(array, sizeof(T)));
}

uint32_t Count(MonoArray* array)
{
    return uint32_t(GetMonoArrayLengthSafe(array));
}

// A new array of the channel's vertex-count elements, copied by the
// channel's offset and stride; empty when the mesh lacks the channel.
template<class T>
MonoArray* ChannelArray(const Mesh& mesh, ShaderChannel channel, MonoClass* elementClass)
{
    const StrideIterator<T> values = mesh.GetVertexData().MakeStrideIterator<T>(channel);
    const uint32_t count = values.IsNull() ? 0 : mesh.GetVertexCount();
    MonoArray* array = NewValueArray(elementClass, nullptr, count, sizeof(T));
    if (array == nullptr || count == 0)
        return array;
    T* out = static_cast<T*>(GetMonoArrayElements(array, sizeof(T)));
    if (values.GetStride() == int(sizeof(T)))
        std::memcpy(out, values.GetPointer(), size_t(count) * sizeof(T));
    else
        for (uint32_t v = 0; v < count; ++v)
            out[v] = values[v];
    return array;
}

// A null or empty array removes the channel; the engine's setter then runs
// with nothing, so the change is reported as the engine reports it. Any
// other array goes to the engine's setter, which refuses a wrong length.
template<class T, class Setter>
void SetChannel(MonoObject* self, ShaderChannel channel, MonoArray* values, Setter set)
{
    Mesh& mesh = ResolveInstance<Mesh>(self);
    const uint32_t count = Count(values);
    if (count == 0)
    {
        const uint32_t channels = mesh.GetAvailableChannels();
        if (channels & (1u << channel))
            mesh.ResizeVertices(mesh.GetVertexCount(), channels & ~(1u << channel));
        set(mesh, nullptr, 0);
        return;
    }
    set(mesh, Elements<T>(values), count);
}

MonoArray* IndexArray(const dynamic_array<uint32_t>& indices)
{
    return NewValueArray(Common().int32, indices.data(), indices.size(), sizeof(uint32_t));
}

// Indices from scripts are 32-bit; negative ones count as too large.
void ReplaceIndices(MonoObject* self, MonoArray* triangles, int submesh, int flags)
{
    ResolveInstance<Mesh>(self).ReplaceSubMeshIndices(Elements<int32_t>(triangles), Count(triangles), submesh, flags);
}
} // namespace

void OrrexEngine_Mesh_Internal_Create(MonoObject* mono)
{
    CreateObjectForScript<Mesh>(mono, [](Mesh&) { return true; });
}

// The engine checks the same limit; checked here first, a destroyed mesh
// gets the message too. The limit is 65536 positions although the message
// names 65000.
void OrrexEngine_Mesh_set_vertices(MonoObject* self, MonoArray* value)
{
    const uint32_t count = Count(value);
    if (count > Mesh::kMaxVertexCount)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    ResolveInstance<Mesh>(self).SetVertices(Elements<Vector3f>(value), count);
}

MonoArray* OrrexEngine_Mesh_get_vertices(MonoObject* self)
{
    return ChannelArray<Vector3f>(ResolveInstance<Mesh>(self), kShaderChannelVertex, Common().vector3);
}

MonoArray* OrrexEngine_Mesh_get_normals(MonoObject* self)
{
    return ChannelArray<Vector3f>(ResolveInstance<Mesh>(self), kShaderChannelNormal, Common().vector3);
}

void OrrexEngine_Mesh_set_normals(MonoObject* self, MonoArray* value)
{
    SetChannel<Vector3f>(self, kShaderChannelNormal, value,
                         [](Mesh& mesh, const Vector3f* normals, uint32_t count) { mesh.SetNormals(normals, count); });
}

MonoArray* OrrexEngine_Mesh_get_tangents(MonoObject* self)
{
    return ChannelArray<Vector4f>(ResolveInstance<Mesh>(self), kShaderChannelTangent, Common().vector4);
}

void OrrexEngine_Mesh_set_tangents(MonoObject* self, MonoArray* value)
{
    SetChannel<Vector4f>(self, kShaderChannelTangent, value,
                         [](Mesh& mesh, const Vector4f* tangents, uint32_t count) { mesh.SetTangents(tangents, count); });
}

MonoArray* OrrexEngine_Mesh_get_uv(MonoObject* self)
{
    return ChannelArray<Vector2f>(ResolveInstance<Mesh>(self), kShaderChannelTexCoord0, Common().vector2);
}

MonoArray* OrrexEngine_Mesh_get_uv2(MonoObject* self)
{
    return ChannelArray<Vector2f>(ResolveInstance<Mesh>(self), kShaderChannelTexCoord1, Common().vector2);
}

void OrrexEngine_Mesh_set_uv(MonoObject* self, MonoArray* value)
{
    SetChannel<Vector2f>(self, kShaderChannelTexCoord0, value,
                         [](Mesh& mesh, const Vector2f* uvs, uint32_t count) { mesh.SetUV(0, uvs, count); });
}

void OrrexEngine_Mesh_set_uv2(MonoObject* self, MonoArray* value)
{
    SetChannel<Vector2f>(self, kShaderChannelTexCoord1, value,
                         [](Mesh& mesh, const Vector2f* uvs, uint32_t count) { mesh.SetUV(1, uvs, count); });
}

MonoArray* OrrexEngine_Mesh_get_colors(MonoObject* self)
{
    const Mesh& mesh = ResolveInstance<Mesh>(self);
    const bool present = mesh.GetVertexData().HasChannel(kShaderChannelColor);
    MonoArray* colors = NewValueArray(Common().color, nullptr, present ? mesh.GetVertexCount() : 0, sizeof(ColorRGBAf));
    if (colors != nullptr && present)
        mesh.GetColors(static_cast<ColorRGBAf*>(GetMonoArrayElements(colors, sizeof(ColorRGBAf))));
    return colors;
}

void OrrexEngine_Mesh_set_colors(MonoObject* self, MonoArray* value)
{
    SetChannel<ColorRGBAf>(self, kShaderChannelColor, value,
                           [](Mesh& mesh, const ColorRGBAf* colors, uint32_t count) { mesh.SetColorsFloat(colors, count); });
}

MonoArray* OrrexEngine_Mesh_get_colors32(MonoObject* self)
{
    const Mesh& mesh = ResolveInstance<Mesh>(self);
    const bool present = mesh.GetVertexData().HasChannel(kShaderChannelColor);
    MonoArray* colors = NewValueArray(Common().color32, nullptr, present ? mesh.GetVertexCount() : 0, sizeof(ColorRGBA32));
    if (colors != nullptr && present)
        mesh.GetColors32(static_cast<ColorRGBA32*>(GetMonoArrayElements(colors, sizeof(ColorRGBA32))));
    return colors;
}

void OrrexEngine_Mesh_set_colors32(MonoObject* self, MonoArray* value)
{
    SetChannel<ColorRGBA32>(self, kShaderChannelColor, value,
                            [](Mesh& mesh, const ColorRGBA32* colors, uint32_t count) { mesh.SetColors(colors, count); });
}

MonoArray* OrrexEngine_Mesh_get_boneWeights(MonoObject* self)
{
    const dynamic_array<BoneInfluence>& skin = ResolveInstance<Mesh>(self).GetSkin();
    return NewValueArray(Common().boneWeight, skin.data(), skin.size(), sizeof(BoneInfluence));
}

MonoArray* OrrexEngine_Mesh_get_bindposes(MonoObject* self)
{
    const dynamic_array<Matrix4x4f>& poses = ResolveInstance<Mesh>(self).GetBindposes();
    return NewValueArray(Common().matrix4x4, poses.data(), poses.size(), sizeof(Matrix4x4f));
}

MonoArray* OrrexEngine_Mesh_get_triangles(MonoObject* self)
{
    dynamic_array<uint32_t> triangles(kMemGeometryTemp);
    ResolveInstance<Mesh>(self).GetTriangles(triangles);
    return IndexArray(triangles);
}

// The list replaces submesh 0 and the others go only once the engine took
// it: a refused list leaves the submeshes as they were (a mesh without any
// keeps the empty first one it needed).
void OrrexEngine_Mesh_set_triangles(MonoObject* self, MonoArray* value)
{
    Mesh& mesh = ResolveInstance<Mesh>(self);
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1);
    if (mesh.ReplaceSubMeshIndices(Elements<int32_t>(value), Count(value), 0, kIndicesRebuildCollision))
        mesh.SetSubMeshCount(1);
}

MonoArray* OrrexEngine_Mesh_GetTriangles(MonoObject* self, int submesh)
{
    dynamic_array<uint32_t> triangles(kMemGeometryTemp);
    ResolveInstance<Mesh>(self).GetSubMeshTriangles(triangles, submesh);
    return IndexArray(triangles);
}

void OrrexEngine_Mesh_SetTriangles(MonoObject* self, MonoArray* triangles, int submesh)
{
    ReplaceIndices(self, triangles, submesh, kIndicesRebuildCollision);
}

MonoArray* OrrexEngine_Mesh_GetTriangleStrip(MonoObject* self, int submesh)
{
    dynamic_array<uint32_t> strip(kMemGeometryTemp);
    ResolveInstance<Mesh>(self).GetSubMeshStripIndices(strip, submesh);
    return IndexArray(strip);
}

void OrrexEngine_Mesh_SetTriangleStrip(MonoObject* self, MonoArray* triangles, int submesh)
{
    ReplaceIndices(self, triangles, submesh, kIndicesAreStrip | kIndicesRebuildCollision);
}

void OrrexEngine_Mesh_SetTrianglesDontRebuildCollisionTriangles(MonoObject* self, MonoArray* triangles,
                                                                MonoBoolean strip, int submesh)
{
    ReplaceIndices(self, triangles, submesh, strip ? kIndicesAreStrip : 0);
}

// Each record's mesh is resolved on its own: a null or destroyed one is a
// record without a mesh, which the combiner leaves out.
void OrrexEngine_Mesh_CombineMeshes(MonoObject* self, MonoArray* combine, MonoBoolean mergeSubMeshes,
                                    MonoBoolean useMatrices)
{
    Mesh& target = ResolveInstance<Mesh>(self);
    const uint32_t count = Count(combine);
    const ScriptingCombineInstance* records = Elements<ScriptingCombineInstance>(combine);
    dynamic_array<CombineInstance> instances(count, kMemGeometryTemp);
    for (uint32_t i = 0; i < count; ++i)
    {
        instances[i].mesh = ConvertWrapper<Mesh>(records[i].mesh);
        instances[i].subMeshIndex = records[i].subMeshIndex;
        instances[i].transform = records[i].transform;
    }
    CombineMeshes(instances, target, mergeSubMeshes != 0, useMatrices != 0);
}
