/*
 * Records texture units, combiners and texture matrices in m_State and turns that state into
 * uniforms right before a draw. Texture binds and sampler parameters go to GL at once; the rest
 * waits for BeforeDrawCall, which refreshes the world-view product, fills the shared built-in
 * vectors, applies a program and uploads its matrices. m_SubProgram picks the path: null means a
 * fixed-function program looked up by a key built from the state, otherwise the active subprogram
 * is used.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionKeyGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslCompileGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

namespace
{
Matrix4x4f WithoutTranslation(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    result[12] = result[13] = result[14] = 0.0f;
    return result;
}

float FirstColumnLength(const Matrix4x4f& m)
{
    return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
}

// The upper 3x3 scaled by s, the rest unchanged.
Matrix4x4f ScaleUpper3x3(const Matrix4x4f& m, float s)
{
    Matrix4x4f result = m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            result.Get(row, column) *= s;
    return result;
}

void UploadMatrix(const BuiltinMatrixParamIndex& index, const Matrix4x4f& matrix)
{
    UploadMatrixUniform(index.location, index.rows, index.cols, matrix);
}
} // namespace

// Copies the unit's needsPosition and needsNormal flags into the device-wide masks, so it has to
// run after any change to them.
void GfxDeviceGLES20::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES20& state = m_State.textures[unit];
    SetTexGenMaskBits(unit, state.needsPosition, state.needsNormal);
}

// Returns null when the stages don't fit. With 8 attributes, 4 stages pass because 4 + 3 < 8, and
// 5 do not.
TextureCombiners* GfxDeviceGLES20::CreateTextureCombiners(int count, const TextureCombinerStage* stages)
{
    // Every stage takes a texture-coordinate attribute after the first three.
    if (!(count + 3 < gGraphicsCaps.gles20.maxAttributes))
        return nullptr;
    return NewCombinerSet(count, stages);
}

void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    DeleteCombinerSet(combiners);
}

// A null set returns before anything changes, so the former combiners and program stay. Stages
// beyond the available units are dropped: 4 stages on 2 units apply the first 2. values must have
// an entry for each stage applied.
void GfxDeviceGLES20::SetTextureCombiners(TextureCombiners* combiners, const TextureStageValues* values)
{
    if (combiners == nullptr)
        return;
    const TextureCombinersGLES& stages = static_cast<const TextureCombinersGLES&>(*combiners);
    int maxUnits = std::min(gGraphicsCaps.maxTexImageUnits, (int)kMaxTextureUnitsGLES20);
    int count = std::min(stages.count, maxUnits);
    m_State.textureUnitCount = count;
    for (int i = 0; i < count; ++i)
    {
        const TextureCombinerStage& stage = stages.stages[i];
        ApplyTextureUnit(i, values[i].unit);

        TextureUnitStateGLES20& unit = m_State.textures[i];
        for (int c = 0; c < 4; ++c)
            unit.constantColor[c] = values[i].constantColor[c];
        unit.colorCombiner = stage.colorCombiner;
        unit.alphaCombiner = stage.alphaCombiner;
    }
    // Units past the count are out of use; a leftover bit would still mark them as needing
    // positions or normals.
    for (int i = count; i < kMaxTextureUnitsGLES20; ++i)
    {
        m_Shared.positionTexGen &= ~(1u << i);
        m_Shared.normalTexGen &= ~(1u << i);
    }
    // A null subprogram sends BeforeDrawCall down the fixed-function path, which reads the
    // constant colors stored above.
    m_SubProgram = nullptr;
    ActivateTextureUnit(0);
}

void GfxDeviceGLES20::SetTexture(int unit, TextureID texture, TextureDimension dim)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES20)
        return;
    // Comes before the early return because callers such as SetTextureParams go on to issue GL
    // calls that act on the active unit.
    ActivateTextureUnit(unit);
    TextureUnitStateGLES20& state = m_State.textures[unit];
    // The recorded name counts only below textureUnitCount. SetTextureCombiners can lower that
    // count, and a unit beyond it is bound again even if the name matches.
    if (unit < m_State.textureUnitCount && state.texture == texture)
        return;
    if (dim == kTexDim2D)
        glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    else if (dim == kTexDimCUBE)
        glBindTexture(GL_TEXTURE_CUBE_MAP, (GLuint)texture);
    m_State.textureUnitCount = std::max(m_State.textureUnitCount, unit + 1);
    state.texture = texture;
    state.dimension = dim;
    // -1 marks a unit with no texgen mode yet; a mode set earlier by SetTextureTransform is kept.
    if (state.texGen == -1)
        state.texGen = kTexGenDisabled;
    UpdateTexGenMasks(unit);
}

// GL sampler parameters belong to the bound texture object, so the texture goes to unit 0 first
// and is still bound there afterwards.
void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter,
                                       TextureWrapMode wrap, int anisoLevel, bool hasMipMaps)
{
    SetTexture(0, texture, dim);
    GLenum target = dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    if (gGraphicsCaps.hasAnisoFilter)
        glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
    GLint wrapMode = wrap == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);

    GLint magFilter, minFilter;
    if (filter == kTexFilterTrilinear && !hasMipMaps)
    {
        magFilter = minFilter = GL_LINEAR;
    }
    else
    {
        magFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        static const GLint kMipMapped[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
        int index = std::clamp((int)filter, 0, 2);
        // A mipmap filter on a texture without mipmaps makes it incomplete in GL, and it would
        // sample as black, so the table is used only when hasMipMaps is set.
        minFilter = hasMipMaps ? kMipMapped[index] : (filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR);
    }
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
}

void GfxDeviceGLES20::SetTextureBias(int unit, float bias)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES20)
        return;
    if (m_State.textures[unit].mipBias != bias)
        m_State.textures[unit].mipBias = bias;
}

void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension /*dim*/, TexGenMode texGen, bool identity,
                                          const float matrix[16])
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES20)
        return;
    TextureUnitStateGLES20& state = m_State.textures[unit];
    state.SetTexGen(texGen, texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal);
    if (identity)
        state.textureMatrix.SetIdentity();
    else
        state.textureMatrix = Matrix4x4f(matrix);
    state.identityMatrix = identity;
    UpdateTexGenMasks(unit);
}

// The block lasts until the next BeforeDrawCall, which clears it, so it has to be set again for
// each draw that needs it.
void GfxDeviceGLES20::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    m_MaterialProperties.CopyFrom(block);
}

// Reads worldView, so UpdateWorldView must have run. False comes back only for an unknown mode,
// and the caller then leaves the uniform as it was.
bool GfxDeviceGLES20::ComputeTextureMatrix(int unit, Matrix4x4f& out)
{
    if (unit >= m_State.textureUnitCount)
    {
        out.SetIdentity();
        return true;
    }
    const TextureUnitStateGLES20& state = m_State.textures[unit];
    const TransformStateGLES20& t = m_State.transform;
    switch (state.texGen)
    {
    case -1:
    case kTexGenDisabled:
    case kTexGenObject:
        if (state.identityMatrix)
            out.SetIdentity();
        else
            out = state.textureMatrix;
        return true;
    case kTexGenEyeLinear:
        MultiplyMatrices4x4(&state.textureMatrix, &t.worldView, &out);
        return true;
    case kTexGenSphereMap:
    {
        // Maps eye-space x and y from -1..1 to 0..1 and flattens z, with uniform scale divided
        // out. For a world-view scale of 2, scale is 0.25, and a unit normal along eye x becomes 2
        // * 0.25 + 0.5 = 1. A zero length gives scale 0 instead of a division by zero.
        float length = FirstColumnLength(t.worldView);
        float scale = length != 0.0f ? 0.5f / length : 0.0f;
        Matrix4x4f s;
        s.SetScale(Vector3f(scale, scale, 0.0f));
        s.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f m = WithoutTranslation(t.worldView);
        Matrix4x4f sm;
        MultiplyMatrices4x4(&s, &m, &sm);
        MultiplyMatrices4x4(&state.textureMatrix, &sm, &out);
        return true;
    }
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
    {
        // Dividing the first three columns, elements 0 to 11, by the world scale leaves
        // unit-length axes if the view itself adds no scale. The unit's texture matrix takes no
        // part here.
        out = WithoutTranslation(t.worldView);
        float length = FirstColumnLength(t.world);
        if (length != 0.0f)
        {
            for (int i = 0; i < 12; ++i)
                out[i] /= length;
        }
        return true;
    }
    default:
        ErrorString(FormatString("Unknown TexGen mode %d", state.texGen));
        return false;
    }
}

// Location -1 marks a matrix the program lacks, and its product or inverse is then not computed.
// The program must already be in use, since glUniform calls write to the current one, and
// worldView must be up to date.
void GfxDeviceGLES20::UploadBuiltinMatrices(const BuiltinMatrixParamIndices& indices)
{
    const TransformStateGLES20& t = m_State.transform;
    const BuiltinMatrixParamIndex* entries = indices.entries;
    float inverseScale = GetBuiltinParamValues().vectorParams[kShaderVecScale].w;
    bool rescale = m_State.normalization == kNormalizationScale;

    if (entries[kGLStateMatrixMVP].location != -1)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(&t.deviceProjection, &t.worldView, &mvp);
        UploadMatrix(entries[kGLStateMatrixMVP], mvp);
    }
    if (entries[kGLStateMatrixModelView0].location != -1)
        UploadMatrix(entries[kGLStateMatrixModelView0], t.worldView);
    if (entries[kGLStateMatrixProjection].location != -1)
        UploadMatrix(entries[kGLStateMatrixProjection], t.deviceProjection);
    if (entries[kGLStateMatrixTransposeModelView0].location != -1)
    {
        Matrix4x4f transposed = t.worldView;
        transposed.Transpose();
        UploadMatrix(entries[kGLStateMatrixTransposeModelView0], transposed);
    }
    if (entries[kGLStateMatrixInvTransModelView0].location != -1)
    {
        // The inverse transpose keeps normals perpendicular to their surface even under
        // non-uniform scale.
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffine(t.worldView, inverse);
        inverse.Transpose();
        UploadMatrix(entries[kGLStateMatrixInvTransModelView0], inverse);
    }
    if (entries[kGLStateMatrixObject2World].location != -1)
        UploadMatrix(entries[kGLStateMatrixObject2World], t.world);
    if (entries[kGLStateMatrixWorld2Object].location != -1)
    {
        // With an inverseScale of 0.5, a world matrix that scales by 2 has its axes back at unit
        // length before the inversion; its translation is left as it is.
        Matrix4x4f world = rescale ? ScaleUpper3x3(t.world, inverseScale) : t.world;
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffine(world, inverse);
        UploadMatrix(entries[kGLStateMatrixWorld2Object], inverse);
    }
    if (entries[kGLStateMatrixNormalMatrix].location != -1)
    {
        // Normals are directions, so the translation must not move them.
        Matrix4x4f normal = WithoutTranslation(t.worldView);
        if (rescale)
            normal = ScaleUpper3x3(normal, inverseScale);
        UploadMatrix(entries[kGLStateMatrixNormalMatrix], normal);
    }
    for (int unit = 0; unit < kMaxTextureUnitsGLES20; ++unit)
    {
        const BuiltinMatrixParamIndex& entry = entries[kGLStateMatrixTexture0 + unit];
        if (entry.location == -1)
            continue;
        Matrix4x4f matrix;
        if (ComputeTextureMatrix(unit, matrix))
            UploadMatrix(entry, matrix);
    }
}

// Runs after the program and its built-in matrices are set up, so where both write a uniform, the
// property's value stands. Names the program doesn't have are skipped.
void GfxDeviceGLES20::ApplyPropertyBlock(GpuProgramParameters& params)
{
    for (const MaterialPropertyBlock::Property& property : m_MaterialProperties.GetProperties())
    {
        const float* values = m_MaterialProperties.GetValues(property);
        // One row is a vector whose component count comes from the program's parameter; any other
        // row count is sent as a 4x4 matrix, so 16 floats must be there.
        if (property.rows == 1)
        {
            const GpuProgramParameters::ValueParameter* param = params.FindVectorParam(property.name);
            if (param == nullptr)
                continue;
            UploadVectorUniform(param->location, param->cols, values);
        }
        else
        {
            const GpuProgramParameters::ValueParameter* param = params.FindMatrixParam(property.name);
            if (param != nullptr)
                glUniformMatrix4fv(param->location, 1, GL_FALSE, values);
        }
    }
}

void GfxDeviceGLES20::BeforeDrawCall(bool /*immediateMode*/)
{
    DeviceStateGLES20& s = m_State;
    s.transform.UpdateWorldView();
    Vector4f* vectors = GetBuiltinParamValues().vectorParams;

    if (s.lighting)
    {
        vectors[kShaderVecFFMatEmission] = Vector4f(s.matEmissive[0], s.matEmissive[1], s.matEmissive[2], s.matEmissive[3]);
        vectors[kShaderVecFFMatAmbient] = Vector4f(s.matAmbient[0], s.matAmbient[1], s.matAmbient[2], s.matAmbient[3]);
        vectors[kShaderVecFFMatDiffuse] = Vector4f(s.matDiffuse[0], s.matDiffuse[1], s.matDiffuse[2], s.matDiffuse[3]);
        vectors[kShaderVecFFMatSpecular] =
            Vector4f(s.matSpecular[0], s.matSpecular[1], s.matSpecular[2], s.matSpecular[3]);
        vectors[kShaderVecFFMatShininess] = Vector4f(s.matShininess, s.matShininess, s.matShininess, s.matShininess);
    }
    const FogParams& fog = GetFogParams();
    if (fog.mode >= kFogLinear)
    {
        vectors[kShaderVecFFFogColor] = Vector4f(fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
        vectors[kShaderVecFFFogParams] = ComputeFogParamsGLES20(fog);
    }
    vectors[kShaderVecFFAlphaTestRef] = Vector4f(s.alphaValue, s.alphaValue, s.alphaValue, s.alphaValue);

    GpuProgramParameters* params;
    if (m_SubProgram == nullptr)
    {
        vectors[kShaderVecFFColor] = Vector4f(s.color[0], s.color[1], s.color[2], s.color[3]);
        for (int unit = 0; unit < s.textureUnitCount && unit < kMaxTextureUnitsGLES20; ++unit)
        {
            const float* c = s.textures[unit].constantColor;
            vectors[kShaderVecFFTextureEnvColor0 + unit] = Vector4f(c[0], c[1], c[2], c[3]);
        }
        // The key is built afresh for each fixed-function draw, so a state change between draws
        // can select another program without a setter having to flag it.
        FixedFunctionKey key = BuildFixedFunctionKey(s, IsVertexColorPresentGLES20(), fog.mode);
        FixedFunctionProgramGLES20* program = GetFixedFunctionProgram(key);
        ApplyFixedFunctionProgram(*program);
        params = &program->params;
    }
    else
    {
        GlslGpuProgramGLES20& program = static_cast<GlslGpuProgramGLES20&>(*m_SubProgram->GetGpuProgram());
        // The result selects the parameter set that goes with the applied program, and a negative
        // one is read as 0.
        int fogMode = std::max(ApplyGpuProgram(program, m_ProgramValues), 0);
        params = &m_SubProgram->GetParams(fogMode);
    }
    SetBuiltinMatrixParamIndices(0, &params->GetBuiltinMatrixParams());
    UploadBuiltinMatrices(params->GetBuiltinMatrixParams());

    if (m_SubProgram != nullptr)
        ApplyPropertyBlock(*params);
    // Cleared on both paths: properties last for one draw, and a fixed-function draw drops them
    // unused.
    m_MaterialProperties.Clear();
}
