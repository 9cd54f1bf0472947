#pragma once
// What texture environments and property sheets read of a texture they are
// given: its device ID and dimension, UV scale, mip bias, texel size and
// device size. Texture classes implement it. The environments showing a
// texture are linked into its user list, so that the texture can tell them
// when its UV scale or mip bias changes; the list unlinks them when the
// texture goes.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

namespace ShaderLang
{
class TexEnv;
}

class TexturePropertySource
{
public:
    virtual TextureID GetTextureID() const = 0;
    virtual TextureDimension GetDimension() const = 0;
    virtual float GetUVScaleX() const = 0;
    virtual float GetUVScaleY() const = 0;
    virtual float GetMipBias() const = 0;
    virtual float GetTexelSizeX() const = 0;
    virtual float GetTexelSizeY() const = 0;
    // Size of the uploaded image. [Units: pixels]
    virtual int GetDeviceWidth() const = 0;
    virtual int GetDeviceHeight() const = 0;

    List<ShaderLang::TexEnv>& GetTexEnvUsers() { return m_TexEnvUsers; }

protected:
    TexturePropertySource() {}
    virtual ~TexturePropertySource() {}

private:
    List<ShaderLang::TexEnv> m_TexEnvUsers;
};
