/*
 * Tests how fixed-function state becomes OpenGL ES 2.0 shaders. Device state is condensed into a
 * key, the key generates a vertex and a fragment text, and the texts are compiled, linked and
 * cached as a program. The plain tests compare keys and texts and need no GL context, while those
 * on the device fixture hand the texts to the real driver. The golden texts are compared character
 * by character, so any change to the generator's output, even in spacing, has to be repeated here.
 */
#include "Runtime/GfxDevice/opengles20/FixedFunctionShadersGLES20.h"

#include "Runtime/GfxDevice/opengles20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionKeyGLES20.h"
#include "Support/LogCapture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <gtest/gtest.h>

namespace
{
// Colour: texture times previous; alpha: texture alpha times previous alpha.
const uint32_t kModulateColor = 0x01010100;
// Read with the layout given at the combiner cases below: scale 1, operation 1 (multiply), A =
// 0x05 and B = 0x04. 0x05 is source 1 (texture) with modifier 1 (alpha), and 0x04 is source 0
// (previous) with the same modifier.
const uint32_t kModulateAlpha = 0x01050104;

// The colour and alpha words differ, so the generated combiner has two separate lines, one for rgb
// and one for a.
FixedFunctionKey OneTextureStageKey()
{
    FixedFunctionKey key;
    key.stageCount = 1;
    key.colorCombiners[0] = kModulateColor;
    key.alphaCombiners[0] = kModulateAlpha;
    return key;
}

// With noVertexColor set, the vertex text reads the uniform _glesFFColor and declares no colour
// attribute.
FixedFunctionKey ThreeDirectionalLightsKey()
{
    FixedFunctionKey key;
    key.lighting = true;
    key.separateSpecular = true;
    key.allLightsDirectional = true;
    key.lightCount = 3;
    key.noVertexColor = true;
    return key;
}

FixedFunctionKey AlphaTestGreaterKey()
{
    FixedFunctionKey key;
    key.alphaTest = kFuncGreater;
    return key;
}

// The key holds only the fog mode. Density and colour reach the shader as uniforms, so changing
// them needs no new program.
FixedFunctionKey ExponentialSquaredFogKey()
{
    FixedFunctionKey key;
    key.fogMode = kFogExp2;
    return key;
}

// The text starts right after the opening parenthesis, since a line break there would become part
// of the string. The shader divides the transformed coordinate by its w, so projective texture
// matrices work: (2, 4, 0, 2) becomes (1, 2).
const char kOneStageVertex[] = R"(uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute lowp vec4 _glesColor;
varying lowp vec4 v_color;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 v_texCoord0;
uniform highp mat4 glstate_matrix_texture0;

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec4 vertexColor = _glesColor;
    vec4 tmpTexCoord0 = (glstate_matrix_texture0 * _glesMultiTexCoord0).xyzw;
    v_texCoord0 = tmpTexCoord0.xy / tmpTexCoord0.w;
    v_color = vertexColor;
}
)";

// The combiner sits in its own braces, which keeps the locals texture and prev private to the
// stage. In stage 0 the previous colour is the interpolated vertex colour.
const char kOneStageFragment[] = R"(varying lowp vec4 v_color;
varying highp vec2 v_texCoord0;
uniform sampler2D u_sampler0;
uniform mediump vec4 _glesTextureEnvColor0;

void main()
{
    lowp vec4 color = v_color;
    {
        /* Combiner 0 */
        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);
        lowp vec4 prev = v_color;
        color.rgb = (texture).rgb * (prev).rgb;
        color.a = (texture).a * (prev).a;
    }
    gl_FragColor = color;
}
)";

// Uniforms for four lights are declared, but main adds up just the three that the key counts. The
// spot light function is also present although no light uses it. Lighting starts from emission
// plus ambient, and the final alpha comes from the material's diffuse colour.
const char kDirectionalLightsVertex[] = R"(uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform lowp vec4 _glesFFColor;
varying lowp vec4 v_color;
struct LightModelParameters {
    vec4 ambient;
};
struct MaterialParameters {
    vec4 emission;
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    float shininess;
};
uniform LightModelParameters _glesLightModel;
uniform MaterialParameters _glesFrontMaterial;
struct LightSourceParameters {
    vec4 diffuse;
    vec4 position;
    vec3 spotDirection;
    vec4 atten;
};
uniform vec4 glstate_lightmodel_ambient;
uniform vec4 orrex_LightColor0;
uniform vec4 orrex_LightPosition0;
uniform vec4 glstate_light0_spotDirection;
uniform vec4 orrex_LightAtten0;
uniform vec4 orrex_LightColor1;
uniform vec4 orrex_LightPosition1;
uniform vec4 glstate_light1_spotDirection;
uniform vec4 orrex_LightAtten1;
uniform vec4 orrex_LightColor2;
uniform vec4 orrex_LightPosition2;
uniform vec4 glstate_light2_spotDirection;
uniform vec4 orrex_LightAtten2;
uniform vec4 orrex_LightColor3;
uniform vec4 orrex_LightPosition3;
uniform vec4 glstate_light3_spotDirection;
uniform vec4 orrex_LightAtten3;
uniform mat3 _glesNormalMatrix;

vec3 direction (vec4 from, vec4 to)
{
    return (to.xyz * from.w - from.xyz * to.w);
}

vec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)
{
    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);
    vec3 color = NdotL * _glesFrontMaterial.diffuse.rgb * light.diffuse.rgb;
    if (NdotL > 0.0)
    {
        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));
		float HdotN = max(dot(eyeNormal, h), 0.0);
        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;
    }
    return color;
}

vec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)
{
    vec3 dirToLight = light.position.xyz;
    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);
}

vec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)
{
    vec3 dirToLight = direction(eyePosition, light.position);
    float distSqr = dot(dirToLight, dirToLight);
    float att = 1.0 / (1.0 + light.atten.z * distSqr);
    dirToLight *= inversesqrt(distSqr);
    float rho = max(dot(dirToLight, light.spotDirection), 0.0);
    float spotAtt = (rho - light.atten.x) * light.atten.y;
    spotAtt = clamp(spotAtt, 0.0, 1.0);
    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);
}

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec4 vertexColor = _glesFFColor;
    vec3 color        = _glesFrontMaterial.emission.rgb + _glesFrontMaterial.ambient.rgb * _glesLightModel.ambient.rgb;
    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);
    LightSourceParameters light0;
    light0.diffuse = orrex_LightColor0;
    light0.position = orrex_LightPosition0;
    light0.spotDirection = glstate_light0_spotDirection.xyz;
    light0.atten = orrex_LightAtten0;
    color += computeDirLight(light0, eyeNormal, vertexColor);
    LightSourceParameters light1;
    light1.diffuse = orrex_LightColor1;
    light1.position = orrex_LightPosition1;
    light1.spotDirection = glstate_light1_spotDirection.xyz;
    light1.atten = orrex_LightAtten1;
    color += computeDirLight(light1, eyeNormal, vertexColor);
    LightSourceParameters light2;
    light2.diffuse = orrex_LightColor2;
    light2.position = orrex_LightPosition2;
    light2.spotDirection = glstate_light2_spotDirection.xyz;
    light2.atten = orrex_LightAtten2;
    color += computeDirLight(light2, eyeNormal, vertexColor);
    float alpha = _glesFrontMaterial.diffuse.a;
    v_color = vec4(color, alpha);
}
)";

// The baseline without lighting, stages or fog. The alpha test case uses it unchanged, because
// alpha testing affects the fragment text alone.
const char kPlainVertex[] = R"(uniform highp mat4 glstate_matrix_mvp;
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute lowp vec4 _glesColor;
varying lowp vec4 v_color;

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec4 vertexColor = _glesColor;
    v_color = vertexColor;
}
)";

// Also serves the lighting case: lighting is finished in the vertex shader and arrives through
// v_color.
const char kPlainFragment[] = R"(varying lowp vec4 v_color;

void main()
{
    lowp vec4 color = v_color;
    gl_FragColor = color;
}
)";

// The test is written as its opposite: Greater keeps a fragment when alpha is above the reference,
// so the shader discards at less than or equal. An alpha equal to the reference is dropped.
const char kAlphaTestFragment[] = R"(varying lowp vec4 v_color;
uniform lowp float _glesAlphaTestReference;

void main()
{
    lowp vec4 color = v_color;
    gl_FragColor = color;
    if (color.a <=_glesAlphaTestReference)
        discard;
}
)";

// The factor is 2 to the power of -(x * distance) squared, with the distance measured from the
// eye. With x = 0.5 and a distance of 2 the product is 1 and the factor 0.5; at distance 0 it is
// 1.
const char kFogVertex[] = R"(uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute lowp vec4 _glesColor;
varying lowp vec4 v_color;
uniform highp vec4 _glesFogParams;
varying lowp float _glesFogFactor;

void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec4 vertexColor = _glesColor;
    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;
	float fogFragCoord = length(eyePosition.xyz);
	float _fogArg = _glesFogParams.x * fogFragCoord;
	_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);
    v_color = vertexColor;
}
)";

// A factor of 1 keeps the fragment's colour and 0 gives pure fog colour. Alpha is taken from the
// fragment, so fog does not change blending.
const char kFogFragment[] = R"(varying lowp vec4 v_color;
uniform lowp vec4 _glesFogColor;
varying lowp float _glesFogFactor;

void main()
{
    lowp vec4 color = v_color;
    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);
}
)";

// One key with the exact texts it must generate. The pointers refer to the constant arrays above,
// so copies of a case stay valid.
struct GoldenCase
{
    const char* name;
    FixedFunctionKey key;
    const char* vertex;
    const char* fragment;
};

// Builds the keys anew on each call, so a cache hit in a later test has to come from comparing key
// contents, not addresses.
std::vector<GoldenCase> GoldenCases()
{
    return {
        {"lighting off, one 2D stage", OneTextureStageKey(), kOneStageVertex, kOneStageFragment},
        {"three directional lights", ThreeDirectionalLightsKey(), kDirectionalLightsVertex, kPlainFragment},
        {"alpha test Greater", AlphaTestGreaterKey(), kPlainVertex, kAlphaTestFragment},
        {"exponential squared fog", ExponentialSquaredFogKey(), kFogVertex, kFogFragment},
    };
}

// A state with lighting, fog and alpha test out of play, on which a test sets just the fields it
// examines. Everything is zeroed first, then the fields that need another starting value are set,
// so the order matters.
DeviceStateGLES20 FreshState()
{
    DeviceStateGLES20 state = {};
    for (TextureUnitStateGLES20& unit : state.textures)
        unit.Reset();
    state.alphaTest = -1;
    state.colorMaterial = 0;
    for (int& type : state.lightType)
        type = kLightDirectional;
    return state;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int CountOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1))
        ++count;
    return count;
}
} // namespace

TEST(FixedFunctionShadersGLES20, GeneratedTextsMatchTheGoldenTexts)
{
    for (const GoldenCase& c : GoldenCases())
    {
        SCOPED_TRACE(c.name);
        // The generator's result is a std::string, so this compares the characters and not the
        // pointers.
        EXPECT_EQ(c.vertex, GenerateVertexShaderGLES20(c.key));
        EXPECT_EQ(c.fragment, GenerateFragmentShaderGLES20(c.key));
    }
}

// Adds nothing to the device fixture except a separate name for the tests that need a live
// context.
class FixedFunctionProgramsGLES20 : public GLES20DeviceTest
{
};

TEST_F(FixedFunctionProgramsGLES20, GoldenKeysCompileAndLinkOnTheDriver)
{
    for (const GoldenCase& c : GoldenCases())
    {
        SCOPED_TRACE(c.name);
        // Output is captured around the build because a successful one has to print nothing; a
        // compiler message would show up here.
        testing::internal::CaptureStdout();
        FixedFunctionProgramGLES20* program = GetFixedFunctionProgram(c.key);
        std::string output = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, program);
        EXPECT_NE(0u, program->program);
        EXPECT_EQ("", output);
        GLint compiled = GL_FALSE;
        // The compile status is read from GL itself, so the check does not depend on how the
        // program cache reports errors.
        glGetShaderiv(program->vertexShader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(GL_TRUE, compiled);
        glGetShaderiv(program->fragmentShader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(GL_TRUE, compiled);
        // Asking again is a cache hit.
        EXPECT_EQ(program, GetFixedFunctionProgram(c.key));
    }
    // The cases have different keys, so each must have added one program. This also relies on the
    // cache being empty when the test starts.
    EXPECT_EQ(GoldenCases().size(), GetFixedFunctionCacheSizes().programs);
}

TEST_F(FixedFunctionProgramsGLES20, KeysDifferingInFragmentStateShareTheVertexShader)
{
    FixedFunctionKey a = OneTextureStageKey();
    FixedFunctionKey b = a;
    // With both words equal, the fragment text changes from two combiner lines to one, while the
    // vertex text has no part that depends on combiner words.
    b.alphaCombiners[0] = kModulateColor;
    FixedFunctionProgramGLES20* first = GetFixedFunctionProgram(a);
    FixedFunctionProgramGLES20* second = GetFixedFunctionProgram(b);
    EXPECT_NE(first, second);
    // Shaders are cached apart from programs, so two programs can be linked from the same vertex
    // shader object.
    EXPECT_EQ(first->vertexShader, second->vertexShader);
    EXPECT_NE(first->fragmentShader, second->fragmentShader);
    FixedFunctionCacheSizes sizes = GetFixedFunctionCacheSizes();
    EXPECT_EQ(2u, sizes.programs);
    EXPECT_EQ(1u, sizes.vertexShaders);
    EXPECT_EQ(2u, sizes.fragmentShaders);

    // Stage fields beyond the stage count take no part in any comparison.
    FixedFunctionKey c = a;
    // The key has one stage, so index 5 lies outside the used range. If it took part in the
    // comparison, leftovers from earlier state would create duplicate programs.
    c.colorCombiners[5] = 0x12345678;
    c.texGen[5] = kTexGenSphereMap;
    EXPECT_EQ(first, GetFixedFunctionProgram(c));

    ClearFixedFunctionCaches();
    sizes = GetFixedFunctionCacheSizes();
    // The counts are unsigned, so a sum of 0 means that all three caches are empty.
    EXPECT_EQ(0u, sizes.programs + sizes.vertexShaders + sizes.fragmentShaders);
}

// Puts many features into a single key to find texts that are wrong only in combination. No text
// is compared; success means a linked program and no printed message.
TEST_F(FixedFunctionProgramsGLES20, CombinersTexGenAndCubeMapsCompile)
{
    FixedFunctionKey key;
    key.stageCount = 3;
    key.colorCombiners[0] = 0x01010100;
    key.alphaCombiners[0] = 0x01010100;
    key.cubeMap[1] = true;
    key.texGen[1] = kTexGenCubeReflect;
    // The operation byte 0xA0 has the three-operand bit 0x80 and function 1 (0x20), with the
    // previous colour as third operand. The scale byte 2 doubles the result.
    key.colorCombiners[1] = 0x0201A000; // three-operand multiply-add, doubled
    key.alphaCombiners[1] = 0x01050104;
    key.texGen[2] = kTexGenObject;
    key.colorCombiners[2] = 0x01010600; // dot3
    key.alphaCombiners[2] = 0x01050104;
    key.fogMode = kFogLinear;
    key.lighting = true;
    key.lightCount = 4;
    key.diffuseFromVertexColor = true;
    testing::internal::CaptureStdout();
    FixedFunctionProgramGLES20* program = GetFixedFunctionProgram(key);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ("", output);
    EXPECT_NE(0u, program->program);
}

// Checks one generated line per operation. In 0x01090408, A = 0x09 is source 1 with modifier 2,
// giving one minus texture; B = 0x08 is one minus previous, and operation 4 subtracts. In
// three-operand words the low bits of the operation byte name the third source, which is used
// through its alpha: 0x80 with B = 3 mixes from v_color to texture by the previous alpha.
TEST(FixedFunctionShadersGLES20, CombinerLinesByOperation)
{
    // Words: scale << 24 | A (source, modifier << 2) << 16 | operation << 8 |
    // B (source, modifier << 2).
    struct Case
    {
        const char* name;
        // 0 writes the whole colour, 1 writes rgb and 2 writes alpha. For the dot3 operation 6,
        // the colour line already writes all four components, so the alpha line is empty.
        int channel;
        uint32_t word;
        const char* line;
        // Selects the constant colour's uniform, so stage 3 reads _glesTextureEnvColor3. Cases
        // that leave it out use stage 0.
        int stage = 0;
    } cases[] = {
        {"replace", 0, 0x01010000, "        color = (texture).rgba;\n"},
        {"modulate rgb", 1, 0x01010100, "        color.rgb = (texture).rgb * (prev).rgb;\n"},
        {"add alpha", 2, 0x01050204, "        color.a = ((texture).a + (prev).a);\n"},
        {"add signed", 0, 0x01010303, "        color = ((texture).rgba + (v_color).rgba - vec4(0.5));\n"},
        {"subtract one minus", 1, 0x01090408, "        color.rgb = ((vec4(1.0) - texture).rgb - (vec4(1.0) - prev).rgb);\n"},
        {"constant colour source, scale 2", 0, 0x02020102,
         "        color = (_glesTextureEnvColor3).rgba * (_glesTextureEnvColor3).rgba * float(2.0);\n", 3},
        {"alpha modifier on colour", 1, 0x01050000, "        color.rgb = (texture).aaa;\n"},
        {"lerp by previous alpha", 0, 0x01018003, "        color = mix((v_color).rgba, (texture).rgba, (prev).a);\n"},
        {"multiply-add", 1, 0x0101A103, "        color.rgb = ((texture).rgb * (texture).aaa + (v_color).rgb);\n"},
        {"multiply-subtract", 0, 0x0101E103, "        color = ((texture).rgba * (texture).aaaa - (v_color).rgba);\n"},
        {"dot3 as colour", 1, 0x01010600,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a);\n"},
        {"dot3 as alpha", 2, 0x01010600, ""},
        {"dot3 with alpha", 0, 0x04010700,
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))) * float(4.0);\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.line, GenerateCombinerLineGLES20(c.stage, c.channel, c.word));
    }
}

TEST(FixedFunctionShadersGLES20, UnsupportedCombinersFallBackWithTheirMessages)
{
    // Has to exist before the generator runs, since the messages are counted from what it records.
    LogCapture log;
    // Function 2 of the three-operand form becomes a lerp.
    EXPECT_EQ("        color = mix((prev).rgba, (texture).rgba, (prev).a);\n",
              GenerateCombinerLineGLES20(0, 0, 0x0101C000));
    EXPECT_EQ(1u, log.CountContaining("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    // Operation 5 has no shader form: the line becomes the constant 1.0 and the number is reported
    // in the log.
    EXPECT_EQ("        color.a = float(1.0);\n", GenerateCombinerLineGLES20(0, 2, 0x01010500));
    EXPECT_EQ(1u, log.CountContaining("Error: Unsupported combiner operation 5"));
}

TEST(FixedFunctionShadersGLES20, EqualWordsGiveOneLineAndDifferentWordsTwo)
{
    FixedFunctionKey key = OneTextureStageKey();
    // Equal words allow one line that writes the whole colour, with no rgb or alpha part.
    key.alphaCombiners[0] = key.colorCombiners[0];
    std::string same = GenerateFragmentShaderGLES20(key);
    EXPECT_EQ(1, CountOf(same, "        color = (texture).rgba * (prev).rgba;\n"));
    // The absence of any rgb write shows that the single line replaced the split form and was not
    // added to it.
    EXPECT_EQ(0, CountOf(same, "color.rgb"));
    // The unchanged key has different words, so the same stage needs exactly one rgb line and one
    // alpha line.
    std::string split = GenerateFragmentShaderGLES20(OneTextureStageKey());
    EXPECT_EQ(1, CountOf(split, "color.rgb = "));
    EXPECT_EQ(1, CountOf(split, "color.a = "));
}

TEST(FixedFunctionShadersGLES20, AlphaTestsAndLightCountsFromTheDeviceState)
{
    struct AlphaCase
    {
        int function;
        float reference;
        // 0 stands for no alpha test. The text then declares no reference uniform, which the last
        // check of the loop confirms.
        int keyValue;
    } alphaCases[] = {
        {-1, 0.5f, 0}, {kFuncDisabled, 0.5f, 0}, {kFuncNever, 0.5f, 0}, {kFuncAlways, 0.5f, 0},
        {kFuncGreater, 0.5f, kFuncGreater}, {kFuncLEqual, 0.5f, kFuncLEqual},
    };
    for (const AlphaCase& c : alphaCases)
    {
        SCOPED_TRACE(c.function);
        // A new state for each case keeps one alpha function from affecting the next.
        DeviceStateGLES20 state = FreshState();
        state.alphaTest = c.function;
        FixedFunctionKey key = BuildFixedFunctionKey(state, true, 0);
        EXPECT_EQ(c.keyValue, key.alphaTest);
        bool declared = GenerateFragmentShaderGLES20(key).find("_glesAlphaTestReference") != std::string::npos;
        EXPECT_EQ(c.keyValue != 0, declared);
    }

    DeviceStateGLES20 spots = FreshState();
    spots.lighting = true;
    spots.vertexLightCount = 3;
    // One spot light among the three is enough to switch the whole key to the spot path.
    spots.lightType[1] = kLightSpot;
    FixedFunctionKey spotKey = BuildFixedFunctionKey(spots, true, kFogUnknown);
    // On the spot path the count goes from 3 to 4, so the shader runs computeSpotLight for light0
    // through light3, including the slot that has no light of its own.
    EXPECT_EQ(4, spotKey.lightCount);
    EXPECT_FALSE(spotKey.allLightsDirectional);
    // An unknown fog mode is treated as no fog.
    EXPECT_EQ(0, spotKey.fogMode);
    std::string spotText = GenerateVertexShaderGLES20(spotKey);
    // The search text stops before the light's number, so it matches the calls for all lights but
    // not the function's definition.
    EXPECT_EQ(4, CountOf(spotText, "color += computeSpotLight(light"));
    EXPECT_EQ(0, CountOf(spotText, "color += computeDirLight("));

    DeviceStateGLES20 directional = FreshState();
    directional.lighting = true;
    directional.vertexLightCount = 3;
    FixedFunctionKey directionalKey = BuildFixedFunctionKey(directional, false, kFogExp);
    // With directional lights alone the count stays exact, so three lights produce three calls.
    EXPECT_EQ(3, directionalKey.lightCount);
    // The second argument tells whether the mesh has vertex colours; false sets noVertexColor.
    EXPECT_TRUE(directionalKey.noVertexColor);
    EXPECT_EQ(kFogExp, directionalKey.fogMode);
    EXPECT_EQ(3, CountOf(GenerateVertexShaderGLES20(directionalKey), "color += computeDirLight(light"));
}

TEST(FixedFunctionShadersGLES20, ColorMaterialModes)
{
    struct Case
    {
        int mode;
        bool diffuse;
        bool emission;
        // Mode 3 has no equivalent in the key: both flags stay false and one message is logged.
        size_t messages;
    } cases[] = {{0, false, false, 0}, {1, false, true, 0}, {2, true, false, 0}, {3, false, false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Created inside the loop, so each case counts just its own messages.
        LogCapture log;
        DeviceStateGLES20 state = FreshState();
        state.lighting = true;
        state.colorMaterial = c.mode;
        FixedFunctionKey key = BuildFixedFunctionKey(state, true, 0);
        EXPECT_EQ(c.diffuse, key.diffuseFromVertexColor);
        EXPECT_EQ(c.emission, key.emissionFromVertexColor);
        EXPECT_EQ(c.messages, log.CountContaining("Unsupported color material mode"));
    }
    // Lighting off takes no colour-material flag at all.
    DeviceStateGLES20 unlit = FreshState();
    // The same mode sets the emission flag when lighting is on, so the flag has to be suppressed
    // by the lighting check. This keeps unlit keys equal whatever the material mode.
    unlit.colorMaterial = kColorMatEmission;
    EXPECT_FALSE(BuildFixedFunctionKey(unlit, true, 0).emissionFromVertexColor);
}
