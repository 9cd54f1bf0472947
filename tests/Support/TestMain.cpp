// Entry point of every native test executable: the engine's process set-up,
// then GoogleTest.
#include "Runtime/Threads/CurrentThread.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SetMainThreadID(GetCurrentThreadID());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
