// The two halves of static batching that StaticBatchingUtility's combiner
// calls: a new mesh of the batch's vertices, then its submeshes. Every
// reference in the records is resolved on its own, without raising; a
// record whose mesh is gone is left out by the combiner.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/graphics/MeshScriptingRecords.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>

namespace
{
template<class T>
const T* Records(MonoArray* array)
{
    return static_cast<const T*>(GetMonoArrayElements(array, sizeof(T)));
}

// A registered mesh after its reset and its awake step with mode 0.
Mesh& NewCombinedMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->PostLoad(0);
    return *mesh;
}
} // namespace

MonoObject* OrrexEngine_StaticBatchingUtility_InternalCombineVertices(MonoArray* meshes, MonoString* meshName)
{
    const size_t count = GetMonoArrayLengthSafe(meshes);
    const ScriptingMeshInstance* records = Records<ScriptingMeshInstance>(meshes);
    dynamic_array<StaticBatchMeshInstance> instances(count, kMemGeometryTemp);
    for (size_t i = 0; i < count; ++i)
    {
        instances[i].mesh = ConvertWrapper<Mesh>(records[i].mesh);
        instances[i].renderer = ConvertWrapper<Renderer>(records[i].renderer);
        instances[i].transform = records[i].transform;
        instances[i].lightmapTilingOffset = records[i].lightmapTilingOffset;
    }
    std::string name;
    ManagedStringToStdString(meshName, name);
    Mesh& combined = NewCombinedMesh();
    CombineMeshVertices(instances, name, combined);
    return ManagedWrapperOf(&combined);
}

// A combined mesh that is gone gets nothing.
void OrrexEngine_StaticBatchingUtility_InternalCombineIndices(MonoArray* submeshes, MonoBoolean generateStrips,
                                                              MonoObject* combinedMesh)
{
    const size_t count = GetMonoArrayLengthSafe(submeshes);
    const ScriptingSubMeshInstance* records = Records<ScriptingSubMeshInstance>(submeshes);
    dynamic_array<StaticBatchSubMeshInstance> instances(count, kMemGeometryTemp);
    for (size_t i = 0; i < count; ++i)
    {
        const Orrex::GameObject* gameObject = ConvertWrapper<Orrex::GameObject>(records[i].gameObject);
        instances[i].mesh = ConvertWrapper<Mesh>(records[i].mesh);
        instances[i].vertexOffset = records[i].vertexOffset;
        instances[i].transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
        instances[i].subMeshIndex = records[i].subMeshIndex;
        instances[i].invertWinding = records[i].mirrored != 0;
    }
    Mesh* combined = ConvertWrapper<Mesh>(combinedMesh);
    if (combined == nullptr)
        return;
    CombineMeshIndices(instances, generateStrips != 0, *combined);
}
