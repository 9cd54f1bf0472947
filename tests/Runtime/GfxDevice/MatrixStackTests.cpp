/*
 * Checks the depth, contents and limits of MatrixStack, then the saving and restoring of a
 * device's matrices through DeviceMatrixStacks. Each matrix is a translation with its own x, so
 * one element is enough to tell which matrix came back.
 */
#include "Runtime/GfxDevice/MatrixStack.h"

#include "Support/LogCapture.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// The x of the translation lands in element 12, which the tests read back.
Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0.0f, 0.0f));
    return m;
}
} // namespace

TEST(MatrixStack, PushSavesWhatPopRestores)
{
    MatrixStack stack;
    EXPECT_EQ(1, stack.GetDepth());
    EXPECT_TRUE(stack.GetMatrix().IsIdentity());

    // A pop brings back the matrix given to the latest push: first 2, then 1. At depth 1 the stack
    // then holds 1 and not the identity it started with, so only Reset gives the identity again.
    stack.Push(Translation(1.0f));
    stack.Push(Translation(2.0f));
    EXPECT_EQ(3, stack.GetDepth());
    stack.Pop();
    EXPECT_EQ(2.0f, stack.GetMatrix()[12]);
    stack.Pop();
    EXPECT_EQ(1.0f, stack.GetMatrix()[12]);
    EXPECT_EQ(1, stack.GetDepth());

    stack.Push(Translation(5.0f));
    stack.Reset();
    EXPECT_EQ(1, stack.GetDepth());
    EXPECT_TRUE(stack.GetMatrix().IsIdentity());
}

TEST(MatrixStack, LimitsAreLoggedAndChangeNothing)
{
    LogCapture log;
    MatrixStack stack;
    // Only one stdout capture can be open at a time, so it has to be closed by GetCapturedStdout
    // below.
    testing::internal::CaptureStdout();
    stack.Pop();
    EXPECT_EQ(1, stack.GetDepth());
    EXPECT_EQ(1u, log.CountContaining("Matrix stack empty"));

    // The stack starts at depth 1, so 15 pushes, with x from 1 to 15, fill it to 16.
    for (int i = 1; i < MatrixStack::kStackDepth; ++i)
        stack.Push(Translation((float)i));
    EXPECT_EQ(16, stack.GetDepth());
    EXPECT_EQ(0u, log.CountContaining("Matrix stack full depth reached"));

    // The refused matrix is not stored: the next pop gives 15, not 99.
    stack.Push(Translation(99.0f));
    EXPECT_EQ(16, stack.GetDepth());
    EXPECT_EQ(1u, log.CountContaining("Matrix stack full depth reached"));
    stack.Pop();
    EXPECT_EQ(15.0f, stack.GetMatrix()[12]);
    testing::internal::GetCapturedStdout();
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_EQ(kErrorMode, entry.mode);
}

TEST(MatrixStack, DeviceStacksRestoreViewBeforeWorld)
{
    TestGfxDevice device;
    DeviceMatrixStacks stacks;
    // The view is set before the world here too, or the world translation would be lost.
    device.SetViewMatrix(Translation(1.0f));
    device.SetWorldMatrix(Translation(2.0f));
    device.SetProjectionMatrix(Translation(3.0f));
    stacks.Push(device);

    device.SetViewMatrix(Translation(10.0f));
    device.SetWorldMatrix(Translation(20.0f));
    device.SetProjectionMatrix(Translation(30.0f));
    stacks.Pop(device);

    // Setting the view resets the world matrix, so the world comes second.
    EXPECT_EQ(1.0f, device.GetViewMatrix()[12]);
    EXPECT_EQ(2.0f, device.GetWorldMatrix()[12]);
    EXPECT_EQ(3.0f, device.GetProjectionMatrix()[12]);
}
