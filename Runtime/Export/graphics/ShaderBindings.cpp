// Bindings of OrrexEngine.Shader that do more than forward: the global
// texture and the settings of its texture environment.
#include "Runtime/Export/graphics/ScriptPropertyNames.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Shaders/TexEnv.h"

// The texture is required.
void OrrexEngine_Shader_SetGlobalTexture(MonoString* propertyName, MonoObject* tex)
{
    Texture& texture = ResolveInstance<Texture>(tex);
    if (ShaderLang::PropertySheet* global = GlobalShaderProperties())
        global->SetTexture(ScriptPropertyName(propertyName), &texture);
}

namespace
{
// Only a name the global sheet holds a texture for has an environment: the
// two setters below touch nothing for any other.
ShaderLang::TexEnv* GlobalTexEnv(MonoString* propertyName)
{
    ShaderLang::PropertySheet* global = GlobalShaderProperties();
    return global != nullptr ? global->GetTexEnv(ScriptPropertyName(propertyName)) : nullptr;
}
} // namespace

void OrrexEngine_Shader_SetGlobalTexGenMode(MonoString* propertyName, int mode)
{
    if (ShaderLang::TexEnv* environment = GlobalTexEnv(propertyName))
        environment->SetTexGen(mode);
}

void OrrexEngine_Shader_SetGlobalTextureMatrixName(MonoString* propertyName, MonoString* matrixName)
{
    if (ShaderLang::TexEnv* environment = GlobalTexEnv(propertyName))
        environment->SetMatrixProperty(ScriptPropertyName(matrixName));
}
