/*
 * Checks the managed runtime through three things: the console text it printed when it started,
 * its refusal of a second start, and its sorting of assembly paths into platform and other ones.
 * The tests take the start-up text and the data folder from MonoTestContext and expect a runtime
 * that is already running, since the one start attempted here must fail.
 */
#include "Runtime/Mono/MonoRuntime.h"

#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <gtest/gtest.h>

namespace
{
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(MonoRuntime, StartPrintsEverySearchPathAndTheRuntimeVersionOnce)
{
    const std::string& console = MonoTestContext::StartupConsole();
    const std::string managed = AppendPathComponent(MonoTestContext::DataFolder(), "Managed");
    // Position 0 requires this line to be the very first output, not merely present.
    EXPECT_EQ(console.find("Mono path[0] = '" + managed + "'\n"), 0u) << console;
    EXPECT_NE(console.find("Mono path[1] = '" ORREX_MONO_CLASS_LIBRARY_DIR "'\n"), std::string::npos);
    EXPECT_EQ(CountOf(console, "v2.0.50727"), 1u);
    EXPECT_EQ(CountOf(console, "default runtime 4.0"), 1u) << console;
}

TEST(MonoRuntime, RunsOnlyOnce)
{
    ManagedSearchPaths paths;
    paths.push_back("/nowhere");
    EXPECT_FALSE(StartManagedRuntime(paths, "/etc", nullptr));
    // The refused call must leave the running runtime as it was.
    EXPECT_TRUE(IsManagedRuntimeStarted());
}

TEST(MonoRuntime, PlatformAssembliesLieInAStartUpPath)
{
    const std::string managed = AppendPathComponent(MonoTestContext::DataFolder(), "Managed");
    struct Case
    {
        std::string path;
        bool platform;
    };
    // The Sub/Plugin.dll row shows that lying somewhere below a search path is not enough.
    const Case cases[] = {
        {managed + "/OrrexEngine.dll", true},
        {"Managed/OrrexHostTests.dll", true}, // relative to the data folder
        {ORREX_MONO_CLASS_LIBRARY_DIR "/System.dll", true},
        {managed + "/Sub/Plugin.dll", false},
        {"/tmp/Elsewhere.dll", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Capturing per case limits the text to this one call, so the exact comparison also fails
        // on extra output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(IsPlatformAssembly(c.path.c_str()), c.platform);
        const std::string line = testing::internal::GetCapturedStdout();
        const char* prefix = c.platform ? "Platform assembly: " : "Non platform assembly: ";
        EXPECT_EQ(line, prefix + c.path + " (this message is harmless)\n");
    }
}
} // namespace
