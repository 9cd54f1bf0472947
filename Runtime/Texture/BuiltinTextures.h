#pragma once
// The textures the engine makes itself at graphics start-up: white, black,
// red, grey, the flat normal map, the grey ramps, the radial and light
// falloff lookups, a random-rotation texture, the dither volume and one
// default texture per dimension. Each named one is the texture of the
// device's built-in texture environment of its name (and of its aliases),
// whose "<name>_TexelSize" built-in vector holds its texel size. They live
// for the whole run. Main thread, with the graphics device installed.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;
class Texture2D;

// Makes them once; later calls do nothing. Volumes exist only on devices
// with 3D textures, the default cube map only with cube textures.
void BuildBuiltinTextures();

// Null (or no texture ID) before BuildBuiltinTextures.
Texture2D* GetWhiteTexture();
TextureID GetBlackTextureId();
// 64 x 64 Alpha8: 255 at the centre falling quadratically to 0 at the
// inscribed circle.
Texture2D* GetRadialFalloffTexture();
// 1024 x 1: LightAttenuationCurve over [0, 1), Alpha16 where the device takes
// it, else Alpha8.
Texture2D* GetLightFalloffTexture();
// Mid grey of dimension 2, 3 or 4; 5 ("any") is the 2D one. Null for other
// dimensions and for kinds the device does not support.
Texture* GetDefaultTextureForDimension(int dimension);
