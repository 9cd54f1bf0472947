// Bindings of the GUI elements that do more than forward: the material of a
// GUI text, which becomes the text's own instance on first read.
#include "Runtime/RenderLayers/GUIText.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/ShaderAssets/Material.h"

using Orrex::Material;

MonoObject* OrrexEngine_GUIText_get_material(MonoObject* self)
{
    GUIText& text = ResolveInstance<GUIText>(self);
    // The built-in table has no "Font.mat": the text draws with its font's
    // material, else the built-in font's, and that is what it gets a copy of.
    Material* material = text.GetMaterial().Dereference();
    if (material == nullptr)
        if (Font* font = text.GetFont())
            material = font->GetMaterial().Dereference();
    if (material == nullptr)
        if (Font* builtin = GetBuiltinDefaultFont())
            material = builtin->GetMaterial().Dereference();
    if (material == nullptr)
        return nullptr;
    Material* instance = Material::GetInstantiatedMaterial(material, text.GetInstanceID(), true);
    if (instance != material)
        text.SetMaterial(PPtr<Material>(instance->GetInstanceID()));
    return ObjectResult(instance);
}
