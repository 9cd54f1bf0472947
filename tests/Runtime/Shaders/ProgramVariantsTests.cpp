/*
 * Checks how a Program picks one of its variants for a set of shader keywords, and what it reports
 * about them. Variants are added with the keywords they were made for; a query scores them against
 * the enabled keywords, given as an argument or taken from the global set. The program owns the
 * variants added to it, and releasing it destroys them through the device. The recording device
 * makes that destruction countable.
 */
#include "Runtime/Shaders/ProgramVariants.h"

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Shaders/ShaderProgramTestDevice.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace ShaderLang;

namespace
{
// Joins the bits of the named keywords into one set; an empty list gives 0, the set of a variant
// without keywords.
ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set = 0;
    for (const char* name : names)
        set |= ShaderKeywordBit(GetShaderKeyword(name));
    return set;
}
} // namespace

class ProgramVariantsTest : public testing::Test
{
protected:
    void SetUp() override { InitShaderLang(); }
    void TearDown() override
    {
        // The enabled keywords are global, so they are cleared to keep one test from steering the
        // next.
        SetShaderKeywordSet(0);
        CleanupShaderLang();
    }

    // Makes a variant that binds just the given channel. It is meant to be passed to
    // AddSubProgram, which takes over its destruction.
    SubProgram* MakeVariant(ShaderChannel channel = kShaderChannelVertex)
    {
        SubProgram* variant = ORREX_NEW(SubProgram, kMemRenderer)("plain text", m_Errors);
        variant->GetChannels().Bind(channel, ChannelAssigns::DefaultTargetOf(channel));
        return variant;
    }

    ScopedDevice<ProgramTestDevice> m_Device;
    ShaderErrors m_Errors;
};

TEST_F(ProgramVariantsTest, TheBestScoreWinsAndTheFirstOfEqualScores)
{
    // Only the first count entries of variants are used, and chosen is an index into them. In the
    // last case no keyword is on, so the variants have two, one and two wrong keywords and cost
    // 32, 16 and 32; index 1 wins.
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> variants[3];
        int count;
        std::initializer_list<const char*> on;
        int chosen;
    } cases[] = {
        {"spot on", {{}, {"SPOT"}}, 2, {"SPOT"}, 1},
        {"spot off", {{}, {"SPOT"}}, 2, {}, 0},
        {"a keyword that is off costs 16", {{"DIRECTIONAL"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}}, 2, {"DIRECTIONAL"}, 0},
        {"every keyword on and the most of them",
         {{"DIRECTIONAL"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}},
         2,
         {"DIRECTIONAL", "SHADOWS_SCREEN"},
         1},
        {"equal masks: the first added", {{"POINT"}, {"POINT"}}, 2, {"POINT"}, 0},
        {"nothing fits: the least wrong", {{"SPOT", "POINT"}, {"SPOT"}, {"POINT", "LIGHTMAP_ON"}}, 3, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Program* program = ORREX_NEW(Program, kMemRenderer)(c.count);
        SubProgram* variants[3] = {};
        for (int i = 0; i < c.count; ++i)
        {
            variants[i] = MakeVariant();
            program->AddSubProgram(variants[i], Keywords(c.variants[i]));
        }
        EXPECT_TRUE(program->IsSupported());
        // The query below has no argument and so reads this global set.
        SetShaderKeywordSet(Keywords(c.on));
        EXPECT_EQ(variants[c.chosen], program->GetMatchingSubProgram());
        program->Release();
    }
}

TEST_F(ProgramVariantsTest, TheChoiceIsCachedUntilTheKeywordsChange)
{
    Program* program = ORREX_NEW(Program, kMemRenderer)(2);
    SubProgram* plain = MakeVariant();
    SubProgram* spot = MakeVariant();
    program->AddSubProgram(plain, 0);
    program->AddSubProgram(spot, Keywords({"SPOT"}));
    EXPECT_EQ(plain, program->GetMatchingSubProgram(0));
    EXPECT_EQ(plain, program->GetMatchingSubProgram(0));
    EXPECT_EQ(spot, program->GetMatchingSubProgram(Keywords({"SPOT"})));
    // Neither variant has POINT, but SPOT is off and costs its variant 16, so the plain one wins.
    // A choice left over from the query before would be spot.
    EXPECT_EQ(plain, program->GetMatchingSubProgram(Keywords({"POINT"})));
    program->Release();
    // Every variant went back to the device.
    EXPECT_EQ(2, m_Device.device.CountCalls("DestroySubProgram"));
}

TEST_F(ProgramVariantsTest, ARefusedVariantMakesTheProgramUnsupported)
{
    // On the OpenGL ES 2.0 renderer a text the device makes no program for
    // is refused.
    ScopedDevice<RecordingGfxDevice> es2;
    Program* program = ORREX_NEW(Program, kMemRenderer)(1);
    EXPECT_FALSE(program->IsSupported());
    // A null variant is accepted without effect.
    program->AddSubProgram(nullptr, 0);
    EXPECT_FALSE(program->IsSupported());
    program->AddSubProgram(MakeVariant(), 0);
    EXPECT_FALSE(program->IsSupported());
    // The refused variant is not kept. AddSubProgram has already destroyed it, which is why one
    // DestroySubProgram is counted before the program is released.
    EXPECT_EQ(0, program->GetSubProgramCount());
    EXPECT_EQ(nullptr, program->GetMatchingSubProgram());
    EXPECT_EQ(1, es2.device.CountCalls("DestroySubProgram"));
    program->Release();
}

TEST_F(ProgramVariantsTest, ChannelMaskAndShadowKeywords)
{
    Program* program = ORREX_NEW(Program, kMemRenderer)(3);
    program->AddSubProgram(MakeVariant(kShaderChannelVertex), 0);
    program->AddSubProgram(MakeVariant(kShaderChannelNormal), Keywords({"SPOT", "SHADOWS_CUBE"}));
    // The shadow flag is worked out by GetChannelMask, so it is still false here despite
    // SHADOWS_CUBE.
    EXPECT_FALSE(program->UsesShadowKeywords());
    EXPECT_EQ((uint32_t)(kShaderChannelMaskVertex | kShaderChannelMaskNormal), program->GetChannelMask());
    EXPECT_TRUE(program->UsesShadowKeywords());
    program->Release();

    Program* noShadows = ORREX_NEW(Program, kMemRenderer)(1);
    noShadows->AddSubProgram(MakeVariant(), Keywords({"SHADOWS_OFF", "SHADOWS_SOFT"}));
    // Called for its side effect: without it the flag would be false whatever the keywords.
    // SHADOWS_OFF and SHADOWS_SOFT do not count as shadow keywords.
    noShadows->GetChannelMask();
    EXPECT_FALSE(noShadows->UsesShadowKeywords());
    noShadows->Release();
}
