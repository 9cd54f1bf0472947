/*
 * Checks how a parsed shader pass becomes a PassState, how that state is applied to the device,
 * and when it counts as supported. Shader text goes through the parser, BuildPassState turns the
 * parsed state into values and shared state objects, and ApplyPassState issues calls that a
 * recording device keeps for comparison. Programs are attached separately with SetPassProgram. The
 * fixture owns the parsed shader, so a parsed state is valid only until the next parse. Graphics
 * capabilities and the scene's fog mode are globals that tests change and TearDown puts back.
 */
#include "Runtime/Shaders/PassState.h"

#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderLang.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/GlobalFogMode.h"
#include "Runtime/Shaders/ProgramVariants.h"
#include "Shaders/ShaderProgramTestDevice.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ShaderLang;

class PassStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitShaderLang();
        // Tests overwrite fields of the global capabilities directly, so a copy is kept for
        // TearDown to put back.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        SetGlobalFogMode(0);
        // The parsed shader is freed while the shader language is still initialised; the fixture's
        // own destructor would run only after CleanupShaderLang.
        m_Shader.reset();
        CleanupShaderLang();
    }

    // The parsed state of each pass of the text's first subshader.
    std::vector<const ParserState*> ParsePasses(const std::string& text)
    {
        ShaderErrors errors;
        // The fixture keeps the shader because the returned pointers lead into its passes. Parsing
        // again replaces it, which leaves pointers from an earlier call dangling.
        m_Shader.reset(RunShaderParser(text.data(), text.size(), kShaderPlatformGLES, errors));
        std::vector<const ParserState*> states;
        // A failed parse is reported with its text, then the early return hands back an empty
        // list, since EXPECT does not stop the function.
        EXPECT_NE(nullptr, m_Shader) << text;
        if (m_Shader == nullptr)
            return states;
        for (const ParserBasePass* pass : m_Shader->subShaders.at(0)->passes)
            states.push_back(&static_cast<const ParserPass*>(pass)->state);
        return states;
    }
    // Wraps the body in a minimal shader with one pass. The reference points into m_Shader, so
    // callers hand it straight to BuildPassState and do not keep it over another parse.
    const ParserState& ParsePass(const std::string& passBody)
    {
        static ParserState none;
        std::vector<const ParserState*> states = ParsePasses("Shader \"T\" { SubShader { Pass { " + passBody + " } } }");
        // After a failed parse the caller gets a default state, so the test goes on to report
        // failures instead of indexing an empty list.
        return states.empty() ? none : *states[0];
    }

    // Makes a program with one variant, filed under the given keywords. The caller holds a
    // reference and must Release it, also after SetPassProgram, which takes one of its own.
    Program* MakeProgram(ShaderKeywordSet keywords = 0)
    {
        Program* program = ORREX_NEW(Program, kMemRenderer)(1);
        SubProgram* variant = ORREX_NEW(SubProgram, kMemRenderer)("text", m_Errors);
        // Normal is the only channel bound, so the program's channel mask is exactly
        // kShaderChannelMaskNormal.
        variant->GetChannels().Bind(kShaderChannelNormal, kVertexCompNormal);
        program->AddSubProgram(variant, keywords);
        return program;
    }

    RecordingGfxDevice& Device() { return m_Device.device; }

    struct ShaderDeleter
    {
        // The default deleter would call plain delete; the shader has to go back through the
        // engine's allocator under the renderer label.
        void operator()(ParserShader* shader) const { ORREX_DELETE(shader, kMemRenderer); }
    };
    // Declared first, so it is destroyed last: the device outlives the shader and the errors below
    // it.
    ScopedDevice<ProgramTestDevice> m_Device;
    std::unique_ptr<ParserShader, ShaderDeleter> m_Shader;
    ShaderErrors m_Errors;
    GraphicsCaps m_SavedCaps;
};

TEST_F(PassStateTest, ApplyIssuesTheDeviceCallsInOrder)
{
    PassState state;
    UsedPropertyList used;
    // Lighting is on here, which is enough for SetMaterial to be issued without a vertex program.
    BuildPassState(state, ParsePass("Lighting On Fog { Mode Linear } Color (1, 0, 0)"), used);
    // Calls recorded while the state was built are dropped, so the comparison sees only those made
    // by applying it.
    Device().ClearCalls();
    // With no vertex program there is no variant whose channels could be returned.
    EXPECT_EQ(nullptr, ApplyPassState(state, nullptr));
    EXPECT_EQ("EnableFog\nSetShaders\nSetFFLighting\nSetMaterial\nSetColor\nSetBlendState\nSetDepthState\n"
              "SetRasterState\n",
              Device().GetCallNames());

    // Lighting off and no vertex program: no material.
    PassState unlit;
    BuildPassState(unlit, ParsePass("Fog { Mode Off }"), used);
    Device().ClearCalls();
    ApplyPassState(unlit, nullptr);
    EXPECT_EQ("DisableFog\nSetShaders\nSetFFLighting\nSetColor\nSetBlendState\nSetDepthState\nSetRasterState\n",
              Device().GetCallNames());

    // A vertex program brings the material, and its variant's channels
    // come back.
    Program* program = MakeProgram();
    // The return value is the program's channel mask, here the single normal channel that
    // MakeProgram bound.
    EXPECT_EQ((uint32_t)kShaderChannelMaskNormal, SetPassProgram(unlit, PassState::kVertexProgramSlot, program));
    Device().ClearCalls();
    const ChannelAssigns* channels = ApplyPassState(unlit, nullptr);
    ASSERT_NE(nullptr, channels);
    // Addresses are compared: the result points into the variant itself, so it is usable only
    // while the program lives.
    EXPECT_EQ(&program->GetSubProgram(0)->GetChannels(), channels);
    EXPECT_EQ("DisableFog\nSetShaders\nSetFFLighting\nSetMaterial\nSetColor\nSetBlendState\nSetDepthState\n"
              "SetRasterState\n",
              Device().GetCallNames());
    // Call 1 is SetShaders, after DisableFog at 0. Only the vertex slot is filled, which is
    // recorded as "1 0".
    EXPECT_EQ("1 0", Device().GetCalls()[1].arguments);
    // One reference is the test's and one was taken by SetPassProgram; the Release below gives up
    // the test's.
    EXPECT_EQ(2, program->GetRefCount());
    program->Release();
}

TEST_F(PassStateTest, GlobalFogFollowsTheRenderSettings)
{
    PassState state;
    UsedPropertyList used;
    BuildPassState(state, ParsePass(""), used);
    // -1 marks a pass that names no fog mode. The scene's mode is looked up on applying, so the
    // same state follows a later change without being rebuilt.
    EXPECT_EQ(-1, state.fogMode);
    Device().ClearCalls();
    ApplyPassState(state, nullptr);
    EXPECT_EQ("DisableFog", Device().GetCalls().at(0).name);

    SetGlobalFogMode(kFogExp2);
    Device().ClearCalls();
    ApplyPassState(state, nullptr);
    EXPECT_EQ("EnableFog", Device().GetCalls().at(0).name);
    // Only the first character of the recorded arguments is compared, which is '3' when kFogExp2
    // is set.
    EXPECT_EQ('3', Device().GetCalls().at(0).arguments.at(0));

    // A pass's own mode wins over the scene's.
    PassState own;
    // The scene's mode is still kFogExp2, so DisableFog can only come from the pass.
    BuildPassState(own, ParsePass("Fog { Mode Off }"), used);
    Device().ClearCalls();
    ApplyPassState(own, nullptr);
    EXPECT_EQ("DisableFog", Device().GetCalls().at(0).name);
}

TEST_F(PassStateTest, StateObjectsTakeTheParsedValues)
{
    PassState state;
    UsedPropertyList used;
    BuildPassState(state,
                   ParsePass("Offset -1, -1 Cull Front ZWrite Off ZTest Greater Blend SrcAlpha OneMinusSrcAlpha "
                             "BlendOp Sub ColorMask RGB AlphaTest Less 0.25 AlphaToMask On"),
                   used);
    const GfxRasterState& raster = state.rasterState->sourceState;
    EXPECT_EQ(-1.0f, raster.slopeScaledDepthBias);
    EXPECT_EQ(-1, raster.depthBias);
    EXPECT_EQ((uint32_t)kCullFront, raster.cullMode);
    const GfxDepthState& depth = state.depthState->sourceState;
    EXPECT_EQ(0, depth.depthWrite);
    EXPECT_EQ((uint32_t)kFuncGreater, depth.depthFunc);
    const GfxBlendState& blend = state.blendState->sourceState;
    EXPECT_EQ((uint32_t)kBlendSrcAlpha, blend.srcBlend);
    EXPECT_EQ((uint32_t)kBlendOneMinusSrcAlpha, blend.dstBlend);
    // The pass gives one pair of blend factors, and the alpha factors take the same pair.
    EXPECT_EQ((uint32_t)kBlendSrcAlpha, blend.srcBlendAlpha);
    EXPECT_EQ((uint32_t)kBlendOneMinusSrcAlpha, blend.dstBlendAlpha);
    EXPECT_EQ((uint32_t)kBlendOpSub, blend.blendOp);
    // 14 is binary 1110: three colour bits are set and the lowest, alpha's, is clear.
    EXPECT_EQ(14u, blend.renderTargetWriteMask);
    EXPECT_EQ((uint32_t)kFuncLess, blend.alphaTest);
    EXPECT_EQ(1, blend.alphaToMask);
    // The alpha reference is kept in the pass state as a parameter, not in the shared blend state,
    // since a property may supply it.
    EXPECT_EQ(0.25f, state.alphaRef.value);

    // The first number of Offset is the slope and the second the depth bias. The bias becomes an
    // integer by dropping its fraction, so 0.5 gives 0 and -3.75 gives -3, and values beyond the
    // 32-bit range stop at its ends.
    struct Case
    {
        const char* offset;
        int32_t depthBias;
        float slope;
    } cases[] = {
        {"Offset 0, 0.5", 0, 0.0f},
        {"Offset 2, -3.75", -3, 2.0f},
        {"Offset 0, 99999999999", INT32_MAX, 0.0f},
        {"Offset 0, -99999999999", INT32_MIN, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        PassState offset;
        BuildPassState(offset, ParsePass(c.offset), used);
        EXPECT_EQ(c.depthBias, offset.rasterState->sourceState.depthBias);
        EXPECT_EQ(c.slope, offset.rasterState->sourceState.slopeScaledDepthBias);
    }

    // Equal setups share the device's state objects.
    PassState again;
    BuildPassState(again, ParsePass("Offset 0, 0.5"), used);
    PassState other;
    BuildPassState(other, ParsePass("Offset 0, 0.25"), used);
    // 0.5 and 0.25 both become a depth bias of 0, so the two descriptions are equal and give the
    // same object.
    EXPECT_EQ(again.rasterState, other.rasterState);
    EXPECT_EQ(again.blendState, other.blendState);
}

TEST_F(PassStateTest, BlendSupportFollowsTheCapabilities)
{
    // The flags are the capabilities to pretend. Separate alpha is needed when colour and alpha
    // differ in factors or in operation, as in "BlendOp Add, Sub"; Max needs blend operations,
    // while Add needs none.
    struct Case
    {
        const char* blend;
        bool square, separateAlpha, ops;
        bool supported;
    } cases[] = {
        // Only a source colour as source or a destination colour as
        // destination needs blend square.
        {"Blend DstColor Zero", false, true, true, true},
        {"Blend Zero DstColor", false, true, true, false},
        {"Blend Zero DstColor", true, true, true, true},
        {"Blend Zero SrcColor", false, true, true, true},
        {"Blend SrcColor Zero", false, true, true, false},
        {"Blend One OneMinusDstColor", false, true, true, false},
        {"Blend One One", false, false, false, true},
        {"Blend SrcAlpha OneMinusSrcAlpha, One Zero", true, false, true, false},
        {"Blend SrcAlpha OneMinusSrcAlpha, One Zero", true, true, true, true},
        {"BlendOp Max", true, true, false, false},
        {"BlendOp Max", true, true, true, true},
        {"BlendOp Add", false, false, false, true},
        {"BlendOp Add, Sub", true, false, true, false},
    };
    UsedPropertyList used;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blend);
        // Set before the state is built and checked, so no case sees the capabilities of the one
        // before.
        gGraphicsCaps.hasBlendSquare = c.square;
        gGraphicsCaps.hasSeparateAlphaBlend = c.separateAlpha;
        gGraphicsCaps.hasBlendOps = c.ops;
        PassState state;
        BuildPassState(state, ParsePass(c.blend), used);
        EXPECT_EQ(c.supported, IsPassStateSupported(state));
    }
}

TEST_F(PassStateTest, ProgramsThatAreNotSupportedMakeThePassUnsupported)
{
    PassState state;
    UsedPropertyList used;
    BuildPassState(state, ParsePass(""), used);
    EXPECT_TRUE(IsPassStateSupported(state));
    // A null program just leaves the slot empty: mask 0, and the pass stays supported.
    EXPECT_EQ(0u, SetPassProgram(state, PassState::kVertexProgramSlot, nullptr));
    EXPECT_TRUE(IsPassStateSupported(state));

    Program* empty = ORREX_NEW(Program, kMemRenderer)(0);
    EXPECT_EQ(0u, SetPassProgram(state, PassState::kFragmentProgramSlot, empty));
    // The slot stays null for a program without variants, yet the pass is now unsupported. A null
    // slot alone therefore does not tell "no program" from "refused program".
    EXPECT_EQ(nullptr, state.programs[PassState::kFragmentProgramSlot]);
    EXPECT_FALSE(IsPassStateSupported(state));
    empty->Release();

    PassState shadows;
    EXPECT_FALSE(HasShadowProgram(shadows));
    Program* program = MakeProgram(ShaderKeywordBit(GetShaderKeyword("SHADOWS_DEPTH")));
    SetPassProgram(shadows, PassState::kFragmentProgramSlot, program);
    program->Release();
    EXPECT_TRUE(HasShadowProgram(shadows));
    // The test has released its reference, so the one left belongs to the pass state.
    EXPECT_EQ(1, shadows.programs[PassState::kFragmentProgramSlot]->GetRefCount());
}

TEST_F(PassStateTest, UsedPropertiesAreListedOnceInOrderOfUse)
{
    std::vector<const ParserState*> passes =
        ParsePasses("Shader \"T\" { SubShader { Pass { Color [_Tint] AlphaTest Greater [_Cutoff] } "
                    "Pass { Color [_Tint] Material { Diffuse ([_R], 1, [_B], 1) } } } }");
    // Stops the test here, because both passes are indexed below.
    ASSERT_EQ(2u, passes.size());
    UsedPropertyList used;
    PassState first, second;
    BuildPassState(first, *passes[0], used);
    // The same list goes through both builds, so _Tint from the second pass is not added again.
    BuildPassState(second, *passes[1], used);
    std::vector<std::string> names;
    for (FastPropertyName name : used)
        names.push_back(name.GetName());
    // _Cutoff precedes _Tint although Color comes first in the text: the order is that of the
    // build, not of the source. The fog names appear because neither pass sets a fog mode.
    EXPECT_EQ((std::vector<std::string>{"_Cutoff", "_Tint", "orrex_FogStart", "orrex_FogEnd", "orrex_FogDensity",
                                        "orrex_FogColor", "_R", "_B"}),
              names);

    // A vector naming a property keeps only its ID; constants stay.
    EXPECT_EQ(FastPropertyName("_Tint"), first.color.name);
    EXPECT_FALSE(first.color.components[3].name.IsValid());
    EXPECT_EQ(0.0f, first.color.components[3].value);
    // Here only some components are names, so each component keeps its own name or constant.
    EXPECT_EQ(FastPropertyName("_R"), second.diffuse.components[0].name);
    EXPECT_EQ(1.0f, second.diffuse.components[1].value);
}
