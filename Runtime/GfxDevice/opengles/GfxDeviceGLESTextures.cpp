// Texture units, texture stages as GL_COMBINE environments, and
// texture-coordinate generation through texture matrices on the OpenGL ES 1.1
// device.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Bit 7 of the function byte: interpolation with a third source.
const uint32_t kInterpolateBit = 0x8000u;
const int kFunctionDot3RGB = 6;
const int kFunctionDot3RGBA = 7;

const GLenum kCombineSources[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kCombineOperandsRGB[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA};
// Alpha combining reads only alpha: colour operands become their alpha forms.
const GLenum kCombineOperandsAlpha[4] = {GL_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kCombineFunctions[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                     GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

struct CombinerWord
{
    int sourceA, operandA, sourceB, operandB, sourceC, operandC;
    bool interpolate;
    int function;
    float scale;
};

// Bits 0-3 hold source and operand B, bits 16-19 those of A, and the top byte the scale. Bits 8-11
// are read two ways: as the function, or as source and operand C when the interpolate bit is set.
// For example, 0x01010100 is texture colour (A) modulated by the previous colour (B) at scale 1,
// while 0x01018600 interpolates between the same two by the alpha of the constant colour.
CombinerWord DecodeCombinerWord(uint32_t word)
{
    CombinerWord decoded;
    decoded.sourceB = int(word & 3);
    decoded.operandB = int((word >> 2) & 3);
    decoded.interpolate = (word & kInterpolateBit) != 0;
    decoded.function = int((word >> 8) & 7);
    decoded.sourceC = int((word >> 8) & 3);
    decoded.operandC = int((word >> 10) & 3);
    decoded.sourceA = int((word >> 16) & 3);
    decoded.operandA = int((word >> 18) & 3);
    decoded.scale = float((word >> 24) & 255);
    return decoded;
}

// The interpolate bit must be tested as well: in 0x01018600 the function bits read 6, the dot3
// value, but belong to the third source.
bool IsPlainDot3(uint32_t word)
{
    const int function = int((word >> 8) & 7);
    return (word & kInterpolateBit) == 0 && (function == kFunctionDot3RGB || function == kFunctionDot3RGBA);
}

// The GL names that differ between the colour and the alpha half of a stage, so that
// SendCombinerWord can serve both. The operand table is among them because alpha combining accepts
// only alpha operands.
struct CombineNames
{
    GLenum combine, source[3], operand[3], scale;
    const GLenum* operands;
};
const CombineNames kRGBNames = {GL_COMBINE_RGB,
                                {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                GL_RGB_SCALE,
                                kCombineOperandsRGB};
const CombineNames kAlphaNames = {GL_COMBINE_ALPHA,
                                  {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA},
                                  {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA},
                                  GL_ALPHA_SCALE,
                                  kCombineOperandsAlpha};

// Writes to whichever texture unit is active, so the caller has to activate the right one first,
// as ApplyCombinerWords does. GL accepts only 1, 2 and 4 as the scale.
void SendCombinerWord(const CombineNames& names, uint32_t word)
{
    const CombinerWord w = DecodeCombinerWord(word);
    glTexEnvi(GL_TEXTURE_ENV, names.combine, GLint(w.interpolate ? GL_INTERPOLATE : kCombineFunctions[w.function]));
    glTexEnvi(GL_TEXTURE_ENV, names.source[0], GLint(kCombineSources[w.sourceA]));
    glTexEnvi(GL_TEXTURE_ENV, names.operand[0], GLint(names.operands[w.operandA]));
    glTexEnvi(GL_TEXTURE_ENV, names.source[1], GLint(kCombineSources[w.sourceB]));
    glTexEnvi(GL_TEXTURE_ENV, names.operand[1], GLint(names.operands[w.operandB]));
    if (w.interpolate)
    {
        glTexEnvi(GL_TEXTURE_ENV, names.source[2], GLint(kCombineSources[w.sourceC]));
        // The third operand uses the alpha forms for colour words too, so the interpolation weight
        // is one alpha value: operand 0 gives GL_SRC_ALPHA, not GL_SRC_COLOR.
        glTexEnvi(GL_TEXTURE_ENV, names.operand[2], GLint(kCombineOperandsAlpha[w.operandC]));
    }
    glTexEnvf(GL_TEXTURE_ENV, names.scale, w.scale);
}

// Matrices and constant colours are compared as bytes. 0.0 and -0.0 therefore count as different,
// which costs only a repeated setup.
bool SameStageValues(const TextureStageValues* a, const TextureStageValues* b, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const TextureUnitSetup& x = a[i].unit;
        const TextureUnitSetup& y = b[i].unit;
        if (x.texture != y.texture || x.mipBias != y.mipBias || x.dimensionAndTexGen != y.dimensionAndTexGen ||
            x.flags != y.flags || std::memcmp(x.matrix.GetPtr(), y.matrix.GetPtr(), sizeof(float) * 16) != 0 ||
            std::memcmp(a[i].constantColor, b[i].constantColor, sizeof(a[i].constantColor)) != 0)
            return false;
    }
    return true;
}

Matrix4x4f Multiply(const Matrix4x4f& left, const Matrix4x4f& right)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(&left, &right, &result);
    return result;
}
} // namespace

// Has to run after each change to a unit's enabled flag or texgen mode. A disabled unit asks for
// neither positions nor normals, whatever its mode.
void GfxDeviceGLES::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES& state = m_State.textures[unit];
    SetTexGenMaskBits(unit, state.enabled && state.needsPosition, state.enabled && state.needsNormal);
}

// Checks every stage before anything is allocated and returns nullptr if the device cannot run the
// set. A count of 0 is accepted.
TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int count, const TextureCombinerStage* stages)
{
    if (count > gGraphicsCaps.maxTexImageUnits || count < 0)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Interpolation takes the function's place: no other function bits may be set.
        const uint32_t word = stages[i].colorCombiner;
        if ((word & kInterpolateBit) != 0 && (word & 0x6000u) != 0)
            return nullptr;
        if (!IsTextureDimensionSupported(stages[i].textureDimension))
            return nullptr;
    }
    return NewCombinerSet(count, stages);
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    // A set created later may get the same address; left in place, the old pointer could make
    // SetTextureCombiners take the new set for the current one and skip it.
    if (m_CurrCombiners == combiners)
        m_CurrCombiners = nullptr;
    DeleteCombinerSet(combiners);
}

// Sets up one texture unit per stage, then switches off the enabled units above them, so textures
// of an earlier, longer set do not show through. values must hold an entry for each stage used;
// stages beyond the available units are dropped. Null combiners leave everything as it was. Unit 0
// is active at the end, except after an early return.
void GfxDeviceGLES::SetTextureCombiners(TextureCombiners* combiners, const TextureStageValues* values)
{
    if (combiners == nullptr)
        return;
    const TextureCombinersGLES& stages = static_cast<const TextureCombinersGLES&>(*combiners);
    const int maxUnits = std::min(gGraphicsCaps.maxTexImageUnits, int(kMaxTextureUnitsGLES));
    const int count = std::min(stages.count, maxUnits);
    // Inside a render loop the same stages with the same values change nothing.
    if (IsInsideRenderLoop() && combiners == m_CurrCombiners && SameStageValues(values, m_CurrCombinerValues, count))
        return;
    m_CurrCombiners = combiners;
    std::copy(values, values + count, m_CurrCombinerValues);
    for (int i = 0; i < count; ++i)
    {
        const TextureCombinerStage& stage = stages.stages[i];
        ApplyTextureUnit(i, values[i].unit);
        // glTexEnv calls reach only the active unit, so it is chosen again here rather than
        // relying on what ApplyTextureUnit left active.
        ActivateTextureUnit(i);
        if (stage.hasConstantColor)
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, values[i].constantColor);
        ApplyCombinerWords(i, stage.colorCombiner, stage.alphaCombiner);
    }
    for (int i = count; i < maxUnits; ++i)
    {
        TextureUnitStateGLES& unit = m_State.textures[i];
        if (!unit.enabled)
            continue;
        ActivateTextureUnit(i);
        glDisable(GL_TEXTURE_2D);
        // The texture name stays in the cache; SetTexture also checks enabled, so asking for the
        // same texture later still turns the unit on again.
        unit.enabled = false;
        UpdateTexGenMasks(i);
    }
    ActivateTextureUnit(0);
}

// Each unit remembers its last colour and alpha word, and only a changed half is sent. Both halves
// select GL_COMBINE themselves, because either can be the only one sent.
void GfxDeviceGLES::ApplyCombinerWords(int unit, uint32_t colorWord, uint32_t alphaWord)
{
    TextureUnitStateGLES& state = m_State.textures[unit];
    ActivateTextureUnit(unit);
    if (colorWord != state.colorCombiner)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombinerWord(kRGBNames, colorWord);
        state.colorCombiner = colorWord;
    }
    // A dot3 stage leaves the unit's alpha combine alone. The cache keeps
    // what GL holds, so a later stage with this alpha word still sends it.
    if (IsPlainDot3(colorWord))
        return;
    if (alphaWord != state.alphaCombiner)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombinerWord(kAlphaNames, alphaWord);
        state.alphaCombiner = alphaWord;
    }
}

void GfxDeviceGLES::SetTexture(int unit, TextureID texture, TextureDimension /*dim*/)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    // Done before the early return so that the unit is active even when nothing needs binding.
    // SetTextureParams relies on this: glTexParameteri changes the texture bound to the active
    // unit.
    ActivateTextureUnit(unit);
    TextureUnitStateGLES& state = m_State.textures[unit];
    if (state.enabled && state.texture == texture)
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    state.enabled = true;
    state.texture = texture;
    UpdateTexGenMasks(unit);
}

// Binds the texture to unit 0 to reach its parameters and leaves it there, replacing what that
// unit had. A wrap mode other than clamp becomes repeat.
void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                     TextureWrapMode wrap, int anisoLevel, bool hasMipMaps)
{
    SetTexture(0, texture, dim);
    if (gGraphicsCaps.hasAnisoFilter)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
    const GLint wrapMode = wrap == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    GLint magFilter = GL_LINEAR;
    GLint minFilter = GL_LINEAR;
    if (!(filter == kTexFilterTrilinear && !hasMipMaps))
    {
        magFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        static const GLint kMipMapped[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                            GL_LINEAR_MIPMAP_LINEAR};
        // The mipmap filters are used only when there are mipmaps: with one of them set on a
        // texture lacking its levels, GL treats the texture as incomplete and draws as if
        // texturing were off. Index 1 blends within one level, index 2 also between two levels.
        minFilter = hasMipMaps ? kMipMapped[std::clamp(int(filter), 0, 2)]
                               : (filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

void GfxDeviceGLES::SetTextureBias(int unit, float bias)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    TextureUnitStateGLES& state = m_State.textures[unit];
    if (state.mipBias != bias && gGraphicsCaps.hasMipLevelBias)
    {
        ActivateTextureUnit(unit);
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
    }
    state.mipBias = bias;
}

void GfxDeviceGLES::SetTextureTransform(int unit, TextureDimension /*dim*/, TexGenMode texGen, bool identity,
                                        const float matrix[16])
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    TextureUnitStateGLES& state = m_State.textures[unit];
    // Only the cached state changes here; BeforeDrawCall loads the matrix at the next draw.
    state.SetTexGen(texGen, texGen == kTexGenSphereMap);
    if (identity || matrix == nullptr)
        state.textureMatrix.SetIdentity();
    else
        state.textureMatrix = Matrix4x4f(matrix);
    // identityLoaded says that GL already holds the identity for this unit. It survives only a
    // change from identity to identity; otherwise BeforeDrawCall must load the matrix again.
    if (!(identity && state.identityMatrix))
        state.identityLoaded = false;
    state.identityMatrix = identity;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    GLuint name = GLuint(texture);
    glDeleteTextures(1, &name);
    for (int unit = 0; unit < kMaxTextureUnitsGLES; ++unit)
    {
        if (m_State.textures[unit].texture != texture)
            continue;
        // GL can hand out a deleted name again for a new texture. With the old name still cached,
        // SetTexture would take the new texture for bound and skip the bind.
        m_State.textures[unit].Reset();
        UpdateTexGenMasks(unit);
    }
}

// Texgen is done by feeding positions or normals in as texture coordinates and letting this matrix
// transform them. Eye-linear takes the position to eye space and then applies the unit's own
// matrix.
Matrix4x4f GfxDeviceGLES::ComputeTextureMatrix(int unit) const
{
    const TextureUnitStateGLES& state = m_State.textures[unit];
    switch (state.texGen)
    {
    case kTexGenEyeLinear:
        return Multiply(state.textureMatrix, Multiply(m_State.view, m_State.world));
    case kTexGenSphereMap:
    {
        Matrix4x4f m = Multiply(m_State.view, m_State.world);
        // Normals are directions, so the translation is dropped.
        m[12] = m[13] = m[14] = 0.0f;
        const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        // Eye-space normals from -1..1 are mapped to 0..1 by halving and adding 0.5. Dividing by
        // the length of the first column removes uniform scale: with a world scale of 2 and no
        // rotation, x = 1 becomes 2, times 0.25 is 0.5, plus 0.5 is 1. A zero column gives a scale
        // of 0, not a division by zero.
        const float scale = length != 0.0f ? 0.5f / length : 0.0f;
        Matrix4x4f s;
        s.SetScale(Vector3f(scale, scale, 0.0f));
        s.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
        return Multiply(state.textureMatrix, Multiply(s, m));
    }
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return identity;
    }
    default:
        if (state.identityMatrix)
        {
            Matrix4x4f identity;
            identity.SetIdentity();
            return identity;
        }
        return state.textureMatrix;
    }
}

// Loads the texture matrices of the enabled units just before a draw. Texgen matrices depend on
// view and world, which can change between draws, so they are computed every time; a plain unit is
// skipped once its identity is loaded. The matrix mode is switched at the first load and put back
// to GL_MODELVIEW afterwards, so later matrix calls do not land in a texture matrix.
void GfxDeviceGLES::BeforeDrawCall(bool /*immediateMode*/)
{
    bool textureMode = false;
    const int units = std::min(gGraphicsCaps.maxTexImageUnits, int(kMaxTextureUnitsGLES));
    for (int unit = 0; unit < units; ++unit)
    {
        TextureUnitStateGLES& state = m_State.textures[unit];
        if (!state.enabled)
            continue;
        const bool plain = state.texGen <= kTexGenDisabled || state.texGen == kTexGenObject;
        if (plain && state.identityMatrix && state.identityLoaded)
            continue;
        if (state.texGen == kTexGenCubeReflect || state.texGen == kTexGenCubeNormal)
            ErrorString("TexGen cube modes are not supported by OpenGLES!");
        ActivateTextureUnit(unit);
        if (!textureMode)
        {
            glMatrixMode(GL_TEXTURE);
            textureMode = true;
        }
        glLoadMatrixf(ComputeTextureMatrix(unit).GetPtr());
        state.identityLoaded = plain && state.identityMatrix;
    }
    if (textureMode)
        glMatrixMode(GL_MODELVIEW);
}

// Object and eye-linear modes take the vertex position as input; ComputeTextureMatrix brings it to
// eye space for the latter only. An invalid or disabled unit needs nothing.
bool GfxDeviceGLES::IsPositionRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return false;
    const TextureUnitStateGLES& state = m_State.textures[unit];
    return state.enabled && (state.texGen == kTexGenObject || state.texGen == kTexGenEyeLinear);
}

// Only sphere mapping reads normals; the cube modes do not count, as they have no support here.
bool GfxDeviceGLES::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return false;
    const TextureUnitStateGLES& state = m_State.textures[unit];
    return state.enabled && state.texGen == kTexGenSphereMap;
}
