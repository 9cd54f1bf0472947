// Runs the [Test] methods of C# test assemblies inside the engine's own
// scripting host, so that they exercise the real internal calls.
//
//   ManagedTestRunner --data <folder> [--seed N] <assembly>...
//   ManagedTestRunner --bundle <folder> [--device <profile.json>] [--input <file>]
//                     [--audio-out FILE.wav] [--microphone FILE.wav] [--frame-time S]
//                     [--seed N] <assembly>...
//
// --data: <folder>/Managed holds OrrexEngine.dll and the named assemblies,
// which load after it into the child domain; no player runs.
// --bundle: <folder> is a player bundle; the engine starts over
// <folder>/Data as the player does without graphics, with the first level
// loaded and the named assemblies (from <folder>/Data/Managed) loaded after
// OrrexEngine.dll in place of the data's list. NativeFixtures.PlayFrames then
// runs player-loop frames; --device, --input, --audio-out and --microphone
// stand the player for a device profile, play a scripted input file, write
// the mix (mixed by the game clock) and add a recording device, as
// orrex-player's options of the same names do, --frame-time S steps the
// game clock S seconds a frame (1/30 s without it), and --seed N seeds the
// scripts' random generator before the first script runs. Prints one line
// per failing test and a
// closing "N passed, N failed"; the exit status is non-zero when any test
// failed or an assembly did not load.
#include "Runtime/Export/core/ScriptRandomSeed.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "GUIFixtures.h"
#include "GraphicsFixtures.h"
#include "LightingFixtures.h"
#include "SystemScreenFixtures.h"
#include "TerrainFixtures.h"
#include "PlayerBundleHost.h"
#include "Runtime/Audio/Support/AudioFixtureBindings.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <mono/metadata/tokentype.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Fixture bindings of OrrexTesting.NativeFixtures: a live named native object
// (an animation clip, whose managed class adds nothing to Object's members)
// for tests that need one, a text asset of given bytes, and their
// destruction.
MonoObject* NewNamedObject(int classID, MonoString* name)
{
    Object* asset = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    std::string utf8;
    ManagedStringToStdString(name, utf8);
    asset->SetName(utf8.c_str());
    return GetOrCreateManagedWrapper(asset);
}

MonoObject* CreateNamedAsset(MonoString* name)
{
    return NewNamedObject(ClassID::AnimationClip, name);
}

// Every byte given is the text asset's contents, zero bytes too.
MonoObject* CreateTextAsset(MonoString* name, MonoArray* bytes)
{
    MonoObject* wrapper = NewNamedObject(ClassID::TextAsset, name);
    const char* data = bytes != nullptr ? mono_array_addr(bytes, char, 0) : "";
    ResolveInstance<TextAsset>(wrapper).SetScriptText(std::string(data, bytes != nullptr ? mono_array_length(bytes) : 0), true);
    return wrapper;
}

void DestroyNative(MonoObject* target)
{
    Object::Destroy(&ResolveInstance<Object>(target));
}

// A script asset for a test class, as the build makes one for each script.
void RegisterScript(MonoReflectionType* type)
{
    CreateScriptForClass(ManagedClassOfType(type));
}

// Log entries recorded between BeginLogCapture and EndLogCapture, each as
// "mode|instanceID|message" with the mode in hex.
std::vector<std::string> g_CapturedLog;
bool g_Capturing = false;

void RecordLogEntry(const LogEntry& entry, void*)
{
    char head[32];
    snprintf(head, sizeof(head), "%x|%d|", entry.mode, entry.instanceID);
    g_CapturedLog.push_back(head + std::string(entry.message));
}

void BeginLogCapture()
{
    g_CapturedLog.clear();
    if (!g_Capturing)
        AddLogListener(&RecordLogEntry, nullptr);
    g_Capturing = true;
}

MonoArray* EndLogCapture()
{
    if (g_Capturing)
        RemoveLogListener(&RecordLogEntry, nullptr);
    g_Capturing = false;
    MonoArray* entries = mono_array_new(mono_domain_get(), mono_get_string_class(), g_CapturedLog.size());
    for (size_t i = 0; i < g_CapturedLog.size(); ++i)
        mono_array_setref(entries, i, NewManagedString(g_CapturedLog[i].c_str()));
    g_CapturedLog.clear();
    return entries;
}

bool g_PlayerRunning = false;

void PlayFrames(int count)
{
    if (!g_PlayerRunning)
        RaiseOrrexException("NativeFixtures.PlayFrames needs the player: run the tests with --bundle");
    PlayBundleFrames(count);
}

// Plays frames until `frame` frames have been played, so that a test reaches
// the scripted input's frame `frame` next whatever ran before it.
void PlayUntilFrame(int frame)
{
    if (!g_PlayerRunning)
        RaiseOrrexException("NativeFixtures.PlayUntilFrame needs the player: run the tests with --bundle");
    if (GetPlayedBundleFrames() > frame)
        RaiseOrrexException("frame %d has been played already (%d played)", frame, GetPlayedBundleFrames());
    PlayBundleFrames(frame - GetPlayedBundleFrames());
}

void RegisterFixtureBindings()
{
    RegisterInternalCall("OrrexTesting.NativeFixtures::CreateNamedAsset", BindingEntry<&CreateNamedAsset>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::DestroyNative", BindingEntry<&DestroyNative>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::CreateTextAsset", BindingEntry<&CreateTextAsset>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::PlayFrames", BindingEntry<&PlayFrames>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::PlayUntilFrame", BindingEntry<&PlayUntilFrame>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::RegisterScript", BindingEntry<&RegisterScript>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::BeginLogCapture", BindingEntry<&BeginLogCapture>());
    RegisterInternalCall("OrrexTesting.NativeFixtures::EndLogCapture", BindingEntry<&EndLogCapture>());
    RegisterAudioFixtureBindings();
    RegisterGraphicsFixtureBindings();
    RegisterGUIFixtureBindings();
    RegisterLightingFixtureBindings();
    RegisterSystemScreenFixtureBindings();
    RegisterTerrainFixtureBindings();
}

struct TestTotals
{
    int passed = 0;
    int failed = 0;
};

std::string FullMethodName(MonoClass* klass, MonoMethod* method)
{
    std::string name = mono_class_get_namespace(klass);
    if (!name.empty())
        name += '.';
    return name + mono_class_get_name(klass) + "." + mono_method_get_name(method);
}

// "Type: message (at file:line)" of a failure.
std::string DescribeFailure(MonoObject* exception)
{
    MonoManager& manager = GetMonoManager();
    MonoString* message = nullptr;
    MonoString* trace = nullptr;
    void* arguments[3] = {exception, &message, &trace};
    MonoObject* secondException = nullptr;
    mono_runtime_invoke(manager.GetCommonClasses().extractStringFromExceptionInternal, nullptr, arguments, &secondException);
    if (secondException != nullptr)
        return mono_class_get_name(mono_object_get_class(exception));
    std::string text = ManagedStringToUtf8(message);
    std::string processed;
    PostprocessStackTraceText(ManagedStringToUtf8(trace).c_str(), processed);
    // The location is the test's, not the assertion helper's.
    std::string testFrames;
    for (size_t start = 0; start < processed.size();)
    {
        size_t end = processed.find('\n', start);
        end = end == std::string::npos ? processed.size() : end + 1;
        if (processed.compare(start, strlen("OrrexTesting."), "OrrexTesting.") != 0)
            testFrames.append(processed, start, end - start);
        start = end;
    }
    std::string file;
    int line = -1;
    FindScriptSourcePosition(testFrames, GetProjectFolder(), file, line);
    if (!file.empty())
        text += " (at " + file + ":" + std::to_string(line) + ")";
    return text;
}

void RunTest(MonoClass* klass, MonoMethod* method, TestTotals& totals)
{
    MonoObject* exception = nullptr;
    MonoObject* instance = nullptr;
    const bool isStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    if (!isStatic)
    {
        instance = mono_object_new(mono_domain_get(), klass);
        exception = RunDefaultConstructor(instance);
    }
    if (exception == nullptr)
        mono_runtime_invoke(method, instance, nullptr, &exception);
    if (exception == nullptr)
    {
        ++totals.passed;
        return;
    }
    ++totals.failed;
    ConsolePrintf("FAILED %s: %s\n", FullMethodName(klass, method).c_str(), DescribeFailure(exception).c_str());
}

void RunAssembly(MonoImage* image, MonoClass* testAttribute, TestTotals& totals)
{
    const int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 2; row <= types; ++row) // row 1 is <Module>
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | row);
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            if (MethodHasAttribute(method, testAttribute))
                RunTest(klass, method, totals);
        }
    }
}

bool StartHost(const std::string& dataFolder, const std::vector<std::string>& assemblies)
{
    ScriptingHostSettings settings;
    settings.dataFolder = dataFolder;
    settings.assemblyNames = assemblies;
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr)
    {
        ConsolePrintf("   mono intialization failed\n");
        return false;
    }
    RegisterFixtureBindings();
    return manager->ReloadAssembly(AssemblyMask(manager->GetAssemblyNames().size(), true)) == MonoManager::kEverythingLoaded;
}

bool StartBundle(const std::string& bundleFolder, const PlayerBundleSettings& options,
                 const std::vector<std::string>& assemblies)
{
    PlayerBundleSettings settings = options;
    settings.bundleFolder = bundleFolder;
    settings.assemblyNames = assemblies;
    settings.registerCalls = &RegisterFixtureBindings;
    g_PlayerRunning = StartPlayerBundle(settings);
    return g_PlayerRunning;
}
} // namespace

int main(int argc, char** argv)
{
    SetMainThreadID(GetCurrentThreadID());
    std::string dataFolder;
    std::string bundleFolder;
    PlayerBundleSettings bundleOptions;
    std::string seed;
    std::string frameTime;
    std::vector<std::string> assemblies;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataFolder = argv[++i];
        else if (strcmp(argv[i], "--bundle") == 0 && i + 1 < argc)
            bundleFolder = argv[++i];
        else if (strcmp(argv[i], "--device") == 0 && i + 1 < argc)
            bundleOptions.deviceProfile = argv[++i];
        else if (strcmp(argv[i], "--input") == 0 && i + 1 < argc)
            bundleOptions.inputFile = argv[++i];
        else if (strcmp(argv[i], "--audio-out") == 0 && i + 1 < argc)
            bundleOptions.audioOutFile = argv[++i];
        else if (strcmp(argv[i], "--microphone") == 0 && i + 1 < argc)
            bundleOptions.microphoneFile = argv[++i];
        else if (strcmp(argv[i], "--frame-time") == 0 && i + 1 < argc)
            frameTime = argv[++i];
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = argv[++i];
        else
            assemblies.push_back(argv[i]);
    }
    char* seedEnd = nullptr;
    const long long seedValue = seed.empty() ? 0 : std::strtoll(seed.c_str(), &seedEnd, 10);
    const bool badSeed = !seed.empty() && (*seedEnd != '\0' || seedValue < INT32_MIN || seedValue > INT32_MAX);
    char* frameTimeEnd = nullptr;
    const double frameTimeValue = frameTime.empty() ? bundleOptions.frameTime : std::strtod(frameTime.c_str(), &frameTimeEnd);
    const bool badFrameTime = !frameTime.empty() && (*frameTimeEnd != '\0' || !(frameTimeValue > 0.0) || !std::isfinite(frameTimeValue));
    bundleOptions.frameTime = frameTimeValue;
    const bool playerOptions = !bundleOptions.deviceProfile.empty() || !bundleOptions.inputFile.empty() ||
                               !bundleOptions.audioOutFile.empty() || !bundleOptions.microphoneFile.empty() ||
                               !frameTime.empty();
    if (dataFolder.empty() == bundleFolder.empty() || assemblies.empty() || badSeed || badFrameTime ||
        (bundleFolder.empty() && playerOptions))
    {
        fprintf(stderr, "usage: ManagedTestRunner (--data <folder> | --bundle <folder> [--device <profile.json>] "
                        "[--input <file>] [--audio-out FILE.wav] [--microphone FILE.wav] [--frame-time S]) "
                        "[--seed N] <assembly>...\n");
        return 2;
    }
    if (!seed.empty())
        SeedScriptRandom(uint32_t(int32_t(seedValue)));
    const bool started = bundleFolder.empty() ? StartHost(dataFolder, assemblies) : StartBundle(bundleFolder, bundleOptions, assemblies);
    if (!started)
    {
        ConsolePrintf("0 passed, 1 failed\n");
        return 1;
    }

    MonoManager& manager = GetMonoManager();
    MonoClass* testAttribute = manager.FindClassInImages("OrrexTesting", "TestAttribute");
    TestTotals totals;
    if (testAttribute == nullptr)
    {
        ConsolePrintf("FAILED: no assembly defines OrrexTesting.TestAttribute\n");
        ++totals.failed;
    }
    else
    {
        for (size_t i = 1; i < manager.GetAssemblyNames().size(); ++i)
            RunAssembly(manager.GetImage(int(i)), testAttribute, totals);
    }
    ConsolePrintf("%d passed, %d failed\n", totals.passed, totals.failed);
    // The player quits as the host's does, engine clean-up and runtime
    // clean-up included: the runtime's finalisers let go of what the
    // scripts' wrappers held (async operations among them).
    if (g_PlayerRunning)
    {
        PlayerQuit(true, true);
        GetEngineServices().createPlatformWWW = nullptr;
    }
    else
        CleanupManagedRuntime();
    return totals.failed == 0 ? 0 : 1;
}
