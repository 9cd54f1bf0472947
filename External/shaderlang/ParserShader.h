#pragma once
// The parse tree of one shader text: what the grammar builds and the back
// end turns into a runtime shader. Each node owns the nodes below it; the
// whole tree goes with its ParserShader. Main thread only.

#include "Runtime/Shaders/ParserState.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TextureStage.h"

#include <string>
#include <utility>

namespace ShaderLang
{
// The texture stage of a parsed pass is the runtime record itself.
typedef TextureStage ParserTextureStage;

struct ParserTextureDefault
{
    std::string matrixName;  // texture-matrix property, empty for none
    std::string textureName; // default texture ("white", ...)
    int dimension = 5;       // as TEXTURE_DIMENSION; 5 any
    int texGen = 0;          // texture-coordinate generation mode, 0 none
};

enum ParserPropertyKind
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

struct ParserProperty
{
    std::string name;
    std::string description;
    int kind = kParserPropertyFloat;
    // Colour and vector: x, y, z, w; float: the default first; range: the
    // default, minimum and maximum.
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ParserTextureDefault texture;
};

// A float (1 component) or vector (4) parameter of a program.
struct ParserValueParam
{
    std::string name;
    int index;
    int count;
};
struct ParserMatrixParam
{
    std::string name;
    int index;
    int rows;
};
struct ParserTextureParam
{
    std::string name;
    int index;
    int dimension;
};
struct ParserConstantBuffer
{
    std::string name;
    vector_labeled<ParserValueParam, kMemRenderer> valueParams;
    vector_labeled<ParserMatrixParam, kMemRenderer> matrixParams;
    int size = 0;
};
struct ParserConstantBufferBinding
{
    std::string name;
    int index;
};

// One variant of a program: its text, the bindings and keyword set it was
// made for, and the parameters it reads.
struct ParserSubProgram
{
    ParserSubProgram();

    std::string source;
    ParserChannelBindings channels;
    ShaderKeywordSet keywords = 0;
    vector_labeled<ParserValueParam, kMemRenderer> valueParams;
    vector_labeled<ParserMatrixParam, kMemRenderer> matrixParams;
    vector_labeled<ParserTextureParam, kMemRenderer> textureParams;
    vector_labeled<ParserConstantBuffer, kMemRenderer> constantBuffers;
    vector_labeled<ParserConstantBufferBinding, kMemRenderer> constantBufferBindings;
};

// The variants of one program slot; owns them.
struct ParserSubProgramList
{
    ParserSubProgramList() = default;
    ~ParserSubProgramList();
    ParserSubProgramList(const ParserSubProgramList&) = delete;
    ParserSubProgramList& operator=(const ParserSubProgramList&) = delete;

    vector_labeled<ParserSubProgram*, kMemRenderer> subPrograms;
};

enum ParserPassKind
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

struct ParserBasePass
{
    explicit ParserBasePass(ParserPassKind kind) : kind(kind) {}
    virtual ~ParserBasePass() {}
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;

    ParserPassKind kind;
};

struct ParserPass : ParserBasePass
{
    enum
    {
        kProgramSlotCount = 3, // slot 1 vertex, slot 2 fragment; 0 unused
        kVertexProgramSlot = 1,
        kFragmentProgramSlot = 2,
    };
    explicit ParserPass(const ParserState& state);
    ~ParserPass() override;

    ParserState state;
    vector_labeled<ParserTextureStage, kMemRenderer> stages;
    ParserSubProgramList* programs[kProgramSlotCount] = {nullptr, nullptr, nullptr};
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kParserPassUse) {}
    std::string name; // "shader/pass", as written
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    std::string name;        // upper case
    std::string textureName; // as written, empty for the shared grab texture
    ShaderTagMap tags;
};

struct ParserSubShader
{
    ParserSubShader() = default;
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;

    vector_labeled<ParserBasePass*, kMemRenderer> passes;
    ShaderTagMap tags;
    int lod = 0;
};

struct ParserShader
{
    ParserShader() = default;
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;

    vector_labeled<ParserProperty, kMemRenderer> properties;
    vector_labeled<ParserSubShader*, kMemRenderer> subShaders;
    std::string name;
    std::string fallback; // empty for none
    // (dependency name, shader name)
    vector_labeled<std::pair<std::string, std::string>, kMemRenderer> dependencies;
    bool fallbackOff = false;
};
} // namespace ShaderLang
