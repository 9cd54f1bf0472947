#include "Runtime/Mono/MonoRuntime.h"

#include "Runtime/Mono/AheadOfTimeFailures.h"
#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/ComponentScriptingHost.h"
#include "Runtime/Mono/ManagedOwnedNatives.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/StaticSymbols.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <mono/utils/mono-logger.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The runtime keeps blocks from its own allocation wrappers to the end of the
// process, even after mono_jit_cleanup. Only those are hidden from the leak
// check; a leak of ours made from a managed call is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:monoeg_malloc\n"
           "leak:monoeg_g_calloc\n"
           "leak:monoeg_realloc\n"
           "leak:monoeg_malloc0\n"
           "leak:monoeg_try_malloc\n";
}
#endif

namespace
{
const char* const kRootDomainName = "Orrex Root Domain";
// The class libraries installed here (Mono 6.8) have no v2.0.50727 runtime;
// the root domain gets their default version instead.
const char* const kRequestedRuntimeVersion = "v2.0.50727";

// An exception left unhandled on a managed thread other than the main one
// only ends that thread.
const char* const kLegacyUnhandledExceptionPolicy =
    "<configuration><legacyUnhandledExceptionPolicy enabled=\"1\"/></configuration>";

bool g_Started = false;
ManagedSearchPaths* g_SearchPaths = nullptr;

const int kMaxCleanupSteps = 8;
ManagedRuntimeCleanupStep g_CleanupSteps[kMaxCleanupSteps];
int g_CleanupStepCount = 0;

std::string JoinPaths(const ManagedSearchPaths& paths)
{
    std::string joined;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (i != 0)
            joined += ':';
        joined += paths[i];
    }
    return joined;
}

std::string DefaultRuntimeVersion()
{
    MonoClass* environment = mono_class_from_name(mono_get_corlib(), "System", "Environment");
    MonoMethod* getVersion = environment ? mono_class_get_method_from_name(environment, "get_Version", 0) : nullptr;
    if (getVersion == nullptr)
        return "unknown";
    MonoObject* exception = nullptr;
    MonoObject* version = mono_runtime_invoke(getVersion, nullptr, nullptr, &exception);
    if (version == nullptr || exception != nullptr)
        return "unknown";
    MonoString* text = mono_object_to_string(version, &exception);
    std::string result = exception == nullptr ? ManagedStringToUtf8(text) : "";
    return result.empty() ? "unknown" : result;
}

// The runtime's log as its own writer prints it. In ahead-of-time-only mode
// the runtime ends the process with abort() on an image it cannot use (one
// missing, made from another assembly, or needing one that is gone): that
// end is a start-up failure with its line instead.
void WriteRuntimeLog(const char* domain, const char*, const char* message, mono_bool fatal, void*)
{
    std::fprintf(stderr, "%s%s%s\n", domain != nullptr ? domain : "", domain != nullptr ? ": " : "", message);
    if (!fatal)
        return;
    if (std::strncmp(message, "Failed to load AOT module", 25) == 0)
        std::fprintf(stderr, "   script assembly loading failed\n");
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

mono_bool PlatformAssemblyCallback(const char* imageName)
{
    return IsPlatformAssembly(imageName);
}
} // namespace

bool StartManagedRuntime(const ManagedSearchPaths& paths, const char* configFolder,
                         InternalCallRegistration registerInternalCalls)
{
    if (g_Started)
    {
        ErrorString("The managed runtime can only be started once per process");
        return false;
    }
    if (paths.empty())
    {
        ErrorString("The managed runtime needs at least one search path");
        return false;
    }

    for (size_t i = 0; i < paths.size(); ++i)
        ConsolePrintf("Mono path[%d] = '%s'\n", (int)i, paths[i].c_str());

    // Bindings take engine locks and may load files while they run. Under the
    // runtime's default hybrid suspension a collection would wait for such a
    // thread to reach a safepoint, and deadlock when it waits for a thread
    // parked at one. Preemptive suspension stops every thread wherever it is,
    // which also lets internal calls run without a GC-mode switch
    // (RegisterInternalCall).
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);

    // The configuration places the class libraries' native helpers relative to
    // the installed runtime's own folders, and is resolved as it is read: read
    // it against those before the runtime is pointed at paths[0].
    mono_set_rootdir();
    mono_set_config_dir(configFolder);
    mono_config_parse(nullptr);
    mono_config_parse_memory(kLegacyUnhandledExceptionPolicy);
    mono_set_dirs(paths[0].c_str(), configFolder);
    mono_set_assemblies_path(JoinPaths(paths).c_str());

    g_SearchPaths = ORREX_NEW(ManagedSearchPaths, kMemMono)(paths);

    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    // Symbol files give the stack traces their file and line.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    // The runtime takes its mode once, before its first domain.
    if (IsAheadOfTimeOnly())
    {
        mono_jit_set_aot_mode(MONO_AOT_MODE_FULL);
        mono_trace_set_log_handler(&WriteRuntimeLog, nullptr);
        InstallAheadOfTimeFailureWatch();
    }
    MonoDomain* domain = mono_jit_init_version(kRootDomainName, nullptr);
    if (domain == nullptr)
        return false;
    g_Started = true;
    ConsolePrintf("Mono: runtime %s is not installed; using the class libraries' default runtime %s\n",
                  kRequestedRuntimeVersion, DefaultRuntimeVersion().c_str());

    mono_thread_set_main(mono_thread_current());
    InstallStaticSymbolLookup();
    InstallManagedTwinRuntime();
    InstallComponentScriptingHost();

    if (registerInternalCalls != nullptr)
        registerInternalCalls();
    return true;
}

bool IsManagedRuntimeStarted()
{
    return g_Started;
}

void CleanupManagedRuntime()
{
    if (!g_Started)
        return;
    RemoveComponentScriptingHost();
    RemoveManagedTwinRuntime();
    MonoDomain* root = mono_get_root_domain();
    mono_domain_set(root, false);
    mono_runtime_set_shutting_down();
    // Waits for the other managed threads, stops the thread pool and frees the domains.
    mono_jit_cleanup(root);
    ORREX_DELETE(g_SearchPaths, kMemMono);
    g_SearchPaths = nullptr;
    for (int i = 0; i < g_CleanupStepCount; ++i)
        g_CleanupSteps[i]();
    ReleaseEveryManagedOwnedNative();
}

void AddManagedRuntimeCleanupStep(ManagedRuntimeCleanupStep step)
{
    for (int i = 0; i < g_CleanupStepCount; ++i)
        if (g_CleanupSteps[i] == step)
            return;
    if (g_CleanupStepCount == kMaxCleanupSteps)
    {
        ErrorString("Too many managed runtime cleanup steps");
        return;
    }
    g_CleanupSteps[g_CleanupStepCount++] = step;
}

ManagedSearchPaths GetManagedSearchPaths()
{
    return g_SearchPaths != nullptr ? *g_SearchPaths : ManagedSearchPaths();
}

bool IsPlatformAssembly(const char* assemblyPath)
{
    std::string folder = GetParentPath(PathToAbsolutePath(assemblyPath));
    const bool platform =
        g_SearchPaths != nullptr && std::find(g_SearchPaths->begin(), g_SearchPaths->end(), folder) != g_SearchPaths->end();
    if (platform)
        ConsolePrintf("Platform assembly: %s (this message is harmless)\n", assemblyPath);
    else
        ConsolePrintf("Non platform assembly: %s (this message is harmless)\n", assemblyPath);
    return platform;
}

void InstallPlatformAssemblyCallback()
{
    // Consulted only when the runtime's core-CLR security is on, which it is
    // not here; code-access security and IL verification are off by default
    // in this runtime, so there is nothing further to switch off.
    mono_security_set_core_clr_platform_callback(PlatformAssemblyCallback);
}
