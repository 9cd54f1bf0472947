/*
 * Turns a parsed shader text into its runtime shader, working from the top down. ParseShaderSource
 * runs the parser and hands the tree to BuildIntShader, which builds the subshaders, their passes
 * and, below those, the programs and their variants. Property names are collected on the way:
 * BuildPass fills the pass's own list and copies part of it to the subshader's. Messages from each
 * level go into the one ShaderErrors list passed down. A null result means something different at
 * each level: a variant is stored as null, a subshader is dropped, and a shader is not returned.
 */
#include "External/shaderlang/ShaderBuilder.h"

#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderLookup.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/ProgramVariants.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace ShaderLang
{
namespace
{
struct ParserShaderDeleter
{
    void operator()(ParserShader* shader) const { ORREX_DELETE(shader, kMemRenderer); }
};

// The names every variant's parameters read, values and textures alike.
void AddProgramProperties(Program& program, UsedPropertyList& used)
{
    for (int i = 0; i < program.GetSubProgramCount(); ++i)
    {
        SubProgram* variant = program.GetSubProgram(i);
        // BuildSubProgram returns null for a text the device cannot run, and BuildProgram adds
        // that result as it is.
        if (variant == nullptr)
            continue;
        // List 0 is enough, because BuildSubProgram fills each fog mode's list from the same
        // parsed parameters.
        const GpuProgramParameters& params = variant->GetParams(0);
        for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
            AddUsedProperty(used, param.name);
        for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
            AddUsedProperty(used, param.name);
    }
}

PropertySheet* BuildDefaultProperties(const ParserShader& parsed)
{
    PropertySheet* sheet = ORREX_NEW(PropertySheet, kMemRenderer)();
    for (const ParserProperty& property : parsed.properties)
    {
        FastPropertyName name(property.name.c_str());
        const float* v = property.values;
        switch (property.kind)
        {
        case kParserPropertyColor:
            // Colours and vectors are both stored with SetVector; this mark is what tells a colour
            // apart.
            sheet->MarkColorProperty(name);
            sheet->SetVector(name, v[0], v[1], v[2], v[3]);
            break;
        case kParserPropertyVector: sheet->SetVector(name, v[0], v[1], v[2], v[3]); break;
        case kParserPropertyFloat:
        // A range puts only its default on the sheet. With a default of 0.5 and limits 0 and 1,
        // v[0] = 0.5 is stored and the limits stay in the parse tree.
        case kParserPropertyRange: sheet->SetFloat(name, v[0]); break;
        case kParserPropertyTexture:
        {
            const ParserTextureDefault& texture = property.texture;
            TexEnv* env = ORREX_NEW(TexEnv, kMemRenderer)(texture.matrixName.c_str(), texture.textureName.c_str(),
                                                          texture.dimension, texture.texGen);
            sheet->AddTextureProperty(name, env);
            break;
        }
        default: break;
        }
    }
    return sheet;
}

// Loose parameters are added and finalized first, then those of the first constant buffer, with a
// Finalize of their own. BuildSubProgram calls this once for each parameter list.
void FillParams(GpuProgramParameters& params, const ParserSubProgram& parsed)
{
    for (const ParserValueParam& param : parsed.valueParams)
        params.AddVectorParam(param.index, param.count, param.name.c_str());
    for (const ParserMatrixParam& param : parsed.matrixParams)
        params.AddMatrixParam(param.index, param.name.c_str(), param.rows, 4);
    params.Finalize();
    if (!parsed.constantBuffers.empty())
    {
        const ParserConstantBuffer& buffer = parsed.constantBuffers[0];
        for (const ParserValueParam& param : buffer.valueParams)
            params.AddVectorParam(param.index, param.count, param.name.c_str());
        for (const ParserMatrixParam& param : buffer.matrixParams)
            params.AddMatrixParam(param.index, param.name.c_str(), param.rows, 4);
        params.Finalize();
    }
    for (const ParserTextureParam& param : parsed.textureParams)
        params.AddTextureParam(param.index, param.name.c_str(), param.dimension);
}
} // namespace

IntShader* ParseShaderSource(const char* text, size_t length, ParserShader** parsed, ShaderErrors& errors,
                             int platform)
{
    errors.Clear();
    // The tree is handed over before the error check, so the caller has to delete it even when
    // this function returns null.
    ParserShader* tree = RunShaderParser(text, length, platform, errors);
    *parsed = tree;
    // A text can parse and still have left errors, so a tree alone does not mean that building may
    // go on.
    if (tree == nullptr || errors.HasErrors())
        return nullptr;
    IntShader* shader = BuildIntShader(*tree, errors);
    if (shader->GetSubShaderCount() == 0)
    {
        // Turning the fallback off silences only the message; the shader is deleted and the result
        // is null either way.
        if (!tree->fallbackOff)
            errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
        ORREX_DELETE(shader, kMemRenderer);
        return nullptr;
    }
    return shader;
}

IntShader* BuildIntShader(const ParserShader& parsed, ShaderErrors& errors)
{
    IntShader* shader = ORREX_NEW(IntShader, kMemRenderer)();
    // The empty test comes first so that a shader with neither a name nor a fallback is not
    // reported. A shader "A" with fallback "A" gets the message, and its fallback name is not set.
    if (parsed.fallback.empty() || parsed.fallback != parsed.name)
        shader->SetFallbackName(parsed.fallback);
    else
        errors.AddShaderError(FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0,
                              true);
    for (const auto& dependency : parsed.dependencies)
        shader->GetDependencies().push_back(dependency);
    shader->SetDefaultProperties(BuildDefaultProperties(parsed));

    for (const ParserSubShader* parsedSubShader : parsed.subShaders)
    {
        // The shader's own list of used shaders is passed down, so instance IDs found by any
        // UsePass in any subshader end up in one place.
        SubShader* subShader = BuildSubShader(*parsedSubShader, shader->GetUsedShaders(), errors);
        if (subShader != nullptr)
            shader->AddSubShader(subShader);
    }
    // Resolving comes last, when the fallback name, the dependencies and the shader's own
    // subshaders are all in place.
    shader->ResolveFallback();
    shader->ResolveDependencies();
    return shader;
}

// Passes are taken in the order of the text. One UsePass that adds nothing discards the whole
// subshader, including the passes built before it.
SubShader* BuildSubShader(const ParserSubShader& parsed, vector_labeled<int, kMemRenderer>& usedShaders,
                          ShaderErrors& errors)
{
    SubShader* subShader = ORREX_NEW(SubShader, kMemRenderer)();
    for (const ParserBasePass* basePass : parsed.passes)
    {
        if (basePass->kind == kParserPassUse)
        {
            const std::string& reference = static_cast<const ParserUsePass*>(basePass)->name;
            // The last slash splits the reference, since shader names may contain slashes
            // themselves: "Legacy/Diffuse/BASE" gives shader "Legacy/Diffuse" and pass "BASE". A
            // slash at position 0 would leave an empty shader name and is refused.
            size_t slash = reference.rfind('/');
            int added = 0;
            if (slash == std::string::npos || slash == 0)
            {
                errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + reference + "'", -1,
                                      false);
            }
            else
            {
                int instanceID = 0;
                // The lookup may parse the other shader first, which overwrites the current name.
                // This has to be a copy: GetCurrentShaderName returns a reference to the very
                // string that would change.
                const std::string ownName = GetCurrentShaderName();
                IntShader* other = FindShaderByName(reference.substr(0, slash), &instanceID);
                SetCurrentShaderName(ownName);
                // A shader without subshaders is treated as a missing one.
                if (other != nullptr && other->GetSubShaderCount() > 0)
                {
                    // An ID of 0 means the lookup gave none, so there is nothing to record.
                    if (instanceID != 0)
                        usedShaders.push_back(instanceID);
                    // Only the first subshader of the other shader is searched for the pass.
                    added = other->GetSubShader(0).CopyPassesNamed(reference.substr(slash + 1), *subShader);
                }
            }
            // The count is still 0 after a malformed reference, a missing shader, a shader without
            // subshaders or a pass name with no match. Only the first of these adds a message
            // here.
            if (added == 0)
            {
                ORREX_DELETE(subShader, kMemRenderer);
                return nullptr;
            }
            continue;
        }
        // UsePass was dealt with above, so a pass that is not a grab pass must be a ParserPass and
        // the cast holds.
        Pass* pass = basePass->kind == kParserPassGrab
                         ? BuildGrabPass(*static_cast<const ParserGrabPass*>(basePass))
                         : BuildPass(*static_cast<const ParserPass*>(basePass), errors, subShader->GetUsedProperties());
        subShader->AddPass(pass);
        subShader->SetValidPassCount(subShader->GetValidPassCount() + 1);
    }
    subShader->GetTags() = parsed.tags;
    subShader->SetLOD(parsed.lod);
    return subShader;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = ORREX_NEW(Pass, kMemRenderer)(Pass::kGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName(parsed.textureName.c_str()));
    return pass;
}

// The order of the steps matters for the name lists: state and stage names are gathered first,
// then copied to the subshader's list, and program names are added last.
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, UsedPropertyList& subShaderUsed)
{
    Pass* pass = ORREX_NEW(Pass, kMemRenderer)(Pass::kNormal);
    UsedPropertyList& used = pass->GetUsedProperties();
    BuildPassState(pass->GetState(), parsed.state, used);

    ChannelAssigns& channels = pass->GetChannelAssigns();
    channels = parsed.state.channels;
    // The assignment above replaced the bindings, so what is derived from them is worked out
    // again.
    channels.RecomputeDirectlyWired();

    pass->GetTags() = parsed.state.tags;
    pass->SetName(parsed.state.name);

    for (int slot = 0; slot < ParserPass::kProgramSlotCount; ++slot)
    {
        if (parsed.programs[slot] == nullptr)
            continue;
        Program* program = BuildProgram(*parsed.programs[slot], errors);
        pass->ExtraChannelMask() |= SetPassProgram(pass->GetState(), slot, program);
        // This gives back the reference BuildProgram returned. The pass state must hold its own by
        // now, because the programs are read from it again below.
        program->Release();
    }

    // Stages are copied field by field, although both sides have the same type, so that the
    // property names they read are added to the used list on the way.
    for (const ParserTextureStage& parsedStage : parsed.stages)
    {
        TextureStage stage;
        stage.texture = parsedStage.texture;
        stage.matrix = parsedStage.matrix;
        AddUsedProperty(used, stage.matrix);
        stage.colorCombiner = parsedStage.colorCombiner;
        stage.alphaCombiner = parsedStage.alphaCombiner;
        if (parsedStage.hasConstantColor)
        {
            stage.constantColor = CopyShaderVectorParam(parsedStage.constantColor, used);
            stage.hasConstantColor = true;
        }
        pass->GetStages().push_back(stage);
    }
    for (FastPropertyName name : used)
        AddUsedProperty(subShaderUsed, name);
    // Only the pass's own list names program uniforms: they are known once
    // the variants have linked, which their construction did.
    for (Program* program : pass->GetState().programs)
        if (program != nullptr)
            AddProgramProperties(*program, used);
    return pass;
}

Program* BuildProgram(const ParserSubProgramList& parsed, ShaderErrors& errors)
{
    Program* program = ORREX_NEW(Program, kMemRenderer)((int)parsed.subPrograms.size());
    // A variant that came back null is still added along with its keywords.
    for (const ParserSubProgram* parsedSubProgram : parsed.subPrograms)
        program->AddSubProgram(BuildSubProgram(*parsedSubProgram, errors), parsedSubProgram->keywords);
    return program;
}

SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors)
{
    // Tested before construction, because constructing a SubProgram already links its text.
    if (!IsGpuProgramSupported(parsed.source))
        return nullptr;
    SubProgram* subProgram = ORREX_NEW(SubProgram, kMemRenderer)(parsed.source, errors);
    ChannelAssigns& channels = subProgram->GetChannels();
    // Bindings already present after construction win over the parsed ones. If both are empty, the
    // vertex position is bound, so the channels do not stay empty.
    if (channels.IsEmpty())
    {
        channels = parsed.channels;
        if (channels.IsEmpty())
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    // Each fog mode's list gets the parameters (one shared list without fog
    // variants).
    int lists = subProgram->HasFogVariants() ? SubProgram::kFogModeCount : 1;
    for (int fogMode = 0; fogMode < lists; ++fogMode)
        FillParams(subProgram->GetParams(fogMode), parsed);
    GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    // With 8 texture units, 8 texture parameters pass and 9 mark the GPU program as not supported.
    // The variant is still returned, unlike the null above.
    if (gpuProgram != nullptr && (int)parsed.textureParams.size() > gGraphicsCaps.maxTexUnits)
        gpuProgram->SetNotSupported();
    return subProgram;
}
} // namespace ShaderLang
