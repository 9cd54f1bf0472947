/*
 * Writes the GLSL source of both shader halves by appending text as the key directs. The vertex
 * half turns positions, texture coordinates, lights and fog distance into varyings; the fragment
 * half runs the colour through one block per texture stage, then applies fog and the alpha test.
 * Each combiner word is decoded by CombinerExpression and made into an assignment by
 * GenerateCombinerLineGLES20. The two texts are linked together, so varyings must be declared
 * alike in both, which is why StageVarying serves both generators.
 */
#include "Runtime/GfxDevice/opengles20/FixedFunctionShadersGLES20.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionKeyGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
enum CombinerChannel
{
    kChannelAll = 0,
    kChannelRGB = 1,
    kChannelAlpha = 2,
};

enum CombinerOperation
{
    kCombReplace = 0,
    kCombModulate = 1,
    kCombAdd = 2,
    kCombAddSigned = 3,
    kCombSubtract = 4,
    kCombDot3 = 6,
    kCombDot3RGBA = 7,
};

enum CombinerFunction
{
    kCombFuncLerp = 0,
    kCombFuncMultiplyAdd = 1,
    kCombFuncUnsupported = 2,
    kCombFuncMultiplySubtract = 3,
};

// This is also the top bit of the operation byte. When it is set, bits 8 to 14 no longer hold an
// operation but the third operand and the function.
const unsigned int kThreeOperandBit = 0x8000;

std::string Str(int value)
{
    return IntToString(value);
}

// Must be true whenever the generated main() reads eyePosition, which the spot-light calls, the
// fog distance and the reflected cube coordinates do. A case left out here would give a text that
// uses an undeclared variable.
bool NeedsEyePosition(const FixedFunctionKey& key)
{
    if (key.lighting && key.lightCount > 0 && !key.allLightsDirectional)
        return true;
    if (key.fogMode != 0)
        return true;
    for (int i = 0; i < key.stageCount; ++i)
    {
        if (key.texGen[i] == kTexGenCubeReflect)
            return true;
    }
    return false;
}

// "varying highp vec3 v_texCoord" and the like, without the stage number.
const char* StageVarying(const FixedFunctionKey& key, int stage)
{
    // The cube map is checked before the texture generation mode, in the same order as in
    // AppendStageCoordinates, so the varying declared is the one that gets written.
    if (key.cubeMap[stage])
        return "varying highp vec3 v_texCoord";
    if (key.texGen[stage] == kTexGenObject)
        return "varying highp vec4 v_texGenObjCoord";
    return "varying highp vec2 v_texCoord";
}

// Both tables are indexed by CombinerChannel: the suffix selects the written part of the colour,
// and the type gives constants the matching width.
const char* const kChannelSuffix[3] = {"", ".rgb", ".a"};
const char* const kChannelType[3] = {"vec4", "vec3", "float"};

std::string SourceName(int source, int stage)
{
    // The names prev and texture are locals that GenerateFragmentShaderGLES20 declares in every
    // stage block; the other two are a uniform and a varying.
    switch (source)
    {
    case 0: return "prev";
    case 1: return "texture";
    case 2: return "_glesTextureEnvColor" + Str(stage);
    case 3: return "v_color";
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        return "vec4(1.0)";
    }
}

// An operand with its modifier, swizzled for the channel.
std::string Operand(int source, int modifier, int stage, int channel)
{
    static const char* const kColorSwizzle[3] = {".rgba", ".rgb", ".a"};
    static const char* const kAlphaSwizzle[3] = {".aaaa", ".aaa", ".a"};
    std::string text = "(";
    // Bit 0 of the modifier selects alpha and bit 1 takes one minus the source, for modifiers 0 to
    // 3. The parentheses make the swizzle apply to the whole difference: source 1 with modifier 3
    // on the rgb channel gives "(vec4(1.0) - texture).aaa".
    if (modifier == 2 || modifier == 3)
        text += "vec4(1.0) - ";
    text += SourceName(source, stage);
    text += ")";
    if (modifier == 0 || modifier == 2)
        text += kColorSwizzle[channel];
    else if (modifier == 1 || modifier == 3)
        text += kAlphaSwizzle[channel];
    return text;
}

// Turns a combiner word into a GLSL expression as wide as the channel. From the low end the word
// holds source B (2 bits), modifier B (6), operation (8), source A (2) and modifier A (6); the top
// byte is the scale, applied by GenerateCombinerLineGLES20. For example 0x01010100 has operation
// 1, source A 1 and source B 0, and gives "(texture).rgba * (prev).rgba" on the whole colour. The
// channel is a reference because a dot3 operation widens it.
std::string CombinerExpression(int stage, int& channel, unsigned int word)
{
    int sourceB = word & 3;
    int modifierB = (word >> 2) & 63;
    int operation = (word >> 8) & 255;
    int sourceA = (word >> 16) & 3;
    int modifierA = (word >> 18) & 63;
    std::string a = Operand(sourceA, modifierA, stage, channel);
    std::string b = Operand(sourceB, modifierB, stage, channel);
    const char* type = kChannelType[channel];

    if (word & kThreeOperandBit)
    {
        int sourceC = (word >> 8) & 3;
        // Setting the lowest bit turns modifier 0 into 1 and 2 into 3, so the third operand is
        // read from the source's alpha even if the word asks for its colour.
        int modifierC = ((word >> 10) & 7) | 1;
        int function = (word >> 13) & 3;
        if (function == kCombFuncUnsupported)
        {
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            function = kCombFuncLerp;
        }
        if (function == kCombFuncLerp)
        {
            // mix() gives B at factor 0 and A at factor 1. The factor is requested on the alpha
            // channel and so is a single float, which mix() accepts for operands of any width.
            std::string c = Operand(sourceC, modifierC, stage, kChannelAlpha);
            return "mix(" + b + ", " + a + ", " + c + ")";
        }
        // Here the third operand is multiplied component by component, so it is repeated to the
        // channel's width, for example ".aaa" for rgb.
        std::string c = Operand(sourceC, modifierC, stage, channel);
        const char* sign = function == kCombFuncMultiplyAdd ? " + " : " - ";
        return "(" + a + " * " + c + sign + b + ")";
    }

    switch (operation)
    {
    case kCombReplace: return a;
    case kCombModulate: return a + " * " + b;
    case kCombAdd: return "(" + a + " + " + b + ")";
    case kCombAddSigned: return "(" + a + " + " + b + " - " + type + "(0.5)" + ")";
    case kCombSubtract: return "(" + a + " - " + b + ")";
    case kCombDot3:
        // The result is a vec4, so the caller must assign the whole colour whichever channel it
        // asked for. The operands are built again as rgb because a and b have the width of the
        // original channel. With every component of both at 1.0 the sum is 4 * (3 * 0.25) = 3.
        // Alpha is taken from operand A.
        channel = kChannelAll;
        return "vec4(vec3(4.0 * dot(" + Operand(sourceA, modifierA, stage, kChannelRGB) + " - vec3(0.5), " +
               Operand(sourceB, modifierB, stage, kChannelRGB) + " - vec3(0.5))), " +
               Operand(sourceA, modifierA, stage, kChannelAlpha) + ")";
    case kCombDot3RGBA:
        // As above, but the one dot product fills all four components, alpha included.
        channel = kChannelAll;
        return "vec4(4.0 * dot(" + Operand(sourceA, modifierA, stage, kChannelRGB) + " - vec3(0.5), " +
               Operand(sourceB, modifierB, stage, kChannelRGB) + " - vec3(0.5)))";
    default:
        ErrorString(FormatString("Error: Unsupported combiner operation %d\n", operation));
        // A constant of the channel's width keeps the generated text valid after the error has
        // been logged.
        return std::string(type) + "(1.0)";
    }
}

bool IsDot3(unsigned int word)
{
    // The three-operand bit is tested as well because CombinerExpression gives it precedence over
    // the operation.
    int operation = (word >> 8) & 255;
    return !(word & kThreeOperandBit) && (operation == kCombDot3 || operation == kCombDot3RGBA);
}

void AppendLightUniforms(std::string& text)
{
    text += "uniform vec4 glstate_lightmodel_ambient;\n";
    // Four sets are declared whatever the key's light count; GenerateVertexShaderGLES20 caps its
    // light calls at the same number.
    for (int i = 0; i < 4; ++i)
    {
        std::string n = Str(i);
        text += "uniform vec4 orrex_LightColor" + n + ";\n";
        text += "uniform vec4 orrex_LightPosition" + n + ";\n";
        text += "uniform vec4 glstate_light" + n + "_spotDirection;\n";
        text += "uniform vec4 orrex_LightAtten" + n + ";\n";
    }
    text += "uniform mat3 _glesNormalMatrix;\n";
}

// Appends the GLSL helpers that main() calls for each light. The diffuse argument is pasted in as
// source text and may be "vertexColor"; that is a local of main(), so it is handed down through
// all the helpers as a parameter.
void AppendLightFunctions(std::string& text, const FixedFunctionKey& key, const char* diffuse)
{
    text += "\nvec3 direction (vec4 from, vec4 to)\n";
    text += "{\n";
    // Multiplying each side by the other's w avoids a division and also covers w = 0. From
    // (1,2,3,1) to (4,6,3,1) the result is (3,4,0); a target with w = 0 is treated as a pure
    // direction.
    text += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    text += "}\n";

    text += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
    text += "{\n";
    text += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    text += std::string("    vec3 color = NdotL * ") + diffuse + ".rgb * light.diffuse.rgb;\n";
    if (key.separateSpecular)
    {
        // Surfaces facing away from the light get no highlight. The half vector uses the fixed
        // direction (0,0,1) for the viewer, so no eye position is needed and purely directional
        // lighting can do without one.
        text += "    if (NdotL > 0.0)\n";
        text += "    {\n";
        text += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        text += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        text += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
                "light.diffuse.rgb;\n";
        text += "    }\n";
    }
    text += "    return color;\n";
    text += "}\n";

    text += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    text += "{\n";
    // The position is used as the direction without normalizing, so a directional light has to
    // supply a unit vector.
    text += "    vec3 dirToLight = light.position.xyz;\n";
    text += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    text += "}\n";

    text += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    text += "{\n";
    text += "    vec3 dirToLight = direction(eyePosition, light.position);\n";
    text += "    float distSqr = dot(dirToLight, dirToLight);\n";
    // With atten.z at 0.25 and a distance of 2 the squared distance is 4 and the attenuation 1 /
    // (1 + 1) = 0.5. The squared length is then used again to normalize the direction.
    text += "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n";
    text += "    dirToLight *= inversesqrt(distSqr);\n";
    text += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    // atten.x is the cosine at which the cone fades to zero and atten.y the slope from there: with
    // 0.5 and 4, a rho of 0.625 gives 0.5 and 0.75 or more gives full light. With -1 and 1 the
    // value is at least 1 for any rho, so the light has no cone.
    text += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    text += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    text += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    text += "}\n";
}

void AppendStageCoordinates(std::string& text, const FixedFunctionKey& key, int stage)
{
    std::string b = Str(stage);
    std::string matrix = "glstate_matrix_texture" + b;
    if (key.cubeMap[stage])
    {
        text += "    v_texCoord" + b + " = " + "vec3(" + matrix + " * _glesMultiTexCoord" + b + ");\n";
        if (key.texGen[stage] == kTexGenCubeReflect)
        {
            // The normal arrives in the texture coordinate, already transformed by the texture
            // matrix, and is replaced by the reflection of the eye vector about it. The braces
            // give each stage its own n, so several reflecting stages do not clash.
            text += "{\n";
            text += "    vec3 n = v_texCoord" + b + ".xyz;\n";
            text += "    v_texCoord" + b + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
            text += "}\n";
        }
    }
    else if (key.texGen[stage] == kTexGenObject)
    {
        // All four components are passed on undivided; the fragment shader divides by w per pixel.
        text += "    v_texGenObjCoord" + b + " = " + "(" + matrix + " * _glesMultiTexCoord" + b + ").xyzw;\n";
    }
    else
    {
        // Here the division by w is done per vertex, and a vec2 is enough for the varying. The
        // stage number in the temporary's name keeps the stages apart, as they share the scope of
        // main().
        text += "    vec4 tmpTexCoord" + b + " = (" + matrix + " * _glesMultiTexCoord" + b + ").xyzw;\n";
        text += "    v_texCoord" + b + " = tmpTexCoord" + b + ".xy / tmpTexCoord" + b + ".w;\n";
    }
}

void AppendFog(std::string& text, int fogMode)
{
    if (fogMode == kFogDisabled)
        return;
    // The distance is measured from the eye to the vertex, not along the view axis. The factor is
    // the share of the unfogged colour: an argument of 1 gives 0.5 in exponential mode, an
    // argument of 2 gives 2^-4 = 0.0625 in squared mode, and in linear mode z = -0.1 with w = 2
    // gives 0.5 at distance 15.
    text += "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
    if (fogMode == kFogExp)
    {
        text += "\tfloat _fogArg = _glesFogParams.y * fogFragCoord;\n";
        text += "\t_glesFogFactor = clamp(exp2(-_fogArg), 0.0, 1.0);\n";
    }
    else if (fogMode == kFogExp2)
    {
        text += "\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n";
        text += "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n";
    }
    else
    {
        text += "\t_glesFogFactor = clamp(_glesFogParams.z * fogFragCoord + _glesFogParams.w, 0.0, 1.0);\n";
    }
}

// Returns the opposite of the comparison, because the shader discards what fails: a test that
// passes on greater discards on "<=". For other functions the result is null and the caller writes
// no comparison.
const char* AlphaTestFailOperator(int function)
{
    switch (function)
    {
    case kFuncLess: return ">=";
    case kFuncEqual: return "!=";
    case kFuncLEqual: return ">";
    case kFuncGreater: return "<=";
    case kFuncNotEqual: return "==";
    case kFuncGEqual: return "<";
    default: return nullptr;
    }
}

bool HasAlphaTest(const FixedFunctionKey& key)
{
    return key.alphaTest != kFuncDisabled && key.alphaTest != kFuncAlways;
}
} // namespace

std::string GenerateCombinerLineGLES20(int stage, int channel, unsigned int word)
{
    // CombinerExpression may widen target to the whole colour, while channel keeps what was asked
    // for; the check below needs the original.
    int target = channel;
    std::string expression = CombinerExpression(stage, target, word);
    // The assignment would cover all four components and so overwrite the rgb written by the line
    // before it.
    if (IsDot3(word) && channel == kChannelAlpha)
        return std::string();
    std::string line = std::string("        color") + kChannelSuffix[target] + " = " + expression;
    int scale = (int)((word >> 24) & 255);
    // A scale of 2 appends " * float(2.0)". Sums and differences come with their own parentheses,
    // so the factor applies to the whole expression.
    if (scale != 1)
        line += " * float(" + Str(scale) + ".0)";
    line += ";\n";
    return line;
}

std::string GenerateVertexShaderGLES20(const FixedFunctionKey& key)
{
    bool eyePosition = NeedsEyePosition(key);
    bool lights = key.lighting && key.lightCount > 0;
    const char* diffuse = key.diffuseFromVertexColor ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const char* ambient = key.diffuseFromVertexColor ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* emission = key.emissionFromVertexColor ? "vertexColor" : "_glesFrontMaterial.emission";

    std::string text;
    text += "uniform highp mat4 glstate_matrix_mvp;\n";
    if (eyePosition)
        text += "uniform highp mat4 glstate_matrix_modelview0;\n";
    text += "attribute highp vec4 _glesVertex;\n";
    text += "attribute mediump vec3 _glesNormal;\n";
    // Without a colour stream the colour is one uniform for the whole draw. Either way main()
    // copies it to vertexColor, so nothing after that depends on the difference.
    text += key.noVertexColor ? "uniform lowp vec4 _glesFFColor;\n" : "attribute lowp vec4 _glesColor;\n";
    text += "varying lowp vec4 v_color;\n";
    if (key.fogMode != 0)
    {
        text += "uniform highp vec4 _glesFogParams;\n";
        text += "varying lowp float _glesFogFactor;\n";
    }
    for (int j = 0; j < key.stageCount; ++j)
    {
        std::string n = Str(j);
        text += "attribute highp vec4 _glesMultiTexCoord" + n + ";\n";
        text += StageVarying(key, j) + n + ";\n";
        text += "uniform highp mat4 glstate_matrix_texture" + n + ";\n";
    }
    // GLSL needs declarations before use, so the material block precedes the lighting helpers that
    // read it, and LightSourceParameters precedes the helpers that take it as a parameter.
    if (key.lighting)
    {
        text += "struct LightModelParameters {\n";
        text += "    vec4 ambient;\n";
        text += "};\n";
        text += "struct MaterialParameters {\n";
        text += "    vec4 emission;\n";
        text += "    vec4 ambient;\n";
        text += "    vec4 diffuse;\n";
        text += "    vec4 specular;\n";
        text += "    float shininess;\n";
        text += "};\n";
        text += "uniform LightModelParameters _glesLightModel;\n";
        text += "uniform MaterialParameters _glesFrontMaterial;\n";
    }
    if (lights)
    {
        text += "struct LightSourceParameters {\n";
        text += "    vec4 diffuse;\n";
        text += "    vec4 position;\n";
        text += "    vec3 spotDirection;\n";
        text += "    vec4 atten;\n";
        text += "};\n";
        AppendLightUniforms(text);
        AppendLightFunctions(text, key, diffuse);
    }

    text += "\nvoid main()\n";
    text += "{\n";
    text += "    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    text += key.noVertexColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
        text += "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n";
    for (int b = 0; b < key.stageCount; ++b)
        AppendStageCoordinates(text, key, b);
    AppendFog(text, key.fogMode);

    if (key.lighting)
    {
        text += std::string("    vec3 color        = ") + emission + ".rgb + " + ambient +
                ".rgb * _glesLightModel.ambient.rgb;\n";
        if (lights)
        {
            text += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // A rounded light count can exceed four, for instance 8 for five lights, but uniforms
            // exist for four, so the remaining lights add nothing.
            int count = key.lightCount < 4 ? key.lightCount : 4;
            for (int k = 0; k < count; ++k)
            {
                std::string n = Str(k);
                text += "    LightSourceParameters light" + n + ";\n";
                text += "    light" + n + ".diffuse = orrex_LightColor" + n + ";\n";
                text += "    light" + n + ".position = orrex_LightPosition" + n + ";\n";
                text += "    light" + n + ".spotDirection = glstate_light" + n + "_spotDirection.xyz;\n";
                text += "    light" + n + ".atten = orrex_LightAtten" + n + ";\n";
                if (key.allLightsDirectional)
                    text += "    color += computeDirLight(light" + n + ", eyeNormal, vertexColor);\n";
                else
                    text += "    color += computeSpotLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Lights do not affect alpha; it is the diffuse alpha alone.
        text += std::string("    float alpha = ") + diffuse + ".a;\n";
        text += "    v_color = vec4(color, alpha);\n";
    }
    else
    {
        text += "    v_color = vertexColor;\n";
    }
    text += "}\n";
    return text;
}

std::string GenerateFragmentShaderGLES20(const FixedFunctionKey& key)
{
    bool alphaTest = HasAlphaTest(key);
    std::string text;
    text += "varying lowp vec4 v_color;\n";
    if (alphaTest)
        text += "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode != 0)
    {
        text += "uniform lowp vec4 _glesFogColor;\n";
        text += "varying lowp float _glesFogFactor;\n";
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        std::string n = Str(i);
        text += StageVarying(key, i) + n + ";\n";
        text += (key.cubeMap[i] ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + n + ";\n";
        text += "uniform mediump vec4 _glesTextureEnvColor" + n + ";\n";
    }

    text += "\nvoid main()\n";
    text += "{\n";
    text += "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        // These stages receive undivided coordinates. The divided result gets the name v_texCoord
        // plus the stage number, as the varyings of other stages have, so the lookup below is
        // written the same way for all.
        if (!key.cubeMap[i] && key.texGen[i] == kTexGenObject)
        {
            std::string n = Str(i);
            text += "\thighp vec2 v_texCoord" + n + " = v_texGenObjCoord" + n + ".xy / v_texGenObjCoord" + n + ".w;\n";
        }
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        std::string n = Str(i);
        text += "    {\n        /* Combiner " + n + " */\n";
        text += std::string("        lowp vec4 texture = ") + (key.cubeMap[i] ? "textureCube" : "texture2D") +
                "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // prev is a copy taken before the stage writes color. When colour and alpha have separate
        // lines, the alpha line therefore still sees the previous stage's result and not the rgb
        // just written. The surrounding block lets every stage declare prev and texture anew.
        text += std::string("        lowp vec4 prev = ") + (i == 0 ? "v_color" : "color") + ";\n";
        if (key.colorCombiners[i] != key.alphaCombiners[i])
        {
            text += GenerateCombinerLineGLES20(i, kChannelRGB, key.colorCombiners[i]);
            text += GenerateCombinerLineGLES20(i, kChannelAlpha, key.alphaCombiners[i]);
        }
        else
        {
            text += GenerateCombinerLineGLES20(i, kChannelAll, key.colorCombiners[i]);
        }
        text += "    }\n";
    }
    // Only rgb is fogged; alpha passes through unchanged, so fog has no influence on the alpha
    // test.
    if (key.fogMode != 0)
        text += "    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n";
    else
        text += "    gl_FragColor = color;\n";
    if (alphaTest)
    {
        if (key.alphaTest == kFuncNever)
        {
            text += "        discard;\n";
        }
        else if (const char* op = AlphaTestFailOperator(key.alphaTest))
        {
            text += std::string("    if (color.a ") + op + "_glesAlphaTestReference)\n";
            text += "        discard;\n";
        }
    }
    text += "}\n";
    return text;
}
