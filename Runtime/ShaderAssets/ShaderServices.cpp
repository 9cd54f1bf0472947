/*
 * Puts two plain functions into the engine's service table, one to make the default shader and one
 * to empty the material sheets, then installs the shader runtime's links.
 */
#include "Runtime/ShaderAssets/ShaderServices.h"

#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

namespace
{
void CreateDefaultShader()
{
    Shader::GetDefault();
}

void ClearMaterialPropertySheets()
{
    // The list is complete before the first sheet is dropped.
    vector_labeled<Object*> materials;
    Object::FindAllDerivedObjectPointers(ClassID::Material, &materials, false);
    for (Object* object : materials)
        static_cast<Orrex::Material*>(object)->DropProperties();
}

} // namespace

void InstallShaderServices()
{
    EngineServices& services = GetEngineServices();
    services.createDefaultShader = &CreateDefaultShader;
    services.clearMaterialPropertySheets = &ClearMaterialPropertySheets;
    InstallShaderRuntimeLinks();
}
