/*
 * Connects the engine services and the shader language library to shader and material code through
 * function pointers. InstallShaderServices only stores the pointers; the functions run when their
 * callers use them.
 */
#include "Runtime/Shaders/ShaderServices.h"

#include "External/shaderlang/ShaderLookup.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
void CreateDefaultShader()
{
    // Called for its side effect; the returned shader is not needed here.
    Shader::GetDefault();
}

void ClearMaterialPropertySheets()
{
    vector_labeled<Object*> materials;
    Object::FindAllDerivedObjectPointers(ClassID::Material, &materials, false);
    // The cast relies on the search by ClassID::Material having returned materials only.
    for (Object* object : materials)
        static_cast<Orrex::Material*>(object)->DropProperties();
}

void MarkMaterialChanged(Orrex::Material& material)
{
    material.SetChanged();
}
} // namespace

void InstallShaderServices()
{
    EngineServices& services = GetEngineServices();
    services.createDefaultShader = &CreateDefaultShader;
    services.clearMaterialPropertySheets = &ClearMaterialPropertySheets;
    ShaderLang::SetShaderByNameLookup(&FindShaderForParser);
    ShaderLang::PropertySheet::SetOwnerChangedNotice(&MarkMaterialChanged);
}
