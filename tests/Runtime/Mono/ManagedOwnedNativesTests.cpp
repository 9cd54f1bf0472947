#include "Runtime/Mono/ManagedOwnedNatives.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
int g_Released[3];

void Release(void* native)
{
    ++*static_cast<int*>(native);
}
} // namespace

// In a child process: the clean-up's release is once per process.
TEST(ManagedOwnedNativesDeathTest, WhatAnOwnerStillHoldsGoesOnceAtTheCleanUpAndLaterReleasesAreNoOps)
{
    EXPECT_EXIT(
        {
            const size_t before = CountManagedOwnedNatives();
            for (int& released : g_Released)
                TrackManagedOwnedNative(&released, &Release);
            TrackManagedOwnedNative(nullptr, &Release);
            bool ok = CountManagedOwnedNatives() == before + 3;
            // Finalised: forgotten and released, once.
            ReleaseManagedOwnedNative(&g_Released[0], &Release);
            ok = ok && g_Released[0] == 1 && !ForgetManagedOwnedNative(&g_Released[0]);
            // Freed by its owner by hand.
            ok = ok && ForgetManagedOwnedNative(&g_Released[1]);
            ReleaseEveryManagedOwnedNative();
            ok = ok && g_Released[0] == 1 && g_Released[1] == 0 && g_Released[2] == 1;
            ok = ok && CountManagedOwnedNatives() == 0;
            // A release posted before the clean-up and run after it.
            ReleaseManagedOwnedNative(&g_Released[2], &Release);
            ok = ok && g_Released[2] == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
