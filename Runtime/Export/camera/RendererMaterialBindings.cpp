// The members of OrrexEngine.Renderer that take materials, property blocks
// or a pass made current by Material.SetPass. Material slots from script
// store the instance ID the wrapper carries (0 for null or a destroyed
// material); only the non-shared getters make per-renderer instances.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/ObjectPassSetup.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/graphics/ScriptPropertyBlock.h"
#include "Runtime/Export/graphics/ScriptSetPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

namespace
{
// Takes only the ID from the wrapper and does not look the material up here. SetMaterials goes the
// other way, converting each element to a material first and then asking it for its ID.
PPtr<Material> StoredMaterial(MonoObject* wrapper)
{
    return PPtr<Material>(wrapper != nullptr ? GetInstanceIDOfWrapper(wrapper) : 0);
}

void SetFirstMaterial(MonoObject* self, MonoObject* material)
{
    Renderer& renderer = ResolveInstance<Renderer>(self);
    // Makes sure slot 0 exists before it is written, without dropping others: a renderer with 0
    // slots grows to 1, one with 3 keeps its 3.
    renderer.SetMaterialCount(std::max(1, renderer.GetMaterialCount()));
    renderer.SetMaterial(0, StoredMaterial(material));
}

// The slot count becomes exactly the array's length, so this can shrink the list as well as grow
// it, and an empty array leaves no slots. A null array raises before the renderer is resolved or
// changed.
void SetMaterials(MonoObject* self, MonoArray* materials)
{
    if (materials == nullptr)
        RaiseNullException("material array is null");
    Renderer& renderer = ResolveInstance<Renderer>(self);
    const int count = int(GetMonoArrayLength(materials));
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        // An element without a material stores ID 0 instead of being skipped, so slot i always
        // matches element i of the script's array.
        const Material* material = ConvertWrapper<Material>(mono_array_get(materials, MonoObject*, i));
        renderer.SetMaterial(i, PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0));
    }
}
} // namespace

MonoObject* OrrexEngine_Renderer_get_sharedMaterial(MonoObject* self)
{
    const Renderer& renderer = ResolveInstance<Renderer>(self);
    // A renderer may have no slots, in which case there is no slot 0 to read and the result is
    // null.
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return ManagedWrapperOf(static_cast<Material*>(renderer.GetMaterial(0)));
}

void OrrexEngine_Renderer_set_sharedMaterial(MonoObject* self, MonoObject* value)
{
    SetFirstMaterial(self, value);
}

// Assigning takes the same path as sharedMaterial and makes no instance.
void OrrexEngine_Renderer_set_material(MonoObject* self, MonoObject* value)
{
    SetFirstMaterial(self, value);
}

MonoArray* OrrexEngine_Renderer_get_sharedMaterials(MonoObject* self)
{
    const Renderer& renderer = ResolveInstance<Renderer>(self);
    // Sized up front so that slots and elements line up. A slot that resolves to no material stays
    // in place as null, and the array is as long as the slot count.
    std::vector<Object*> materials(size_t(renderer.GetMaterialCount()));
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i] = static_cast<Material*>(renderer.GetMaterial(int(i)));
    return NewWrapperArray(ClassID::Material, materials.data(), materials.size());
}

MonoArray* OrrexEngine_Renderer_get_materials(MonoObject* self)
{
    Renderer& renderer = ResolveInstance<Renderer>(self);
    std::vector<Object*> materials(size_t(renderer.GetMaterialCount()));
    // Reading the property is what asks for the instances, one call for each slot, which is why
    // the renderer is not const here as it is in the shared getter.
    for (size_t i = 0; i < materials.size(); ++i)
        materials[i] = renderer.InstantiateMaterialAt(int(i), false);
    return NewWrapperArray(ClassID::Material, materials.data(), materials.size());
}

void OrrexEngine_Renderer_set_sharedMaterials(MonoObject* self, MonoArray* value)
{
    SetMaterials(self, value);
}

void OrrexEngine_Renderer_set_materials(MonoObject* self, MonoArray* value)
{
    SetMaterials(self, value);
}

void OrrexEngine_Renderer_SetPropertyBlock(MonoObject* self, MonoObject* properties)
{
    Renderer& renderer = ResolveInstance<Renderer>(self);
    // Null is a valid argument that removes the block. A wrapper that has lost its native block is
    // a different case and goes to ResolveRecord with the message to raise.
    if (properties == nullptr)
    {
        renderer.ClearPropertyBlock();
        return;
    }
    renderer.SetPropertyBlock(ResolveRecord<ScriptPropertyBlock>(properties, "The MaterialPropertyBlock has been released.").block);
}

// The device's view and world matrices are put back afterwards, so a draw by
// hand leaves the frame's state as it found it.
void OrrexEngine_Renderer_Render(MonoObject* self, int materialIndex)
{
    // The pass state is checked before self is resolved, so a missing SetPass is logged even for a
    // destroyed renderer. Both parts are required, and the channels are dereferenced in the draw
    // below.
    const ChannelAssigns* channels = GetScriptSetPassChannels();
    if (GetScriptSetPassShader() == nullptr || channels == nullptr)
    {
        ErrorString("Render requires material.SetPass before!");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Both matrices are copied by value before anything is set, so the changes below cannot reach
    // the saved ones. Any new early return after this point must still leave the device as it was.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    Renderer& renderer = ResolveInstance<Renderer>(self);
    // Without a rendering transform the world matrix already on the device stays in force for the
    // draw.
    if (const Transform* transform = renderer.GetRenderingTransform())
    {
        int transformType = 0;
        const Matrix4x4f matrix = transform->GetLocalToWorldMatrixAndType(transformType);
        SetWorldMatrixAndType(matrix, transformType);
    }
    static_cast<BaseRenderer&>(renderer).Render(materialIndex, *channels);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
