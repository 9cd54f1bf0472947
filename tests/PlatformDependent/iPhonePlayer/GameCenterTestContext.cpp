/*
 * Gives each Game Center test a simulated device, a temporary folder and a fresh service, and
 * reads back what the service told managed code. Native results reach a managed recording class,
 * whose text the tests take and compare. Work moves in two stages: Settle runs the kit's
 * completions and the main run loop until both are idle, then Frame delivers one queued result. A
 * test calls UseDevice before using the service, since that call also resets it.
 */
#include "GameCenterTestContext.h"

#include "Support/ImageFileWriters.h"

#include "Platform/gamekit/GameKitSimulation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestContext.h"
#include "Runtime/Core/Utilities/FileContents.h"

#include <png.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
const char* const kNamespace = "GameCenterFixtures";

// Textures outlive single tests (the service keeps the user image), so the
// device stays for the whole run.
RecordingGfxDevice& Device()
{
    // Never deleted, so no static destructor can remove the device while textures still exist at
    // exit.
    static RecordingGfxDevice* device = new RecordingGfxDevice();
    return *device;
}

// Looks the method up on each call, so no method pointer is kept across the reload in SetUp.
MonoMethod* CallsMethod(const char* name, int parameters)
{
    return MonoTestContext::TestMethod(MonoTestContext::TestClass(kNamespace, "Calls"), name, parameters);
}
} // namespace

void GameCenterTest::SetUp()
{
    ASSERT_EQ(MonoTestContext::ReloadAll(), MonoManager::kEverythingLoaded);
    SetGfxDevice(&Device());
    // A writable array is needed, because mkdtemp replaces the X's in place. The slash added below
    // lets file names be appended directly.
    char pattern[] = "/tmp/orrex-gamecenter-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Folder = std::string(pattern) + "/";
    ResetGameCenter();
    MonoTestContext::InvokeStatic(CallsMethod("SetMainThread", 0), nullptr);
    // Empties the record, so a test sees only its own calls.
    TakeCalls();
}

void GameCenterTest::TearDown()
{
    // Comes first, so no completion is still running when the service is reset and the folder
    // removed.
    Settle();
    ResetGameCenter();
    InstallSimulatedGameKit(SimulatedDevice());
    SetSimulatedDevice(SimulatedDevice());
    TakeGameKitRequests();
    std::system(("rm -rf '" + m_Folder + "'").c_str());
}

void GameCenterTest::UseDevice(const char* systemVersion, const std::string& gameKit)
{
    SimulatedDevice device;
    device.systemVersion = systemVersion;
    device.gameKit = gameKit;
    device.profileFolder = m_Folder;
    SetSimulatedDevice(device);
    InstallSimulatedGameKit(device);
    // The reset comes last, so the service starts afresh against the new device and kit.
    ResetGameCenter();
}

void GameCenterTest::WritePicture(const char* name, int width, int height)
{
    PngFileSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    // Three samples per pixel, all alike, since the tests look only at the dimensions: 40x30 needs
    // 3600. The cast makes the whole product size_t.
    std::vector<uint16_t> samples(size_t(width) * height * 3, 200);
    const std::vector<uint8_t> bytes = WritePngFile(spec, samples);
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), m_Folder + name));
}

void GameCenterTest::Settle()
{
    // A completion may hand work to the main run loop, which may ask for more:
    // settled when a round finds the loop with nothing to deliver.
    for (int round = 0; round < 1000; ++round)
    {
        WaitForGameKitCompletions();
        bool handled = false;
        // With a zero timeout and a return after each handled source, this drains what is ready
        // without waiting.
        while (GetMainRunLoop().RunInMode(0.0, true) == RunLoop::kRunHandledSource)
            handled = true;
        if (!handled)
            return;
    }
    // Work that keeps creating more work ends as a test failure after 1000 rounds, not as a hang.
    ADD_FAILURE() << "the game kit's completions and the main run loop did not settle";
}

void GameCenterTest::Frame()
{
    DeliverGameCenterResult();
}

std::string GameCenterTest::TakeCalls()
{
    return MonoTestContext::InvokeStaticString(CallsMethod("Take", 0), nullptr);
}

std::vector<std::string> GameCenterTest::TakeCallLines()
{
    std::vector<std::string> lines;
    const std::string calls = TakeCalls();
    size_t start = 0;
    // "A(0)\nB(1)" gives two lines: the first ends at 4, the next starts at 5 and runs to the end.
    // Empty text gives none, and a final newline adds no empty line.
    while (start < calls.size())
    {
        size_t end = calls.find('\n', start);
        if (end == std::string::npos)
            end = calls.size();
        lines.push_back(calls.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

MonoObject* GameCenterTest::NewLeaderboard()
{
    return MonoTestContext::InvokeStatic(CallsMethod("NewLeaderboard", 0), nullptr);
}

bool GameCenterTest::LeaderboardHasHandle(MonoObject* leaderboard)
{
    void* arguments[1] = {leaderboard};
    MonoObject* result = MonoTestContext::InvokeStatic(CallsMethod("HasNativeHandle", 1), arguments);
    // The managed bool comes back boxed; no result at all counts as no handle.
    return result != nullptr && *static_cast<bool*>(mono_object_unbox(result));
}

std::string GameCenterTest::BoardOf(MonoObject* leaderboard)
{
    void* arguments[1] = {leaderboard};
    return MonoTestContext::InvokeStaticString(CallsMethod("Board", 1), arguments);
}

// The list's name is also the name of the managed method that returns it, such as "Users" or
// "Friends".
std::string GameCenterTest::Received(const char* list)
{
    return MonoTestContext::InvokeStaticString(CallsMethod(list, 0), nullptr);
}

// "#12" looks up instance ID 12. Malformed text, an unknown ID or an object of another type gives
// null.
Texture2D* GameCenterTest::TextureOf(const std::string& reference)
{
    if (reference.size() < 2 || reference[0] != '#')
        return nullptr;
    return dynamic_cast<Texture2D*>(Object::FindByInstanceIDLocked(std::atoi(reference.c_str() + 1)));
}

// Measures by trying: one thread per possible slot attempts to attach, and the successes are
// counted. A slot leaked by earlier work lowers the result by one.
int GameCenterTest::FreeAttachSlots()
{
    std::atomic<int> attached{0};
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    MonoDomain* domain = mono_domain_get();
    for (int i = 0; i < kMaxAttachedManagedThreads; ++i)
    {
        threads.emplace_back([&] {
            const bool ok = AttachCurrentThreadToMono(domain) != 0;
            attached += ok ? 1 : 0;
            // Everyone holds its slot until all have tried.
            ++arrived;
            // Without this wait an early thread could detach and pass its slot to a later one,
            // counting the same slot twice.
            while (arrived < kMaxAttachedManagedThreads)
                std::this_thread::yield();
            if (ok)
                DetachCurrentThreadFromMono();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return attached;
}
