// Managed styles unreachable when the runtime shuts down are finalised by its
// clean-up, those still held are not; no native style may outlive it. The runtime starts only
// once in a process, so this executable holds this one test.
#include "Runtime/Export/gui/ScriptGUIStyles.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/Core/Utilities/Directories.h"

#include "Runtime/Mono/ManagedFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// In a function of its own, so no reference to the styles stays on the stack
// the collector scans.
__attribute__((noinline)) void MakeStyles(MonoClass* styleClass, int count, bool held)
{
    for (int i = 0; i < count; ++i)
    {
        MonoObject* style = mono_object_new(mono_domain_get(), styleClass);
        ASSERT_NE(style, nullptr);
        mono_runtime_object_init(style);
        // A strong handle stands for a skin or a static field holding it.
        if (held)
            mono_gchandle_new(style, false);
    }
}
} // namespace

TEST(GUIStyleShutdownTest, NativeStylesAreFreedWithTheRuntime)
{
    char folder[] = "/tmp/orrex-style-shutdown-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string managed = AppendPathComponent(folder, "Managed");
    ASSERT_TRUE(CreateDirectory(managed));
    LinkAssembly(TestPath(ORREX_MANAGED_BUILD_DIR), "OrrexEngine.dll", managed);
    ScriptingHostSettings settings;
    settings.dataFolder = folder;
    MonoManager* manager = StartScriptingHost(settings);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->ReloadAssembly(AssemblyMask(1, true)), MonoManager::kEverythingLoaded);
    MonoClass* styleClass = manager->FindClassInImages("OrrexEngine", "GUIStyle");
    ASSERT_NE(styleClass, nullptr);

    const size_t before = CountLiveScriptGUIStyles();
    MakeStyles(styleClass, 5, false);
    MakeStyles(styleClass, 3, true);
    EXPECT_EQ(before + 8, CountLiveScriptGUIStyles());

    CleanupManagedRuntime();
    EXPECT_EQ(0u, CountLiveScriptGUIStyles()) << "native styles left after the runtime's clean-up";
    DeleteFileOrDirectory(folder);
}
