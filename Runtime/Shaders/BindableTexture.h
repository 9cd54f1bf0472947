#pragma once
// What a texture environment reads of the texture it is given. The shader
// state sits below the textures, so it sees a texture only through this
// interface, which Texture implements.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Core/Utilities/LinkedList.h"

namespace ShaderLang
{
class TexEnv;

// A texture's values at the time it is assigned.
struct TextureBinding
{
    TextureID id;
    int dimension;
    float uvScale[2];
    float mipBias;
    // Texel width, texel height, device width, device height.
    Vector4f texelSize;
    // The environments showing the texture, which it tells of later changes
    // to its UV scale and mip bias.
    List<TexEnv>* users;
};

class BindableTexture
{
public:
    virtual void GetTextureBinding(TextureBinding& out) = 0;

protected:
    ~BindableTexture() {}
};
} // namespace ShaderLang
