// Bindings of OrrexEngine.Material that do more than forward: creation (a
// material from script is kept across level loads while the world plays),
// activating a pass for drawing by hand, interpolation and copying.
#include "Runtime/Camera/ObjectPassSetup.h"
#include "Runtime/Export/graphics/ScriptSetPass.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <string>

using Orrex::Material;

namespace
{
void BindNewMaterial(MonoObject* mono, Material* material)
{
    if (material == nullptr)
        return;
    KeepAcrossLevelLoadsWhilePlaying(material);
    AttachManagedWrapper(mono, material);
}
} // namespace

void OrrexEngine_Material_Internal_CreateWithShader(MonoObject* mono, MonoObject* shader)
{
    BindNewMaterial(mono, Material::CreateMaterial(ResolveInstance<Shader>(shader), 0));
}

void OrrexEngine_Material_Internal_CreateWithMaterial(MonoObject* mono, MonoObject* source)
{
    BindNewMaterial(mono, Material::CreateMaterialCopy(ResolveInstance<Material>(source), 0));
}

// Text that does not parse is logged by the parser; the material then draws
// with the error shader. The shader made for it is kept as well.
void OrrexEngine_Material_Internal_CreateWithString(MonoObject* mono, MonoString* contents)
{
    Material* material = Material::CreateFromShaderText(ManagedStringToUtf8(contents), 0);
    if (material != nullptr && material->HasShader())
        KeepAcrossLevelLoadsWhilePlaying(material->GetShader());
    BindNewMaterial(mono, material);
}

// A pass that cannot run records nothing; one that ran is what Renderer.Render
// and Graphics.DrawMeshNow draw with.
MonoBoolean OrrexEngine_Material_SetPass(MonoObject* self, int pass)
{
    Material& material = ResolveInstance<Material>(self);
    const int passCount = material.GetPassCount();
    if (pass < 0 || pass >= passCount)
    {
        ErrorStringWithInstanceID(FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d "
                                               "valid passes.",
                                               pass, material.GetName(), passCount),
                                  material.GetInstanceID());
        return false;
    }
    if (!PassRequirementsMet(pass, material))
        return false;
    const PPtr<Shader> shader(material.GetShader());
    const ChannelAssigns* channels = material.SetPass(pass);
    RecordScriptSetPass(shader, channels);
    return channels != nullptr;
}

void OrrexEngine_Material_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    Material& from = ResolveInstance<Material>(start);
    Material& to = ResolveInstance<Material>(end);
    ResolveInstance<Material>(self).Lerp(from, to, std::min(std::max(t, 0.0f), 1.0f));
}

void OrrexEngine_Material_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* mat)
{
    Material* source = ConvertWrapper<Material>(mat);
    if (source == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    ResolveInstance<Material>(self).CopyPropertiesFromMaterial(*source);
}
