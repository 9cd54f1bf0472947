/*
 * Turns a parsed render state into a built pass and hands that pass to the device. Building copies
 * the parameters, collects the property IDs they name and asks the device for its blend, depth and
 * raster objects; programs are added separately through SetPassProgram. Applying resolves the kept
 * IDs against the sheet on each call, so one built pass serves many sheets. The support test reads
 * the flag SetPassProgram leaves and the blend description, and fixed-function texture stages take
 * a path of their own through the combiner functions.
 */
#include "Runtime/Shaders/PassState.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Shaders/GlobalFogMode.h"
#include "Runtime/Shaders/ParserState.h"
#include "Runtime/Shaders/ProgramVariants.h"
#include "Runtime/Shaders/PropertyResolution.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TextureStage.h"

#include <algorithm>

namespace ShaderLang
{
PassState::PassState()
    : blendState(nullptr), depthState(nullptr), rasterState(nullptr), alphaRef(0.0f), shininess(0.0f),
      lighting(false), alphaToMask(false), color(0.0f, 0.0f, 0.0f, 1.0f), diffuse(0.0f, 0.0f, 0.0f, 1.0f),
      ambient(0.0f, 0.0f, 0.0f, 1.0f), specular(0.0f, 0.0f, 0.0f, 1.0f), emission(0.0f, 0.0f, 0.0f, 1.0f),
      separateSpecular(false), fogStart(0.0f), fogEnd(1.0f), fogDensity(1.0f), fogColor(0.0f, 0.0f, 0.0f, 0.0f),
      fogMode(0), colorMaterial(0), programs{nullptr, nullptr, nullptr}, programUnsupported(false)
{
}

PassState::~PassState()
{
    // Gives back the one reference per slot that SetPassProgram took. The state objects are left
    // alone because the device owns them.
    for (Program*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void AddUsedProperty(UsedPropertyList& used, FastPropertyName name)
{
    if (!name.IsValid())
        return;
    // A linear search keeps the list in order of first use, which sorting it for faster lookups
    // would lose.
    if (std::find(used.begin(), used.end(), name) != used.end())
        return;
    used.push_back(name);
}

ShaderFloatParam CopyShaderFloatParam(const ShaderFloatParam& param, UsedPropertyList& used)
{
    ShaderFloatParam copy;
    if (param.name.IsValid())
    {
        // The name decides at draw time, so any constant set beside it is dropped here and the
        // value is a fixed 0.
        copy.value = 0.0f;
        copy.name = param.name;
        AddUsedProperty(used, param.name);
    }
    else
    {
        copy.value = param.value;
    }
    return copy;
}

ShaderVectorParam CopyShaderVectorParam(const ShaderVectorParam& param, UsedPropertyList& used)
{
    ShaderVectorParam copy(0.0f, 0.0f, 0.0f, 0.0f);
    // A name on the whole vector wins: the copy returns before the components are looked at, so
    // names they carry do not reach the used list.
    if (param.name.IsValid())
    {
        copy.name = param.name;
        AddUsedProperty(used, param.name);
        return copy;
    }
    // Each component may be a constant or a reference of its own. With 0.5, a property, 0 and 1,
    // the copy holds 0.5, 0, 0 and 1, the second keeps its ID, and the used list gains at most one
    // entry.
    for (int i = 0; i < 4; ++i)
        copy.components[i] = CopyShaderFloatParam(param.components[i], used);
    return copy;
}

void BuildPassState(PassState& state, const ParserState& parsed, UsedPropertyList& used)
{
    state.alphaRef = CopyShaderFloatParam(parsed.alphaRef, used);
    state.shininess = CopyShaderFloatParam(parsed.shininess, used);
    state.lighting = parsed.lighting;
    state.alphaToMask = parsed.alphaToMask;
    state.color = CopyShaderVectorParam(parsed.color, used);
    state.diffuse = CopyShaderVectorParam(parsed.diffuse, used);
    state.ambient = CopyShaderVectorParam(parsed.ambient, used);
    state.specular = CopyShaderVectorParam(parsed.specular, used);
    state.emission = CopyShaderVectorParam(parsed.emission, used);
    state.separateSpecular = parsed.separateSpecular;
    state.fogStart = CopyShaderFloatParam(parsed.fogStart, used);
    state.fogEnd = CopyShaderFloatParam(parsed.fogEnd, used);
    state.fogDensity = CopyShaderFloatParam(parsed.fogDensity, used);
    state.fogColor = CopyShaderVectorParam(parsed.fogColor, used);
    state.fogMode = parsed.fogMode;
    state.colorMaterial = parsed.colorMaterial;

    GfxDevice& device = GetGfxDevice();
    // The alpha test function is part of the blend description, but the reference value is not: it
    // may come from a property, so ApplyPassState resolves it and passes it beside the state
    // object.
    GfxBlendState blend;
    blend.srcBlend = (uint32_t)parsed.srcBlend;
    blend.dstBlend = (uint32_t)parsed.dstBlend;
    blend.srcBlendAlpha = (uint32_t)parsed.srcBlendAlpha;
    blend.dstBlendAlpha = (uint32_t)parsed.dstBlendAlpha;
    blend.blendOp = (uint32_t)parsed.blendOp;
    blend.blendOpAlpha = (uint32_t)parsed.blendOpAlpha;
    blend.renderTargetWriteMask = (uint32_t)parsed.colorMask;
    blend.alphaTest = (uint32_t)parsed.alphaTestFunc;
    blend.alphaToMask = parsed.alphaToMask ? 1 : 0;
    state.blendState = device.CreateBlendState(blend);

    GfxDepthState depth;
    depth.depthWrite = parsed.depthWrite ? 1 : 0;
    depth.depthFunc = (uint32_t)parsed.depthFunc;
    state.depthState = device.CreateDepthState(depth);

    GfxRasterState raster;
    raster.cullMode = (uint32_t)parsed.cullMode;
    // The constant bias is an integer field, so a fractional offset is not kept exactly, while the
    // slope factor stays a float.
    raster.depthBias = FloatToInt32Saturated(parsed.offsetUnits);
    raster.slopeScaledDepthBias = parsed.offsetFactor;
    state.rasterState = device.CreateRasterState(raster);
}

uint32_t SetPassProgram(PassState& state, int slot, Program* program)
{
    if (program == nullptr || slot < 0 || slot >= PassState::kProgramSlotCount)
        return 0;
    if (!program->IsSupported())
    {
        // The mark stays: storing a supported program afterwards does not clear it, and
        // IsPassStateSupported then refuses the state. A program already in the slot remains
        // there.
        state.programUnsupported = true;
        return 0;
    }
    // The new reference is taken before the old one is released, so storing the same program again
    // cannot destroy it when the slot held the last reference.
    program->AddRef();
    if (state.programs[slot] != nullptr)
        state.programs[slot]->Release();
    state.programs[slot] = program;
    return program->GetChannelMask();
}

void ResolveProgramValues(SubProgram* program, const PropertySheet* sheet, GpuProgramValues& out)
{
    // Emptied before the null test, because the caller reuses the object and would otherwise pass
    // on the values of the pass before.
    out.Clear();
    if (program == nullptr)
        return;
    GpuProgramParameters& params = program->GetParams(0);
    params.Finalize();
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        if (param.name.IsBuiltin())
            continue;
        // The shape picks the size sent: more than one row goes as a full 16-float matrix, one row
        // with one column as a single float, and any other row as four floats. A 1 by 3 parameter
        // therefore sends four.
        if (param.rows != 1)
            out.AddValue(param.name, ResolveMatrix(sheet, param.name).GetPtr(), 16);
        else if (param.cols == 1)
        {
            const float value = ResolveFloat(sheet, param.name);
            out.AddValue(param.name, &value, 1);
        }
        else
            out.AddValue(param.name, &ResolveVector(sheet, param.name).x, 4);
    }
    for (const GpuProgramParameters::TextureParameter& texture : params.GetTextureParams())
    {
        TextureUnitSetup setup;
        // The sheet is used twice, first to find the environment under the texture's name and then
        // to resolve that environment's own unit settings.
        ResolveTexEnv(sheet, texture.name, texture.dimension)->PrepareUnit(sheet, setup);
        out.AddTexture(texture.name, texture.dimension, setup);
    }
}

void SetPassShaders(GfxDevice& device, SubProgram* vertex, SubProgram* fragment, const PropertySheet* sheet)
{
    // Reused for every pass so that setting one allocates nothing once warm.
    static GpuProgramValues values;
    // The static object is overwritten by the next call, which is one reason this must stay on one
    // thread.
    ResolveProgramValues(vertex, sheet, values);
    device.SetShaders(vertex, fragment, &values);
}

// The pass's fog, material, colour and alpha reference, resolved against
// the sheet once for the pass; the device takes the values.
const ChannelAssigns* ApplyPassState(const PassState& state, const PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();

    // Only -1 defers to the scene. With scene mode 2, a pass at -1 draws with exponential fog,
    // while a pass at 0 keeps fog off.
    int fogMode = state.fogMode == -1 ? GetGlobalFogMode() : state.fogMode;
    if (fogMode == kFogDisabled)
        device.DisableFog();
    else
    {
        // Colour, start, end and density are all resolved whichever mode is active; with fog off
        // none of them is looked up.
        FogParams fog;
        fog.mode = (FogMode)fogMode;
        const Vector4f color = ResolveShaderVector(state.fogColor, sheet);
        for (int i = 0; i < 4; ++i)
            fog.color[i] = color[i];
        fog.start = ResolveShaderFloat(state.fogStart, sheet);
        fog.end = ResolveShaderFloat(state.fogEnd, sheet);
        fog.density = ResolveShaderFloat(state.fogDensity, sheet);
        device.EnableFog(fog);
    }

    Program* vertexProgram = state.programs[PassState::kVertexProgramSlot];
    Program* fragmentProgram = state.programs[PassState::kFragmentProgramSlot];
    // The variant is picked again on each call, so a keyword change takes effect the next time the
    // pass is applied, without rebuilding it.
    SubProgram* vertex = vertexProgram != nullptr ? vertexProgram->GetMatchingSubProgram() : nullptr;
    SubProgram* fragment = fragmentProgram != nullptr ? fragmentProgram->GetMatchingSubProgram() : nullptr;
    SetPassShaders(device, vertex, fragment, sheet);

    device.SetFFLighting(state.lighting, state.separateSpecular, (ColorMaterialMode)state.colorMaterial);
    // An unlit pass without a vertex program skips these five lookups, and the device keeps the
    // material it was last given.
    if (state.lighting || vertexProgram != nullptr)
    {
        const Vector4f material[4] = {ResolveShaderVector(state.ambient, sheet), ResolveShaderVector(state.diffuse, sheet),
                                      ResolveShaderVector(state.specular, sheet),
                                      ResolveShaderVector(state.emission, sheet)};
        device.SetMaterial(&material[0].x, &material[1].x, &material[2].x, &material[3].x,
                           ResolveShaderFloat(state.shininess, sheet));
    }
    const Vector4f color = ResolveShaderVector(state.color, sheet);
    device.SetColor(&color.x);
    // The blend object is shared by all sheets; only the alpha reference beside it varies with the
    // sheet.
    device.SetBlendState(state.blendState, ResolveShaderFloat(state.alphaRef, sheet));
    device.SetDepthState(state.depthState);
    device.SetRasterState(state.rasterState);
    return vertex != nullptr ? &vertex->GetChannels() : nullptr;
}

TextureCombiners* CreatePassTextureCombiners(GfxDevice& device, const TextureStage* stages, int count,
                                             const PropertySheet* sheet)
{
    dynamic_array<TextureCombinerStage> records(count > 0 ? count : 0, kMemDynamicArray);
    for (int i = 0; i < count; ++i)
    {
        const TextureStage& stage = stages[i];
        records[i].colorCombiner = stage.colorCombiner;
        records[i].alphaCombiner = stage.alphaCombiner;
        records[i].hasConstantColor = stage.hasConstantColor;
        // The lookup accepts any dimension, and the record takes that of the texture bound now.
        // The combiners thus reflect the sheet as it is at creation, whereas
        // SetPassTextureCombiners resolves units and constants on every call.
        records[i].textureDimension = ResolveTexEnv(sheet, stage.texture, kTexDimAny)->GetBoundDimension();
    }
    return device.CreateTextureCombiners(count, records.data());
}

void SetPassTextureCombiners(GfxDevice& device, TextureCombiners* combiners, const TextureStage* stages, int count,
                             const PropertySheet* sheet)
{
    if (combiners == nullptr)
        return;
    TextureStageValues values[kMaxTextureStageValues];
    // Keeps the writes inside the fixed array on the stack; stages past its end are not resolved.
    const int resolved = std::min(count, kMaxTextureStageValues);
    for (int i = 0; i < resolved; ++i)
    {
        const TextureStage& stage = stages[i];
        ResolveTexEnv(sheet, stage.texture, kTexDimAny)->PrepareUnit(sheet, values[i].unit);
        const Vector4f constant = ResolveShaderVector(stage.constantColor, sheet);
        for (int c = 0; c < 4; ++c)
            values[i].constantColor[c] = constant[c];
    }
    device.SetTextureCombiners(combiners, values);
}

bool IsPassStateSupported(const PassState& state)
{
    if (state.programUnsupported)
        return false;
    // Without a blend object there is no blend setup to test. The program flag comes first, so a
    // refused program fails even a state that was not built yet.
    if (state.blendState == nullptr)
        return true;
    const GfxBlendState& blend = state.blendState->sourceState;
    // These factors multiply a colour by itself: a source factor of source colour gives source
    // times source, and a destination factor of destination colour squares the destination. Source
    // colour as the destination factor is a plain product and needs no capability.
    bool needsBlendSquare = blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
                            blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor;
    if (needsBlendSquare && !gGraphicsCaps.hasBlendSquare)
        return false;
    if (!gGraphicsCaps.hasSeparateAlphaBlend)
    {
        // One set of factors and one operation must then serve both colour and alpha. Factors 1, 0
        // for both pass; colour 1, 0 with alpha 1, 1 does not.
        bool sameFactors = blend.srcBlendAlpha == blend.srcBlend && blend.dstBlendAlpha == blend.dstBlend;
        if (!sameFactors || blend.blendOp != blend.blendOpAlpha)
            return false;
    }
    if (gGraphicsCaps.hasBlendOps)
        return true;
    // Without blend operations only addition is left, and alpha is held to it as well as colour.
    return blend.blendOp == kBlendOpAdd && blend.blendOpAlpha == kBlendOpAdd;
}

bool HasShadowProgram(const PassState& state)
{
    // Walks every slot and skips empty ones, so a pass without programs gives false.
    for (const Program* program : state.programs)
    {
        if (program != nullptr && program->UsesShadowKeywords())
            return true;
    }
    return false;
}
} // namespace ShaderLang
