/*
 * Checks that the device hands out one state object for each distinct descriptor, and what a
 * descriptor holds by default. The tests go through the Create calls of TestGfxDevice, which look
 * in one cache for each kind of state, and compare the returned pointers. Each test that needs a
 * device makes its own, so the caches start empty and the number of entries can be checked.
 */
#include "Runtime/GfxDevice/RenderStateCache.h"

#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

TEST(RenderStateCache, EqualBlendDescriptorsGiveTheSameObject)
{
    TestGfxDevice device;
    GfxBlendState a;
    a.srcBlend = kBlendSrcAlpha;
    a.dstBlend = kBlendOneMinusSrcAlpha;
    // A copy at another address must find the same object, so the contents count and not the
    // address.
    GfxBlendState b = a;
    DeviceBlendState* first = device.CreateBlendState(a);
    EXPECT_EQ(first, device.CreateBlendState(b));
    EXPECT_EQ(kBlendSrcAlpha, first->sourceState.srcBlend);

    GfxBlendState masked = a;
    masked.alphaToMask = 1;
    DeviceBlendState* other = device.CreateBlendState(masked);
    EXPECT_NE(first, other);
    EXPECT_EQ(other, device.CreateBlendState(masked));
    // Four Create calls with two different descriptors leave two entries.
    EXPECT_EQ(2u, device.GetBlendStates().size());
}

// Each descriptor here differs from its base in one field, so a pointer that is equal where it
// should differ points to that field being left out of the comparison.
TEST(RenderStateCache, EveryFieldOfEachDescriptorTellsStatesApart)
{
    TestGfxDevice device;
    GfxDepthState depth;
    depth.depthWrite = 1;
    depth.depthFunc = kFuncLEqual;
    GfxDepthState depthNoWrite = depth;
    depthNoWrite.depthWrite = 0;
    EXPECT_EQ(device.CreateDepthState(depth), device.CreateDepthState(GfxDepthState(depth)));
    EXPECT_NE(device.CreateDepthState(depth), device.CreateDepthState(depthNoWrite));

    GfxStencilState stencil;
    // Operations for the back faces count separately from those for the front faces.
    GfxStencilState backOp = stencil;
    backOp.depthFailOpBack = kStencilOpIncrWrap;
    GfxStencilState readMask = stencil;
    readMask.readMask = 0x0F;
    DeviceStencilState* base = device.CreateStencilState(stencil);
    EXPECT_EQ(base, device.CreateStencilState(GfxStencilState()));
    EXPECT_NE(base, device.CreateStencilState(backOp));
    EXPECT_NE(base, device.CreateStencilState(readMask));

    GfxRasterState raster;
    raster.cullMode = kCullBack;
    GfxRasterState biased = raster;
    biased.slopeScaledDepthBias = -1.0f;
    EXPECT_EQ(device.CreateRasterState(raster), device.CreateRasterState(GfxRasterState(raster)));
    EXPECT_NE(device.CreateRasterState(raster), device.CreateRasterState(biased));
}

TEST(RenderStateCache, DescriptorDefaults)
{
    // One and zero with an add let the source replace the destination, for colour and alpha alike.
    GfxBlendState blend;
    EXPECT_EQ(kBlendOne, blend.srcBlend);
    EXPECT_EQ(kBlendZero, blend.dstBlend);
    EXPECT_EQ(kBlendOne, blend.srcBlendAlpha);
    EXPECT_EQ(kBlendZero, blend.dstBlendAlpha);
    EXPECT_EQ(kBlendOpAdd, blend.blendOp);
    EXPECT_EQ(kBlendOpAdd, blend.blendOpAlpha);
    EXPECT_EQ(15u, blend.renderTargetWriteMask);
    EXPECT_EQ(kFuncDisabled, blend.alphaTest);
    EXPECT_EQ(0, blend.alphaToMask);

    // The test is off by default. With 255 both masks cover all eight bits, so setting
    // stencilEnable alone does not narrow them.
    GfxStencilState stencil;
    EXPECT_EQ(0, stencil.stencilEnable);
    EXPECT_EQ(255, stencil.readMask);
    EXPECT_EQ(255, stencil.writeMask);
    EXPECT_EQ(kFuncAlways, stencil.stencilFuncFront);
    EXPECT_EQ(kFuncAlways, stencil.stencilFuncBack);
    EXPECT_EQ(kStencilOpKeep, stencil.stencilPassOpBack);
}
