/*
 * Checks the life of a GL fence by asking EGL whether its sync object still exists, beyond what
 * the struct says. A fence carries the sync and the serial of the context that made it. Inserting
 * fills it, after finishing any sync already there, and waiting empties it to null. A fence may
 * outlast its context, and then it is emptied without EGL being called.
 */
#include "Platform/gles/GLESFence.h"

#include "Platform/gles/GLESContext.h"
#include "Support/EGLSyncInspection.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace
{
class GLESFenceTest : public testing::Test
{
protected:
    void TearDown() override { DestroyGLESContext(); }

    static GLESAPILevel MakeContext(GLESAPILevel level)
    {
        return CreateGLESContextWithAPI(level, DefaultGLESContextSettings());
    }
};

} // namespace

TEST_F(GLESFenceTest, AFenceOnEitherAPIIsWaitedForAndDeleted)
{
    for (GLESAPILevel level : {kGLESAPI1, kGLESAPI2})
    {
        SCOPED_TRACE(level);
        ASSERT_EQ(level, MakeContext(level)) << GetGLESContextError();
        // Some drawing comes first, so the fence has GL work to wait for.
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GLESFence fence;
        ASSERT_TRUE(InsertGLESFence(fence));
        // The handle is kept aside because the struct loses it on the next insert or wait, and EGL
        // is asked about it afterwards.
        void* first = fence.sync;
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(GetGLESContextSerial(), fence.contextSerial);
        EXPECT_TRUE(EGLSyncExists(first));

        // A fence in its place is waited for and deleted first.
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(InsertGLESFence(fence));
        EXPECT_FALSE(EGLSyncExists(first));
        void* second = fence.sync;
        EXPECT_TRUE(EGLSyncExists(second));

        WaitForGLESFence(fence);
        EXPECT_EQ(nullptr, fence.sync);
        EXPECT_FALSE(EGLSyncExists(second));
        // Waiting on an emptied fence has to do nothing, so callers need not check first.
        WaitForGLESFence(fence);
        EXPECT_EQ(nullptr, fence.sync);
        DestroyGLESContext();
    }
}

TEST_F(GLESFenceTest, WithoutAContextNoFenceIsMade)
{
    GLESFence fence;
    EXPECT_FALSE(InsertGLESFence(fence));
    EXPECT_EQ(nullptr, fence.sync);
    WaitForGLESFence(fence);
    EXPECT_EQ(nullptr, fence.sync);
}

TEST_F(GLESFenceTest, AFenceOfADestroyedContextIsDroppedWithoutCallingEGL)
{
    ASSERT_EQ(kGLESAPI1, MakeContext(kGLESAPI1)) << GetGLESContextError();
    GLESFence fence;
    ASSERT_TRUE(InsertGLESFence(fence));
    DestroyGLESContext();
    // Without any context, then in a new one: the display freed the fence
    // with the old context, so it must not be named to EGL again.
    GLESFence copy = fence;
    eglGetError();
    // Waiting on a copy leaves the original filled with the same stale sync for the second half.
    WaitForGLESFence(copy);
    EXPECT_EQ(nullptr, copy.sync);
    ASSERT_EQ(kGLESAPI2, MakeContext(kGLESAPI2)) << GetGLESContextError();
    // eglGetError also resets the error, so the check below reports on the wait and not on the
    // creation of the context.
    eglGetError();
    WaitForGLESFence(fence);
    EXPECT_EQ(nullptr, fence.sync);
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
    ASSERT_TRUE(InsertGLESFence(fence));
    EXPECT_TRUE(EGLSyncExists(fence.sync));
    WaitForGLESFence(fence);
}
