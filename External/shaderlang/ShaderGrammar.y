/* Grammar of the shader language; bison makes ShaderGrammar.cpp and
   ShaderGrammar.h from it at build time. An LALR(1) grammar without error
   recovery: the first syntax error ends the parse. The parser stack starts
   with room for 200 entries and doubles up to 10,000 ("memory exhausted"
   beyond), so nesting depth is bounded by the stack and nothing recurses.

   Render-state commands work on the top of the state stack; Category,
   SubShader, Pass, Material and Fog blocks push a copy of it. */

%code requires {
#include "External/shaderlang/ParserShader.h"

// Plain-data forms of the parameter records for the value stack.
struct GrammarFloatParam
{
    float value;
    int32_t name;
};
struct GrammarVectorParam
{
    GrammarFloatParam components[4];
    int32_t name;
};
struct GrammarVector
{
    float values[4];
};

typedef vector_labeled<ShaderLang::ParserProperty, kMemRenderer> ParserPropertyList;
typedef vector_labeled<ShaderLang::ParserBasePass*, kMemRenderer> ParserPassList;
typedef vector_labeled<ShaderLang::ParserTextureStage, kMemRenderer> ParserStageList;

// The value stack holds only pointers and plain records, so the parser may
// grow it by copying bytes.
#define SHADERGRAMMAR_STYPE_IS_TRIVIAL 1
}

%code {
#include "External/shaderlang/ShaderParser.h"
#include "External/shaderlang/ShaderParserGlobals.h"
#include "External/shaderlang/ShaderScanner.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstdlib>
#include <cstring>

using namespace ShaderLang;

namespace
{
int shadergrammar_lex()
{
    return NextToken();
}

void shadergrammar_error(const char* message)
{
    ReportParseError(message);
}

ShaderParserGlobals& G()
{
    return GetShaderParserGlobals();
}

ParserState& Top()
{
    return G().states.back();
}

void PushState()
{
    ParserState copy = G().states.back();
    G().states.push_back(std::move(copy));
}

void PopState()
{
    G().states.pop_back();
}

// Takes a scanned text and frees it.
std::string TakeText(char* text)
{
    std::string result(text);
    std::free(text);
    return result;
}

int NumberToInt(float value)
{
    return FloatToInt32Saturated(value);
}

FastPropertyName TakePropertyName(char* text)
{
    FastPropertyName name(text);
    std::free(text);
    return name;
}

ShaderFloatParam ToFloatParam(const GrammarFloatParam& param)
{
    ShaderFloatParam result(param.value);
    result.name = FastPropertyName(param.name);
    return result;
}

ShaderVectorParam ToVectorParam(const GrammarVectorParam& param)
{
    ShaderVectorParam result;
    for (int i = 0; i < 4; ++i)
        result.components[i] = ToFloatParam(param.components[i]);
    result.name = FastPropertyName(param.name);
    return result;
}

GrammarFloatParam ConstantParam(float value)
{
    GrammarFloatParam param = {value, -1};
    return param;
}

uint32_t CombinerWord(int scale, int a, int operation, int b)
{
    return ((uint32_t)scale << 24) | ((uint32_t)a << 16) | ((uint32_t)operation << 8) | (uint32_t)b;
}

void InsertTagsKeepingFirst(ShaderTagMap& tags, const ShaderTagMap& pairs)
{
    for (const auto& pair : pairs)
        tags.insert(pair);
}

bool IsValidChannelBinding(int source, int input)
{
    if (input >= 13 && input <= 28)
        return true;
    if (source == kShaderChannelVertex)
        return input == kVertexCompVertex;
    if (source == kShaderChannelNormal)
        return input == kVertexCompNormal;
    if (source == kShaderChannelColor)
        return input == kVertexCompColor;
    if (source >= kShaderChannelTexCoord0 && source <= kShaderChannelTangent)
        return input >= kVertexCompTexCoord && input <= kVertexCompTexCoord7;
    return false;
}

void StoreProgram(char* typeText, ParserSubProgramList* list)
{
    std::string type = TakeText(typeText);
    int slot = type == "vp" ? ParserPass::kVertexProgramSlot : type == "fp" ? ParserPass::kFragmentProgramSlot : -1;
    if (slot < 0)
    {
        G().errors->AddShaderError("Shader program had errors", CurrentLine(), false);
        ORREX_DELETE(list, kMemRenderer);
        return;
    }
    ParserSubProgramList*& stored = G().programSlots[slot];
    if (stored != nullptr)
    {
        G().errors->AddShaderError(FormatString("Shader program of type '%s' already exists", type.c_str()),
                                   CurrentLine(), false);
        ORREX_DELETE(stored, kMemRenderer);
    }
    stored = list;
}

void ClearProgramSlots()
{
    for (ParserSubProgramList*& slot : G().programSlots)
    {
        ORREX_DELETE(slot, kMemRenderer);
        slot = nullptr;
    }
}

// FLOAT, VECTOR and MATRIX lines go to the last constant buffer once there
// is one.
vector_labeled<ParserValueParam, kMemRenderer>& ValueParamsOf(ParserSubProgram& program)
{
    if (program.constantBuffers.empty())
        return program.valueParams;
    return program.constantBuffers.back().valueParams;
}

vector_labeled<ParserMatrixParam, kMemRenderer>& MatrixParamsOf(ParserSubProgram& program)
{
    if (program.constantBuffers.empty())
        return program.matrixParams;
    return program.constantBuffers.back().matrixParams;
}

void AddValueParam(ParserSubProgram* program, float index, char* name, int count)
{
    std::string text = TakeText(name);
    if (program != nullptr)
        ValueParamsOf(*program).push_back({text, NumberToInt(index), count});
}

void AddMatrixParam(ParserSubProgram* program, float index, char* name, int rows)
{
    std::string text = TakeText(name);
    if (program != nullptr)
        MatrixParamsOf(*program).push_back({text, NumberToInt(index), rows});
}

void AddTextureParam(ParserSubProgram* program, int index, char* name, int dimension)
{
    std::string text = TakeText(name);
    if (program != nullptr)
        program->textureParams.push_back({text, index, dimension});
}

ParserProperty* MakeProperty(char* name, char* description, int kind)
{
    ParserProperty* property = ORREX_NEW(ParserProperty, kMemRenderer)();
    property->name = TakeText(name);
    property->description = TakeText(description);
    property->kind = kind;
    return property;
}

void AppendProperty(ParserPropertyList* list, ParserProperty* property)
{
    list->push_back(*property);
    ORREX_DELETE(property, kMemRenderer);
}

void AddChannelBinding(ParserChannelBindings& bindings, char* sourceName, int input);

void SetVectorValues(ParserProperty* property, const GrammarVector& vector)
{
    for (int i = 0; i < 4; ++i)
        property->values[i] = vector.values[i];
}
} // namespace
}

%define api.prefix {shadergrammar_}
%define api.token.prefix {TOK_}

%union {
    int intValue;
    float floatValue;
    char* text;
    uint64_t keywords;
    uint32_t combiner;
    GrammarFloatParam floatParam;
    GrammarVectorParam vectorParam;
    GrammarVector vector;
    ParserPropertyList* properties;
    ShaderLang::ParserTextureDefault* textureDefault;
    ShaderLang::ParserSubShader* subShader;
    ParserPassList* passes;
    ShaderLang::ParserBasePass* pass;
    ShaderLang::ParserGrabPass* grabPass;
    ShaderLang::ShaderTagMap* tags;
    ShaderLang::ParserSubProgramList* subPrograms;
    ShaderLang::ParserSubProgram* subProgram;
    ShaderLang::ParserChannelBindings* bindings;
    ParserStageList* stages;
    ShaderLang::ParserTextureStage* stage;
}

%token PROPERTIES RANGE BIND BINDCHANNELS TAGS LOD SHADER SUBSHADER CATEGORY FALLBACK DEPENDENCY
%token ON OFF SEPARATESPECULAR OFFSET NAME ZWRITE ZTEST ALPHATEST FOG COLORMASK ALPHATOMASK CULL
%token MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS BLEND BLENDOP COLORMATERIAL COLOR LIGHTING
%token PASS GRABPASS USEPASS SETTEXTURE PROGRAM SUBPROGRAM FLOAT VECTOR MATRIX KEYWORDS CONSTBUFFER BINDCB
%token MODE DENSITY STAGE_CONSTANT_COLOR COMBINE STAGE_ONE QUAD DOUBLE LERP DOT3 DOT3RGBA LIGHTMAPMODE TEXGEN
%token <intValue> CULL_MODE BLEND_FACTOR BLEND_OPERATION TEXTURE_DIMENSION COMPARE_FUNCTION COLOR_MASK FOG_MODE
%token <intValue> COLOR_MATERIAL_MODE COMBINER_SOURCE TEXGEN_MODE CHANNEL
%token <floatValue> NUMBER
%token <text> STRING IDENTIFIER BRACKETED_NAME

%type <properties> properties_block property_list
%type <textureDefault> texture_options
%type <vector> vector_literal
%type <subShader> subshader_block
%type <passes> pass_list
%type <pass> pass_block
%type <grabPass> grab_items
%type <tags> tag_list
%type <subPrograms> subprogram_list
%type <subProgram> subprogram_body
%type <keywords> keyword_list
%type <bindings> bind_list
%type <stages> stage_list
%type <stage> texture_stage stage_items
%type <combiner> combiner_expr
%type <intValue> combiner_operand combiner_scale combiner_operator on_off
%type <floatParam> float_param
%type <vectorParam> vector_param

/* Whatever a failed parse leaves on its stack is freed. */
%destructor { std::free($$); } <text>
%destructor { ORREX_DELETE($$, kMemRenderer); } <properties> <textureDefault> <subShader> <pass> <grabPass> <tags> <subPrograms> <subProgram> <bindings> <stages> <stage>
%destructor {
    if ($$ != nullptr)
    {
        for (ShaderLang::ParserBasePass* pass : *$$)
            ORREX_DELETE(pass, kMemRenderer);
    }
    ORREX_DELETE($$, kMemRenderer);
} <passes>

%start shader_block

%%

shader_block
    : SHADER STRING
        {
            std::string name = TakeText($2);
            $2 = nullptr; // the symbol stays on the stack until the shader ends
            G().shader->name = name;
            SetCurrentShaderName(name);
        }
      '{' properties_block
        {
            if ($5 != nullptr)
            {
                G().shader->properties = *$5;
                ORREX_DELETE($5, kMemRenderer);
                $5 = nullptr; // the symbol stays on the stack until the shader ends
            }
        }
      shader_items '}'
    ;

shader_items
    : %empty
    | shader_items category_block
    | shader_items subshader_block { G().shader->subShaders.push_back($2); }
    | shader_items fallback_item
    ;

category_block
    : CATEGORY '{' { PushState(); } state_commands shader_items '}' { PopState(); }
    ;

subshader_block
    : SUBSHADER '{' { PushState(); } pass_list '}'
        {
            ParserSubShader* subShader = ORREX_NEW(ParserSubShader, kMemRenderer)();
            subShader->passes = *$4;
            ORREX_DELETE($4, kMemRenderer);
            subShader->tags = Top().tags;
            subShader->lod = Top().lod;
            PopState();
            $$ = subShader;
        }
    ;

fallback_item
    : FALLBACK STRING { G().shader->fallback = TakeText($2); }
    | FALLBACK STRING ',' NUMBER { G().shader->fallback = TakeText($2); }
    | FALLBACK OFF { G().shader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING
        {
            std::string name = TakeText($2);
            G().shader->dependencies.push_back(std::make_pair(name, TakeText($4)));
        }
    ;

pass_list
    : state_commands pass_block
        {
            $$ = ORREX_NEW(ParserPassList, kMemRenderer)();
            $$->push_back($2);
        }
    | pass_list state_commands pass_block { $$ = $1; $$->push_back($3); }
    ;

pass_block
    : PASS '{'
        {
            PushState();
            ClearProgramSlots();
        }
      state_commands stage_list '}'
        {
            ParserPass* pass = ORREX_NEW(ParserPass, kMemRenderer)(Top());
            for (int i = 0; i < ParserPass::kProgramSlotCount; ++i)
            {
                pass->programs[i] = G().programSlots[i];
                G().programSlots[i] = nullptr;
            }
            pass->stages = *$5;
            ORREX_DELETE($5, kMemRenderer);
            PopState();
            $$ = pass;
        }
    | GRABPASS '{' grab_items '}' { $$ = $3; }
    | USEPASS STRING
        {
            ParserUsePass* pass = ORREX_NEW(ParserUsePass, kMemRenderer)();
            pass->name = TakeText($2);
            $$ = pass;
        }
    ;

grab_items
    : %empty { $$ = ORREX_NEW(ParserGrabPass, kMemRenderer)(); }
    | grab_items TAGS '{' tag_list '}'
        {
            $$ = $1;
            InsertTagsKeepingFirst($$->tags, *$4);
            ORREX_DELETE($4, kMemRenderer);
        }
    | grab_items NAME STRING { $$ = $1; $$->name = ToUpper(TakeText($3)); }
    | grab_items STRING { $$ = $1; $$->textureName = TakeText($2); }
    ;

tag_list
    : %empty { $$ = ORREX_NEW(ShaderTagMap, kMemRenderer)(); }
    | tag_list IDENTIFIER '=' IDENTIFIER
        {
            $$ = $1;
            int name = GetShaderTagID(TakeText($2));
            (*$$)[name] = GetShaderTagID(TakeText($4));
        }
    | tag_list STRING '=' STRING
        {
            $$ = $1;
            int name = GetShaderTagID(TakeText($2));
            (*$$)[name] = GetShaderTagID(TakeText($4));
        }
    ;

properties_block
    : %empty { $$ = nullptr; }
    | PROPERTIES '{' property_list '}' { $$ = $3; }
    ;

property_list
    : %empty { $$ = ORREX_NEW(ParserPropertyList, kMemRenderer)(); }
    | property_list IDENTIFIER '(' STRING ',' COLOR ')' '=' vector_literal
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyColor);
            SetVectorValues(property, $9);
            AppendProperty($1, property);
            $$ = $1;
        }
    | property_list IDENTIFIER '(' STRING ',' FLOAT ')' '=' vector_literal
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyVector);
            SetVectorValues(property, $9);
            AppendProperty($1, property);
            $$ = $1;
        }
    | property_list IDENTIFIER '(' STRING ',' VECTOR ')' '=' vector_literal
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyVector);
            SetVectorValues(property, $9);
            AppendProperty($1, property);
            $$ = $1;
        }
    | property_list IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyFloat);
            property->values[0] = $9;
            AppendProperty($1, property);
            $$ = $1;
        }
    | property_list IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyRange);
            property->values[0] = $14;
            property->values[1] = $8;
            property->values[2] = $10;
            AppendProperty($1, property);
            $$ = $1;
        }
    | property_list IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyTexture);
            property->texture.textureName = TakeText($9);
            property->texture.dimension = $6;
            AppendProperty($1, property);
            $$ = $1;
        }
    | property_list IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING '{' texture_options '}'
        {
            ParserProperty* property = MakeProperty($2, $4, kParserPropertyTexture);
            property->texture = *$11;
            ORREX_DELETE($11, kMemRenderer);
            property->texture.textureName = TakeText($9);
            property->texture.dimension = $6;
            AppendProperty($1, property);
            $$ = $1;
        }
    ;

texture_options
    : %empty { $$ = ORREX_NEW(ParserTextureDefault, kMemRenderer)(); }
    | texture_options TEXTURE_DIMENSION { $$ = $1; $$->dimension = $2; }
    | texture_options TEXGEN TEXGEN_MODE { $$ = $1; $$->texGen = $3; }
    | texture_options MATRIX BRACKETED_NAME { $$ = $1; $$->matrixName = TakeText($3); }
    | texture_options LIGHTMAPMODE { $$ = $1; }
    ;

vector_literal
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = GrammarVector{{$2, $4, $6, $8}}; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = GrammarVector{{$2, $4, $6, 1.0f}}; }
    ;

subprogram_list
    : %empty { $$ = ORREX_NEW(ParserSubProgramList, kMemRenderer)(); }
    | subprogram_list SUBPROGRAM STRING '{'
        {
            std::string platforms = TakeText($3);
            $3 = nullptr; // the symbol stays on the stack until the body ends
            G().skipSubProgram = IsSubProgramSkipped(G().platform, platforms);
        }
      subprogram_body '}'
        {
            $$ = $1;
            if ($6 != nullptr)
                $$->subPrograms.push_back($6);
            G().skipSubProgram = false;
        }
    | subprogram_list SUBPROGRAM '{' subprogram_body '}'
        {
            $$ = $1;
            if ($4 != nullptr)
                $$->subPrograms.push_back($4);
        }
    ;

/* A skipped sub-program has a null body; its lines still free their texts. */
subprogram_body
    : %empty { $$ = G().skipSubProgram ? nullptr : ORREX_NEW(ParserSubProgram, kMemRenderer)(); }
    | subprogram_body STRING
        {
            $$ = $1;
            std::string source = TakeText($2);
            if ($$ != nullptr)
                $$->source = source;
        }
    | subprogram_body BIND STRING CHANNEL
        {
            $$ = $1;
            // A name that is none of the six channels binds nothing.
            int source = ChannelAssigns::ChannelNameToSource(TakeText($3).c_str());
            if ($$ != nullptr && source != kShaderChannelNone)
                $$->channels.Bind((ShaderChannel)source, (VertexComponent)$4);
        }
    | subprogram_body FLOAT NUMBER BRACKETED_NAME { $$ = $1; AddValueParam($$, $3, $4, 1); }
    | subprogram_body VECTOR NUMBER BRACKETED_NAME { $$ = $1; AddValueParam($$, $3, $4, 4); }
    | subprogram_body MATRIX NUMBER BRACKETED_NAME { $$ = $1; AddMatrixParam($$, $3, $4, 4); }
    | subprogram_body MATRIX NUMBER BRACKETED_NAME NUMBER { $$ = $1; AddMatrixParam($$, $3, $4, NumberToInt($5)); }
    | subprogram_body SETTEXTURE NUMBER BRACKETED_NAME TEXTURE_DIMENSION
        {
            $$ = $1;
            AddTextureParam($$, NumberToInt($3), $4, $5);
        }
    | subprogram_body SETTEXTURE BRACKETED_NAME TEXTURE_DIMENSION
        {
            $$ = $1;
            AddTextureParam($$, $$ != nullptr ? (int)$$->textureParams.size() : 0, $3, $4);
        }
    | subprogram_body KEYWORDS '{' keyword_list '}'
        {
            $$ = $1;
            if ($$ != nullptr)
                $$->keywords = $4;
        }
    | subprogram_body CONSTBUFFER STRING NUMBER
        {
            $$ = $1;
            std::string name = TakeText($3);
            if ($$ != nullptr)
            {
                $$->constantBuffers.push_back(ParserConstantBuffer());
                $$->constantBuffers.back().name = name;
                $$->constantBuffers.back().size = NumberToInt($4);
            }
        }
    | subprogram_body BINDCB STRING NUMBER
        {
            $$ = $1;
            std::string name = TakeText($3);
            if ($$ != nullptr)
                $$->constantBufferBindings.push_back({name, NumberToInt($4)});
        }
    ;

keyword_list
    : %empty { $$ = 0; }
    | keyword_list STRING { $$ = $1 | ShaderKeywordBit(GetShaderKeyword(TakeText($2))); }
    ;

state_commands
    : %empty
    | state_commands LOD NUMBER { Top().lod = NumberToInt($3); }
    | state_commands NAME STRING { Top().name = ToUpper(TakeText($3)); }
    | state_commands TAGS '{' tag_list '}'
        {
            InsertTagsKeepingFirst(Top().tags, *$4);
            ORREX_DELETE($4, kMemRenderer);
        }
    | state_commands BINDCHANNELS '{' bind_list '}'
        {
            Top().channels.MergeFrom(*$4);
            ORREX_DELETE($4, kMemRenderer);
        }
    | state_commands MATERIAL '{' material_commands '}'
        {
            ParserState& block = G().states[G().states.size() - 1];
            ParserState& outer = G().states[G().states.size() - 2];
            outer.ambient = block.ambient;
            outer.diffuse = block.diffuse;
            outer.specular = block.specular;
            outer.emission = block.emission;
            outer.shininess = block.shininess;
            PopState();
        }
    | state_commands FOG '{' fog_commands '}'
        {
            ParserState& block = G().states[G().states.size() - 1];
            ParserState& outer = G().states[G().states.size() - 2];
            outer.fogColor = block.fogColor;
            outer.fogMode = block.fogMode;
            outer.fogDensity = block.fogDensity;
            outer.fogStart = block.fogStart;
            outer.fogEnd = block.fogEnd;
            PopState();
        }
    | state_commands COLOR vector_param { Top().color = ToVectorParam($3); }
    | state_commands LIGHTING on_off { Top().lighting = $3 != 0; }
    | state_commands ALPHATOMASK on_off { Top().alphaToMask = $3 != 0; }
    | state_commands ZWRITE on_off { Top().depthWrite = $3 != 0; }
    | state_commands SEPARATESPECULAR on_off { Top().separateSpecular = $3 != 0; }
    | state_commands ZTEST COMPARE_FUNCTION { Top().depthFunc = $3; }
    | state_commands ZTEST OFF { Top().depthFunc = 0; }
    | state_commands COLORMATERIAL COLOR_MATERIAL_MODE { Top().colorMaterial = $3; }
    | state_commands COLORMASK COLOR_MASK { Top().colorMask = $3; }
    | state_commands ALPHATEST COMPARE_FUNCTION float_param
        {
            Top().alphaTestFunc = $3;
            Top().alphaRef = ToFloatParam($4);
        }
    | state_commands ALPHATEST OFF { Top().alphaTestFunc = 0; }
    | state_commands CULL CULL_MODE { Top().cullMode = $3; }
    | state_commands CULL OFF { Top().cullMode = 0; }
    | state_commands BLEND BLEND_FACTOR BLEND_FACTOR ',' BLEND_FACTOR BLEND_FACTOR
        {
            Top().srcBlend = $3;
            Top().dstBlend = $4;
            Top().srcBlendAlpha = $6;
            Top().dstBlendAlpha = $7;
        }
    | state_commands BLEND BLEND_FACTOR BLEND_FACTOR
        {
            Top().srcBlend = Top().srcBlendAlpha = $3;
            Top().dstBlend = Top().dstBlendAlpha = $4;
        }
    | state_commands BLEND OFF
        {
            Top().srcBlend = Top().srcBlendAlpha = 1;
            Top().dstBlend = Top().dstBlendAlpha = 0;
        }
    | state_commands BLENDOP BLEND_OPERATION ',' BLEND_OPERATION
        {
            Top().blendOp = $3;
            Top().blendOpAlpha = $5;
        }
    | state_commands BLENDOP BLEND_OPERATION { Top().blendOp = Top().blendOpAlpha = $3; }
    | state_commands OFFSET NUMBER ',' NUMBER
        {
            Top().offsetFactor = $3;
            Top().offsetUnits = $5;
        }
    | state_commands PROGRAM STRING '{' subprogram_list '}' { StoreProgram($3, $5); }
    ;

fog_commands
    : %empty { PushState(); }
    | fog_commands COLOR vector_param { Top().fogColor = ToVectorParam($3); }
    | fog_commands MODE FOG_MODE { Top().fogMode = $3; }
    | fog_commands DENSITY float_param { Top().fogDensity = ToFloatParam($3); }
    | fog_commands RANGE float_param ',' float_param
        {
            Top().fogStart = ToFloatParam($3);
            Top().fogEnd = ToFloatParam($5);
        }
    ;

material_commands
    : %empty { PushState(); }
    | material_commands AMBIENT vector_param { Top().ambient = ToVectorParam($3); }
    | material_commands DIFFUSE vector_param { Top().diffuse = ToVectorParam($3); }
    | material_commands SPECULAR vector_param { Top().specular = ToVectorParam($3); }
    | material_commands EMISSION vector_param { Top().emission = ToVectorParam($3); }
    | material_commands SHININESS float_param { Top().shininess = ToFloatParam($3); }
    ;

bind_list
    : BIND STRING ',' CHANNEL
        {
            $$ = ORREX_NEW(ParserChannelBindings, kMemRenderer)();
            AddChannelBinding(*$$, $2, $4);
        }
    | bind_list BIND STRING ',' CHANNEL { $$ = $1; AddChannelBinding(*$$, $3, $5); }
    ;

stage_list
    : %empty { $$ = ORREX_NEW(ParserStageList, kMemRenderer)(); }
    | stage_list texture_stage
        {
            $$ = $1;
            $$->push_back(*$2);
            ORREX_DELETE($2, kMemRenderer);
        }
    ;

texture_stage
    : SETTEXTURE BRACKETED_NAME
        {
            $$ = ORREX_NEW(ParserTextureStage, kMemRenderer)();
            $$->texture = TakePropertyName($2);
        }
    | SETTEXTURE BRACKETED_NAME '{' stage_items '}'
        {
            $$ = $4;
            $$->texture = TakePropertyName($2);
        }
    ;

stage_items
    : %empty { $$ = ORREX_NEW(ParserTextureStage, kMemRenderer)(); }
    | stage_items STAGE_CONSTANT_COLOR vector_param
        {
            $$ = $1;
            $$->constantColor = ToVectorParam($3);
            $$->hasConstantColor = true;
        }
    | stage_items COMBINE combiner_expr { $$ = $1; $$->colorCombiner = $$->alphaCombiner = $3; }
    | stage_items COMBINE combiner_expr ',' combiner_expr
        {
            $$ = $1;
            $$->colorCombiner = $3;
            // The alpha expression reads the alpha forms of its sources.
            $$->alphaCombiner = $5 | 0x00040004u;
        }
    | stage_items MATRIX BRACKETED_NAME { $$ = $1; $$->matrix = TakePropertyName($3); }
    ;

combiner_expr
    : combiner_operand combiner_scale { $$ = CombinerWord($2, $1, 0, 0); }
    | combiner_operand combiner_operator combiner_operand combiner_scale { $$ = CombinerWord($4, $1, $2, $3); }
    | combiner_operand '*' combiner_operand combiner_scale { $$ = CombinerWord($4, $1, 1, $3); }
    | combiner_operand '*' combiner_operand '+' combiner_operand combiner_scale
        {
            $$ = CombinerWord($6, $1, 0xA0 + $3, $5);
        }
    | combiner_operand '*' combiner_operand '+' '-' combiner_operand combiner_scale
        {
            $$ = CombinerWord($7, $1, 0xC0 + $3, $6);
        }
    | combiner_operand '*' combiner_operand '-' combiner_operand combiner_scale
        {
            $$ = CombinerWord($6, $1, 0xE0 + $3, $5);
        }
    ;

combiner_operand
    : STAGE_ONE '-' COMBINER_SOURCE { $$ = $3 + 8; }
    | COMBINER_SOURCE { $$ = $1; }
    ;

combiner_scale
    : %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

combiner_operator
    : '+' { $$ = 2; }
    | '+' '-' { $$ = 3; }
    | '-' { $$ = 4; }
    | DOT3 { $$ = 6; }
    | DOT3RGBA { $$ = 7; }
    | LERP '(' COMBINER_SOURCE ')' { $$ = 0x80 + $3; }
    ;

float_param
    : NUMBER { $$ = ConstantParam($1); }
    | BRACKETED_NAME
        {
            GrammarFloatParam param = {0.0f, TakePropertyName($1).index};
            $$ = param;
        }
    ;

on_off
    : ON { $$ = 1; }
    | OFF { $$ = 0; }
    ;

vector_param
    : '(' float_param ',' float_param ',' float_param ',' float_param ')'
        {
            $$.components[0] = $2;
            $$.components[1] = $4;
            $$.components[2] = $6;
            $$.components[3] = $8;
            $$.name = -1;
        }
    | '(' float_param ',' float_param ',' float_param ')'
        {
            $$.components[0] = $2;
            $$.components[1] = $4;
            $$.components[2] = $6;
            $$.components[3] = ConstantParam(1.0f);
            $$.name = -1;
        }
    | BRACKETED_NAME
        {
            for (int i = 0; i < 4; ++i)
                $$.components[i] = ConstantParam(0.0f);
            $$.name = TakePropertyName($1).index;
        }
    ;

%%

namespace
{
void AddChannelBinding(ParserChannelBindings& bindings, char* sourceName, int input)
{
    int source = ChannelAssigns::ChannelNameToSource(TakeText(sourceName).c_str());
    if (!IsValidChannelBinding(source, input))
    {
        G().errors->AddShaderError(FormatString("Invalid channel binding (%d to %d)", source, input), 0, false);
        return;
    }
    // An unknown name passes the check for generic attributes but has no
    // channel to feed it; it binds nothing.
    if (source != kShaderChannelNone)
        bindings.Bind((ShaderChannel)source, (VertexComponent)input);
}
} // namespace

int ShaderLang::Parse()
{
    return shadergrammar_parse();
}
