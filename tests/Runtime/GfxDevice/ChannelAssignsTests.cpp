/*
 * Checks how shader channels are wired to vertex inputs. Each test fills a ChannelAssigns through
 * Bind and reads back its target map, its source map and the directly-wired flag. Bind and Unbind
 * show up in the flag at once, while a merge leaves it stale until it is recomputed. The draw-time
 * filter and the parsing of channel names are covered as well.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include "Runtime/GfxDevice/VBO.h"

#include <gtest/gtest.h>

TEST(ChannelAssigns, DirectWiringFollowsTheDefaultPairs)
{
    ChannelAssigns assigns;
    EXPECT_TRUE(assigns.IsDirectlyWired());
    // An object with no bindings already counts as directly wired, since no pair departs from the
    // defaults.
    EXPECT_EQ(0u, assigns.GetTargetMap());
    EXPECT_EQ(kShaderChannelNone, assigns.GetSourceForTarget(kVertexCompVertex));

    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelTangent, (VertexComponent)(kVertexCompTexCoord0 + 2));
    EXPECT_TRUE(assigns.IsDirectlyWired());

    // uv0 feeding the second texture-coordinate input is not a default pair.
    assigns.Bind(kShaderChannelTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + 1));
    EXPECT_FALSE(assigns.IsDirectlyWired());
    // Bit n of the target map stands for vertex input n: position is bit 1, and the second and
    // third texture-coordinate inputs are bits 6 and 7.
    EXPECT_EQ((1u << 1) | (1u << 6) | (1u << 7), assigns.GetTargetMap());

    // Removing the one odd pair brings the flag back without a separate recompute call.
    assigns.Unbind((VertexComponent)(kVertexCompTexCoord0 + 1));
    EXPECT_TRUE(assigns.IsDirectlyWired());
    EXPECT_EQ((1u << 1) | (1u << 7), assigns.GetTargetMap());
    // The source map remembers every channel bound since construction.
    EXPECT_EQ(kShaderChannelMaskVertex | kShaderChannelMaskTangent | kShaderChannelMaskTexCoord0, assigns.GetSourceMap());

    // Inputs beyond the table are ignored.
    assigns.Bind(kShaderChannelNormal, (VertexComponent)40);
    EXPECT_EQ((1u << 1) | (1u << 7), assigns.GetTargetMap());
}

TEST(ChannelAssigns, MissingChannelsSwitchOffTheInputsTheyFeed)
{
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelNormal, kVertexCompNormal);
    assigns.Bind(kShaderChannelColor, kVertexCompColor);
    assigns.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    assigns.Bind(kShaderChannelTexCoord1, (VertexComponent)(kVertexCompTexCoord0 + 1));
    assigns.Bind(kShaderChannelTangent, (VertexComponent)(kVertexCompTexCoord0 + 2));
    // Bits 1, 2, 3, 5, 6 and 7 are set here, so the full map is 0xEE.
    const uint32_t all = assigns.GetTargetMap();

    struct Case
    {
        uint32_t missing;
        // Target bits that must vanish from the full map. With normal and colour missing, 0xEE
        // loses 0x0C and leaves 0xE2.
        uint32_t removed;
    } cases[] = {
        {kShaderChannelMaskVertex, 1u << 1},    {kShaderChannelMaskColor, 1u << 2},
        {kShaderChannelMaskNormal, 1u << 3},    {kShaderChannelMaskTexCoord0, 1u << 5},
        {kShaderChannelMaskTexCoord1, 1u << 6}, {kShaderChannelMaskTangent, 0},
        {kShaderChannelMaskNormal | kShaderChannelMaskColor, (1u << 2) | (1u << 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing);
        EXPECT_EQ(all & ~c.removed, WantedTargetsForDraw(assigns, c.missing));
    }
}

TEST(ChannelAssigns, ChannelNamesAndMerging)
{
    // Matching ignores case, and a bare "TexCoord" means the first set. The spelling "texcoord0"
    // is not accepted, and null gives none.
    EXPECT_EQ(kShaderChannelTexCoord1, ChannelAssigns::ChannelNameToSource("texcoord1"));
    EXPECT_EQ(kShaderChannelTexCoord0, ChannelAssigns::ChannelNameToSource("TexCoord"));
    EXPECT_EQ(kShaderChannelNone, ChannelAssigns::ChannelNameToSource("TEXCOORD2"));
    EXPECT_EQ(kShaderChannelNone, ChannelAssigns::ChannelNameToSource("texcoord0"));
    EXPECT_EQ(kShaderChannelNone, ChannelAssigns::ChannelNameToSource(nullptr));

    // Sources outside the six channels bind nothing.
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelNone, kVertexCompVertex);
    EXPECT_TRUE(assigns.IsEmpty());

    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelColor, kVertexCompColor);
    ChannelAssigns other;
    // Both objects bind the colour input, so the merge has a conflict to settle: the incoming uv1
    // replaces colour, while the vertex binding that the other object lacks survives.
    other.Bind(kShaderChannelTexCoord1, kVertexCompColor);
    other.Bind(kShaderChannelNormal, kVertexCompNormal);
    assigns.MergeFrom(other);
    EXPECT_EQ(kShaderChannelVertex, assigns.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelTexCoord1, assigns.GetSourceForTarget(kVertexCompColor));
    EXPECT_EQ(kShaderChannelNormal, assigns.GetSourceForTarget(kVertexCompNormal));
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 3), assigns.GetTargetMap());
    // Colour feeds no input any more, yet its bit stays because the source maps are combined and
    // not rebuilt from the table.
    EXPECT_EQ(kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord1 |
                  kShaderChannelMaskNormal,
              assigns.GetSourceMap());
    // Direct is recomputed on request: uv1 into the colour input is not a
    // default pair.
    EXPECT_TRUE(assigns.IsDirectlyWired());
    // The merge has left the flag at its earlier value, so a caller that relies on it must
    // recompute first.
    assigns.RecomputeDirectlyWired();
    EXPECT_FALSE(assigns.IsDirectlyWired());
}
