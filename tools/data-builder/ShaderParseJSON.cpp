/*
 * Runs the shader parser on one file and prints what it found as JSON. RunShaderCommand checks the
 * arguments, reads the text and parses it; ShaderParseToJSON then walks the result from the shader
 * down through sub-shaders and passes to states and programs, with a small helper for each kind of
 * node. The helpers only read the parser's objects and return values of their own, so the parsed
 * shader can be deleted before the text is printed. Enum values such as the pass kind come out as
 * numbers.
 */
#include "ShaderParseJSON.h"

#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParams.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace ShaderLang;

namespace
{
// The shortest decimal form that reads back as the same float, so 0.1f
// prints as 0.1.
DataJSON Float(float value)
{
    // JSON has no infinity or NaN; the library prints such a value as null.
    if (!std::isfinite(value))
        return value;
    char text[32];
    // Nine significant digits restore any float, so only six to eight are tried and the plain
    // value is the fallback. 0.1f is done at six, as "0.1". 16777216 fails at six (16777200) and
    // seven (16777220) and is found at eight.
    for (int precision = 6; precision < 9; ++precision)
    {
        std::snprintf(text, sizeof(text), "%.*g", precision, value);
        // Parsed again as a double, because the float widened to double would print as
        // 0.10000000149011612 instead of 0.1.
        if (std::strtof(text, nullptr) == value)
            return std::strtod(text, nullptr);
    }
    return value;
}

DataJSON PropertyName(FastPropertyName name)
{
    if (!name.IsValid())
        return nullptr;
    return name.GetName();
}

// A constant prints as its number, a property reference as the name.
DataJSON FloatParam(const ShaderFloatParam& param)
{
    // A valid name wins and the number is not shown. A reader tells the two apart by the JSON
    // type, string or number.
    if (param.name.IsValid())
        return param.name.GetName();
    return Float(param.value);
}

DataJSON VectorParam(const ShaderVectorParam& param)
{
    if (param.name.IsValid())
        return param.name.GetName();
    // Each component is decided by itself, so one array can mix numbers and property names.
    DataJSON components = DataJSON::array();
    for (const ShaderFloatParam& component : param.components)
        components.push_back(FloatParam(component));
    return components;
}

DataJSON Tags(const ShaderTagMap& tags)
{
    // Created as an object, so that a map without tags prints as {} and not as null, which a
    // default DataJSON would give. The arrays below start from array() for the same reason.
    DataJSON json = DataJSON::object();
    for (const auto& pair : tags)
        json[GetShaderTagName(pair.first)] = GetShaderTagName(pair.second);
    return json;
}

DataJSON Channels(const ParserChannelBindings& channels)
{
    DataJSON bindings = DataJSON::array();
    // Inputs without a source are left out, so "input" has to be read from each binding and not
    // taken from its position in the array.
    for (int input = 0; input < kVertexCompCount; ++input)
    {
        ShaderChannel source = channels.GetSourceForTarget((VertexComponent)input);
        if (source != kShaderChannelNone)
            bindings.push_back({{"source", (int)source}, {"input", input}});
    }
    // The JSON library turns a brace list into an object when each element is a pair that starts
    // with a string, and into an array otherwise. This return relies on the first rule, "blend"
    // and "blendOp" in State on the second.
    return {{"bindings", bindings}, {"targetMask", channels.GetTargetMap()}, {"sourceMask", channels.GetSourceMap()}};
}

DataJSON State(const ParserState& state)
{
    DataJSON json;
    json["name"] = state.name;
    json["zTest"] = state.depthFunc;
    json["alphaTest"] = state.alphaTestFunc;
    json["alphaRef"] = FloatParam(state.alphaRef);
    json["shininess"] = FloatParam(state.shininess);
    json["cull"] = state.cullMode;
    json["zWrite"] = state.depthWrite;
    json["lighting"] = state.lighting;
    json["alphaToMask"] = state.alphaToMask;
    json["blend"] = {state.srcBlend, state.dstBlend, state.srcBlendAlpha, state.dstBlendAlpha};
    json["blendOp"] = {state.blendOp, state.blendOpAlpha};
    json["colorMask"] = state.colorMask;
    json["color"] = VectorParam(state.color);
    json["diffuse"] = VectorParam(state.diffuse);
    json["ambient"] = VectorParam(state.ambient);
    json["specular"] = VectorParam(state.specular);
    json["emission"] = VectorParam(state.emission);
    json["separateSpecular"] = state.separateSpecular;
    json["fogStart"] = FloatParam(state.fogStart);
    json["fogEnd"] = FloatParam(state.fogEnd);
    json["fogDensity"] = FloatParam(state.fogDensity);
    json["fogColor"] = VectorParam(state.fogColor);
    json["fogMode"] = state.fogMode;
    // These two go through Float and not FloatParam, so they are printed as numbers and never as a
    // property name.
    json["offset"] = {Float(state.offsetFactor), Float(state.offsetUnits)};
    json["colorMaterial"] = state.colorMaterial;
    json["channels"] = Channels(state.channels);
    json["tags"] = Tags(state.tags);
    json["lod"] = state.lod;
    return json;
}

DataJSON Stage(const ParserTextureStage& stage)
{
    // texture and matrix are null when the stage names no property. constantColor is printed
    // either way, so a reader has to look at hasConstantColor before using it.
    return {{"texture", PropertyName(stage.texture)},
            {"matrix", PropertyName(stage.matrix)},
            {"colorCombiner", stage.colorCombiner},
            {"alphaCombiner", stage.alphaCombiner},
            {"constantColor", VectorParam(stage.constantColor)},
            {"hasConstantColor", stage.hasConstantColor}};
}

// A template, so that a program's own parameters and those of a constant buffer share one form
// whatever container holds them; MatrixParams does the same for matrices.
template<class List>
DataJSON ValueParams(const List& params)
{
    DataJSON json = DataJSON::array();
    for (const ParserValueParam& param : params)
        json.push_back({{"name", param.name}, {"index", param.index}, {"count", param.count}});
    return json;
}

template<class List>
DataJSON MatrixParams(const List& params)
{
    DataJSON json = DataJSON::array();
    for (const ParserMatrixParam& param : params)
        json.push_back({{"name", param.name}, {"index", param.index}, {"rows", param.rows}});
    return json;
}

DataJSON SubProgram(const ParserSubProgram& program)
{
    DataJSON textures = DataJSON::array();
    for (const ParserTextureParam& param : program.textureParams)
        textures.push_back({{"name", param.name}, {"index", param.index}, {"dimension", param.dimension}});
    DataJSON buffers = DataJSON::array();
    for (const ParserConstantBuffer& buffer : program.constantBuffers)
    {
        buffers.push_back({{"name", buffer.name},
                           {"size", buffer.size},
                           {"params", ValueParams(buffer.valueParams)},
                           {"matrices", MatrixParams(buffer.matrixParams)}});
    }
    // Kept apart from the buffers above: those entries give size and contents, these give the
    // index, and both carry a name.
    DataJSON bindings = DataJSON::array();
    for (const ParserConstantBufferBinding& binding : program.constantBufferBindings)
        bindings.push_back({{"name", binding.name}, {"index", binding.index}});
    return {{"source", program.source},
            {"channels", Channels(program.channels)},
            {"keywords", program.keywords},
            {"params", ValueParams(program.valueParams)},
            {"matrices", MatrixParams(program.matrixParams)},
            {"textures", textures},
            {"constantBuffers", buffers},
            {"constantBufferBindings", bindings}};
}

DataJSON Pass(const ParserBasePass& base)
{
    DataJSON json;
    json["kind"] = (int)base.kind;
    // kind decides which class base is cast to, without a check at run time, so it must match the
    // real type of the pass. A kind with no case here prints only its number.
    switch (base.kind)
    {
    case kParserPassNormal:
    {
        const ParserPass& pass = static_cast<const ParserPass&>(base);
        // State prints name and tags once more; here they stand under the same keys as in a grab
        // pass.
        json["name"] = pass.state.name;
        json["tags"] = Tags(pass.state.tags);
        json["state"] = State(pass.state);
        DataJSON stages = DataJSON::array();
        for (const ParserTextureStage& stage : pass.stages)
            stages.push_back(Stage(stage));
        json["stages"] = stages;
        // Indexed by slot, so the order must follow the parser's slots. If kProgramSlotCount
        // grows, a name has to be added as well: the new element would otherwise be a null pointer
        // used as a key.
        static const char* const kSlotNames[ParserPass::kProgramSlotCount] = {"slot0", "vp", "fp"};
        DataJSON programs = DataJSON::object();
        for (int slot = 0; slot < ParserPass::kProgramSlotCount; ++slot)
        {
            // An empty slot gets no key: a pass with a program in slot 1 only prints "programs"
            // with just "vp".
            if (pass.programs[slot] == nullptr)
                continue;
            DataJSON variants = DataJSON::array();
            for (const ParserSubProgram* program : pass.programs[slot]->subPrograms)
                variants.push_back(SubProgram(*program));
            programs[kSlotNames[slot]] = variants;
        }
        json["programs"] = programs;
        break;
    }
    case kParserPassUse: json["name"] = static_cast<const ParserUsePass&>(base).name; break;
    case kParserPassGrab:
    {
        const ParserGrabPass& pass = static_cast<const ParserGrabPass&>(base);
        json["name"] = pass.name;
        json["texture"] = pass.textureName;
        json["tags"] = Tags(pass.tags);
        break;
    }
    }
    return json;
}

DataJSON Property(const ParserProperty& property)
{
    DataJSON json = {{"name", property.name},
                     {"description", property.description},
                     {"kind", property.kind},
                     {"values", {Float(property.values[0]), Float(property.values[1]), Float(property.values[2]),
                                 Float(property.values[3])}}};
    // The four values are printed for every kind of property, the "texture" object only for
    // textures.
    if (property.kind == kParserPropertyTexture)
    {
        json["texture"] = {{"name", property.texture.textureName},
                           {"dimension", property.texture.dimension},
                           {"texGen", property.texture.texGen},
                           {"matrix", property.texture.matrixName}};
    }
    return json;
}

DataJSON Messages(const ShaderErrors& errors)
{
    DataJSON json = DataJSON::array();
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
    {
        DataJSON message = {{"line", entry.line}, {"message", entry.message}, {"warning", entry.warning}};
        // The key is missing, not empty, when the message names no file.
        if (!entry.file.empty())
            message["file"] = entry.file;
        json.push_back(message);
    }
    return json;
}

bool ReadWholeFile(const char* path, std::string* text)
{
    // Binary mode hands the parser the bytes as they are on disk, with no line ending translated.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    std::ostringstream contents;
    contents << stream.rdbuf();
    // An empty file makes the insertion above set a fail bit on contents, not on stream, so it
    // still counts as read and gives an empty text.
    if (stream.bad())
        return false;
    *text = contents.str();
    return true;
}

bool ParsePlatform(const char* text, int* platform)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "9" passes, while "9x" stops at the x and "" has no digits
    // at all. The range check matters where long is wider than int. Negative numbers are accepted.
    if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    *platform = (int)value;
    return true;
}
} // namespace

DataJSON ShaderParseToJSON(const ParserShader* shader, const ShaderErrors& errors)
{
    DataJSON json = DataJSON::object();
    // Without a shader the result holds only "messages", so a reader can tell a failed parse by
    // the missing "name".
    if (shader != nullptr)
    {
        json["name"] = shader->name;
        json["fallback"] = shader->fallback;
        json["fallbackOff"] = shader->fallbackOff;
        DataJSON dependencies = DataJSON::array();
        for (const auto& dependency : shader->dependencies)
            dependencies.push_back({{"name", dependency.first}, {"shader", dependency.second}});
        json["dependencies"] = dependencies;
        DataJSON properties = DataJSON::array();
        for (const ParserProperty& property : shader->properties)
            properties.push_back(Property(property));
        json["properties"] = properties;
        DataJSON subShaders = DataJSON::array();
        for (const ParserSubShader* subShader : shader->subShaders)
        {
            DataJSON passes = DataJSON::array();
            for (const ParserBasePass* pass : subShader->passes)
                passes.push_back(Pass(*pass));
            subShaders.push_back({{"lod", subShader->lod}, {"tags", Tags(subShader->tags)}, {"passes", passes}});
        }
        json["subShaders"] = subShaders;
    }
    json["messages"] = Messages(errors);
    return json;
}

int RunShaderCommand(int argc, const char* const* argv, FILE* out)
{
    int platform = kShaderPlatformGLES;
    bool usage = argc != 3 && argc != 5;
    // argc is tested first, as argv[3] and argv[4] are there only in the five-argument form.
    if (argc == 5 && (std::strcmp(argv[3], "--platform") != 0 || !ParsePlatform(argv[4], &platform)))
        usage = true;
    if (usage)
    {
        std::fputs("usage: orrex-data shader FILE [--platform N]\n", stderr);
        return 2;
    }

    std::string text;
    if (!ReadWholeFile(argv[2], &text))
    {
        std::fprintf(stderr, "orrex-data: cannot read '%s'\n", argv[2]);
        return 1;
    }
    ShaderErrors errors;
    ParserShader* shader = RunShaderParser(text.data(), text.size(), platform, errors);
    DataJSON json = ShaderParseToJSON(shader, errors);
    ORREX_DELETE(shader, kMemRenderer);
    // Shader text may hold bytes that are not UTF-8, on which dump throws by default; with replace
    // each bad sequence prints as the replacement character.
    std::string printed = json.dump(2, ' ', false, DataJSON::error_handler_t::replace);
    std::fprintf(out, "%s\n", printed.c_str());
    // Output is buffered, so a full disk may show only at the flush; without this test a cut-off
    // dump could end with exit code 0.
    if (std::fflush(out) != 0)
        return 1;
    // The JSON is printed for a shader with errors too, so a caller that gets 1 may still find the
    // messages in the output. Wrong usage returns 2 before anything is read.
    return errors.HasErrors() ? 1 : 0;
}
