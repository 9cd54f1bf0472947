#pragma once
// The texture a built-in texture environment of the device shows, found by
// its device texture ID among the live textures; null when there is none.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/TexEnv.h"

inline Texture* BuiltinTexture(const char* name)
{
    const int index = FindBuiltinTexEnvParam(name);
    if (index < 0)
        return nullptr;
    const TextureID id = ShaderLang::GetBuiltinTexEnv(index).GetTextureToBind();
    vector_labeled<Object*> textures;
    Object::FindAllDerivedObjectPointers(ClassID::Texture, &textures, false);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (id != ShaderLang::TexEnv::kNoTexture && texture->GetTextureID() == id)
            return texture;
    }
    return nullptr;
}

inline Texture2D* BuiltinTexture2D(const char* name)
{
    return dynamic_cast<Texture2D*>(BuiltinTexture(name));
}
