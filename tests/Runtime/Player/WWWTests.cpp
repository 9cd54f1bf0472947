#include "EngineTestContext.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/urlloading/URLLoadingSettings.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AssetBundleCreateRequest.h"
#include "Runtime/Player/AssetBundleLoading.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Settings/DownloadCache.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/ResourceTypeQuery.h"
#include "Runtime/Player/WWWCached.h"
#include "Runtime/Player/WWWScriptAccess.h"
#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Support/LocalHTTPServer.h"
#include "Support/LogCapture.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/web-data-writer/WebDataWriter.h"

#include <atomic>
#include <fstream>
#include <iterator>

namespace
{
const char* const kMainFile = "CustomAssetBundle-notes";
const char* const kBundlePath = "/bundles/notes.orrex3d?build=7";

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A compressed bundle of one file: the bundle object and a text named "intro".
std::vector<uint8_t> PackedBundle(const std::string& folder, const std::string& classes = "[]")
{
    const std::string text =
        "{\"files\": [" +
        FileJSON(kMainFile,
                 {ObjectJSON("AssetBundle", 1,
                             "{\"m_Name\": \"notes\", \"m_PreloadTable\": [" + RefJSON(2) +
                                 "], \"m_Container\": [{\"first\": \"intro\", \"second\": {\"preloadIndex\": 0, "
                                 "\"preloadSize\": 1, \"asset\": " +
                                 RefJSON(2) +
                                 "}}], \"m_MainAsset\": {\"preloadIndex\": 0, \"preloadSize\": 1, \"asset\": " +
                                 RefJSON(2) + "}, \"m_ScriptCompatibility\": [], \"m_ClassCompatibility\": " + classes + "}"),
                  ObjectJSON("TextAsset", 2, "{\"m_Name\": \"intro\", \"m_Script\": \"hello from the cache\"}")}) +
        "]}";
    std::string error;
    EXPECT_TRUE(BuildDataFilesFromText(text, "bundle description", folder, &error)) << error;
    std::vector<WebDataEntry> entries = {{kMainFile, ReadBytes(folder + "/" + kMainFile)}};
    WebDataWriteOptions options;
    options.compressed = true;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(WriteWebData(entries, options, &bytes, &error)) << error;
    return bytes;
}

// Serves the bundle at kBundlePath, 404 elsewhere, counting the bundle's
// requests.
struct BundleSite
{
    std::vector<uint8_t> bundle;
    std::atomic<int> bundleRequests{0};

    LocalHTTPServer::Handler Handler()
    {
        return [this](const HTTPServerRequest& request, HTTPServerConnection& connection) {
            if (request.target != kBundlePath)
            {
                connection.Reply(404, "missing");
                return;
            }
            ++bundleRequests;
            connection.Reply(200, std::string(bundle.begin(), bundle.end()));
        };
    }
};

std::string IntroText(AssetBundle* bundle)
{
    ClassIDResourceQuery texts(ClassID::TextAsset);
    TextAsset* intro = static_cast<TextAsset*>(bundle->Load("intro", texts));
    return intro ? intro->GetScript() : std::string("<none>");
}

// The engine with its global managers from a small "mainData", the download
// cache in a library folder of the test's own, and the platform download
// installed as the application installs it. Frames run as the player runs
// them: run-loop slices, then one PlayerLoop.
class WWWTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Build({FileJSON("mainData", {ObjectJSON("PlayerSettings", 1), ObjectJSON("InputManager", 2),
                                     ObjectJSON("TagManager", 3), ObjectJSON("MonoManager", 6),
                                     ObjectJSON("RenderManager", 7), ObjectJSON("TimeManager", 8),
                                     ObjectJSON("DelayedCallManager", 10), ObjectJSON("BuildSettings", 12),
                                     ObjectJSON("NotificationManager", 13), ObjectJSON("QualitySettings", 14)})});
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
        SetIsPlaying(true);
        ResetPlayerFrameState();

        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Sandbox.Path());
        DestroyCachingManager();
        GetEngineServices().createPlatformWWW = &CreateIPhoneWWW;
        m_Site.bundle = PackedBundle(m_BundleFolder.Path());
        WaitForCacheReady();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        DestroyCachingManager();
        SetCacheFileStreamFactory(nullptr);
        GetEngineServices().createPlatformWWW = nullptr;
        SetSandboxRoot(m_PreviousRoot);
        SetIsPlaying(false);
        EngineTest::TearDown();
    }

    static void WaitForCacheReady()
    {
        CachingManager& manager = GetCachingManager();
        for (int i = 0; i < 2000 && !manager.GetCurrentCache().IsReady(); ++i)
            Thread::Sleep(0.005);
        ASSERT_TRUE(manager.GetCurrentCache().IsReady());
    }

    static void Frame()
    {
        RunLoop& runLoop = GetMainRunLoop();
        while (runLoop.RunInMode(0.001, true) == RunLoop::kRunHandledSource)
        {
        }
        PlayerLoop(true, false, nullptr);
    }

    // Frames until the request is done; the frames it took, or -1.
    static int RunUntilDone(WWW* www, double seconds = 30.0)
    {
        const double until = RunLoop::Now() + seconds;
        for (int frame = 1; RunLoop::Now() < until; ++frame)
        {
            Frame();
            if (www->IsDone())
                return frame;
            Thread::Sleep(0.002);
        }
        return -1;
    }

    std::string BundleURL(const LocalHTTPServer& server) const { return server.BaseURL() + kBundlePath; }

    TemporaryFolder m_Sandbox;
    TemporaryFolder m_BundleFolder;
    std::string m_PreviousRoot;
    BundleSite m_Site;
};

struct DoneCalls
{
    int callbacks = 0;
    int cleanups = 0;
    int callbackFrame = -1;
    bool doneAtCallback = false;
    WWW* www = nullptr;
};

void OnDone(Object*, void* userData)
{
    DoneCalls* calls = static_cast<DoneCalls*>(userData);
    ++calls->callbacks;
    calls->callbackFrame = GetPlayerFrameCount();
    calls->doneAtCallback = calls->www->IsDone();
}

void OnCleanup(void* userData)
{
    ++static_cast<DoneCalls*>(userData)->cleanups;
}

// Holds every download cache's scan, so the cache stays not ready, until
// released or gone.
class ScanHold
{
public:
    ScanHold()
    {
        Held() = true;
        DownloadCache::SetScanGateForTests(&Wait);
    }
    ~ScanHold()
    {
        Release();
        DownloadCache::SetScanGateForTests(nullptr);
    }
    void Release() { Held() = false; }

private:
    static std::atomic<bool>& Held()
    {
        static std::atomic<bool> held{false};
        return held;
    }
    static void Wait()
    {
        while (Held().load())
            Thread::Sleep(0.001);
    }
};

// Lines printed to standard output while it lives.
struct StdoutCapture
{
    StdoutCapture() { testing::internal::CaptureStdout(); }
    std::string Text()
    {
        if (!m_Taken)
            m_Text = testing::internal::GetCapturedStdout();
        m_Taken = true;
        return m_Text;
    }
    ~StdoutCapture() { Text(); }
    bool m_Taken = false;
    std::string m_Text;
};
} // namespace

TEST_F(WWWTest, ACachedRequestDownloadsOverHTTPSCommitsAndLoadsFromTheCacheWithTheServerGone)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Make(m_BundleFolder.Path()));
    AddTrustedCAFile(certificates.caFile);
    LocalHTTPServer server(m_Site.Handler(), &certificates.localServer);
    const std::string url = BundleURL(server);

    {
        StdoutCapture out;
        WWW* www = CreateScriptWWWCached(url.c_str(), 4);
        ASSERT_EQ(www->GetKind(), WWW::kCachedDownload);
        Object* waiter = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
        DoneCalls calls;
        calls.www = www;
        WWW::CallWhenDone(www, OnDone, waiter, &calls, OnCleanup);

        const int frames = RunUntilDone(www);
        ASSERT_GT(frames, 0) << (www->GetError() ? www->GetError() : "");
        const int doneFrame = GetPlayerFrameCount();
        Frame();
        EXPECT_EQ(calls.callbacks, 1);
        EXPECT_EQ(calls.cleanups, 1) << "the wait ends with its callback";
        EXPECT_TRUE(calls.doneAtCallback);
        EXPECT_LE(calls.callbackFrame, doneFrame + 1);
        Frame();
        EXPECT_EQ(calls.callbacks, 1) << "once";

        EXPECT_EQ(www->GetError(), nullptr);
        EXPECT_EQ(www->GetProgress(), 1.0f);
        EXPECT_EQ(www->GetTimeLeft(), 0.0);
        AssetBundle* bundle = nullptr;
        ASSERT_EQ(GetScriptWWWAssetBundle(www, &bundle), kWWWAccessGranted);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->GetCachedFiles()->version, 4) << "opened from the cache entry";
        EXPECT_EQ(IntroText(bundle), "hello from the cache");
        EXPECT_EQ(LoadAssetBundleFromWWW(www), bundle) << "the same bundle again";
        DestroyScriptWWW(www, false);
        bundle->Unload(true);
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));

        const std::string text = out.Text();
        const size_t start = text.find("starting www download: " + url + "\n");
        const size_t reload = text.find("loading from cache: " + url + "\n");
        EXPECT_NE(start, std::string::npos) << text;
        EXPECT_NE(reload, std::string::npos) << text;
        EXPECT_LT(start, reload);
    }
    EXPECT_EQ(m_Site.bundleRequests.load(), 1);
    EXPECT_TRUE(GetCachingManager().IsVersionCached(url, 4));

    // A later run of the player: a new caching manager, and no server.
    server.Stop();
    ReleasePreloadManager();
    DestroyCachingManager();
    WaitForCacheReady();
    {
        StdoutCapture out;
        WWW* www = CreateScriptWWWCached(url.c_str(), 4);
        ASSERT_GT(RunUntilDone(www), 0);
        EXPECT_EQ(www->GetError(), nullptr);
        EXPECT_EQ(www->GetProgress(), 1.0f);
        AssetBundle* bundle = LoadAssetBundleFromWWW(www);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(IntroText(bundle), "hello from the cache");
        DestroyScriptWWW(www, false);
        bundle->Unload(true);
        EXPECT_EQ(out.Text().find("starting www download"), std::string::npos) << out.Text();
    }
    ClearTrustedCAFiles();
}

TEST_F(WWWTest, ANewVersionDisabledCachingOrAFullCacheDownloadAgainAndTheBundleStillLoads)
{
    LocalHTTPServer server(m_Site.Handler());
    const std::string url = BundleURL(server);
    struct Case
    {
        const char* name;
        int version;
        bool enabled;
        uint64_t maximumSpace;
        bool cachedAfter;
        int requests;
    };
    const Case cases[] = {
        {"first version", 1, true, UINT64_MAX / 2, true, 1},
        {"the same version again", 1, true, UINT64_MAX / 2, true, 0},
        {"a new version", 2, true, UINT64_MAX / 2, true, 1},
        {"caching disabled", 3, false, UINT64_MAX / 2, false, 1},
        // The cache-writing download fails, and one more download without caching follows.
        {"no room in the cache", 5, true, 16, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CachingManager& manager = GetCachingManager();
        manager.SetEnabled(c.enabled);
        manager.GetCurrentCache().SetMaximumAvailableDiskSpace(c.maximumSpace);
        m_Site.bundleRequests = 0;
        WWW* www = CreateScriptWWWCached(url.c_str(), c.version);
        ASSERT_GT(RunUntilDone(www), 0);
        EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
        AssetBundle* bundle = LoadAssetBundleFromWWW(www);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(IntroText(bundle), "hello from the cache");
        DestroyScriptWWW(www, false);
        bundle->Unload(true);
        EXPECT_EQ(m_Site.bundleRequests.load(), c.requests);
        manager.SetEnabled(true);
        EXPECT_EQ(manager.IsVersionCached(url, c.version), c.cachedAfter);
    }
}

TEST_F(WWWTest, AMissWhileTheCacheScansDownloadsWithoutCachingAndTheBundleStillLoads)
{
    LocalHTTPServer server(m_Site.Handler());
    const std::string url = BundleURL(server);
    ScanHold hold;
    ReleasePreloadManager();
    DestroyCachingManager();
    ASSERT_FALSE(GetCachingManager().GetCurrentCache().IsReady());

    WWW* www = CreateScriptWWWCached(url.c_str(), 1);
    ASSERT_GT(RunUntilDone(www), 0);
    EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
    WWW* download = static_cast<WWWCached*>(www)->GetDownload();
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(download->IsCacheDownload());
    AssetBundle* bundle = LoadAssetBundleFromWWW(www);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(IntroText(bundle), "hello from the cache");
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsReady()) << "the scan was held throughout";
    DestroyScriptWWW(www, false);
    bundle->Unload(true);
    EXPECT_EQ(m_Site.bundleRequests.load(), 1);

    hold.Release();
    WaitForCacheReady();
    EXPECT_FALSE(GetCachingManager().IsVersionCached(url, 1)) << "nothing was written meanwhile";
    // Once the cache is ready, the same request is cached.
    WWW* again = CreateScriptWWWCached(url.c_str(), 1);
    ASSERT_GT(RunUntilDone(again), 0);
    EXPECT_EQ(again->GetError(), nullptr) << again->GetError();
    bundle = LoadAssetBundleFromWWW(again);
    ASSERT_NE(bundle, nullptr);
    DestroyScriptWWW(again, false);
    bundle->Unload(true);
    EXPECT_EQ(m_Site.bundleRequests.load(), 2);
    EXPECT_TRUE(GetCachingManager().IsVersionCached(url, 1));
}

TEST_F(WWWTest, ACachedRequestEndsWithItsErrorAndNeverHandsOutBytes)
{
    LocalHTTPServer server(m_Site.Handler());
    {
        WWW* www = CreateScriptWWWCached((server.BaseURL() + "/bundles/gone.orrex3d").c_str(), 1);
        ASSERT_GT(RunUntilDone(www), 0);
        EXPECT_STREQ(www->GetError(), "404 Not Found");
        LogCapture log;
        EXPECT_FALSE(www->CanAccessData());
        EXPECT_TRUE(log.Contains("You are trying to load data from a www stream which had the following error when "
                                 "downloading.\n404 Not Found"));
        EXPECT_EQ(LoadAssetBundleFromWWW(www), nullptr);
        DestroyScriptWWW(www, false);
    }

    // Its bytes are refused through every accessor; a platform download's are not.
    const std::string url = BundleURL(server);
    WWW* cached = CreateScriptWWWCached(url.c_str(), 1);
    ASSERT_GT(RunUntilDone(cached), 0);
    {
        LogCapture log;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(1);
        size_t size = 1;
        EXPECT_EQ(GetScriptWWWBytes(cached, &bytes, &size), kWWWAccessRefused);
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(GetScriptWWWMediaBytes(cached, &bytes, &size), kWWWAccessRefused);
        EXPECT_EQ(cached->GetData(), nullptr);
        EXPECT_EQ(cached->GetSize(), 0u);
        EXPECT_EQ(log.CountContaining(kWWWCachedDataRefusal), 4u);
    }
    AssetBundle* bundle = LoadAssetBundleFromWWW(cached);
    ASSERT_NE(bundle, nullptr);

    // The cached files are open already from that bundle: the cache's error,
    // and no download.
    m_Site.bundleRequests = 0;
    WWW* second = CreateScriptWWWCached(url.c_str(), 1);
    ASSERT_GT(RunUntilDone(second), 0);
    EXPECT_STREQ(second->GetError(), "Cannot load cached AssetBundle. A file of the same name is already loaded from "
                                     "another AssetBundle.");
    EXPECT_EQ(m_Site.bundleRequests.load(), 0);
    EXPECT_EQ(static_cast<WWWCached*>(second)->GetDownload(), nullptr);
    DestroyScriptWWW(second, false);
    EXPECT_EQ(IntroText(bundle), "hello from the cache") << "the first bundle is intact";

    DestroyScriptWWW(cached, false);
    bundle->Unload(true);
}

TEST_F(WWWTest, ACachedBundleOfIncompatibleClassesEndsTheRequestAndClosesItsFiles)
{
    GetBuildSettings().runtimeClassHashes.push_back({ClassID::TextAsset, 4660u});
    m_Site.bundle = PackedBundle(m_BundleFolder.Path() + "/stale", "[{\"first\": 49, \"second\": 1}]");
    LocalHTTPServer server(m_Site.Handler());
    const std::string url = BundleURL(server);
    WWW* www = CreateScriptWWWCached(url.c_str(), 1);
    ASSERT_GT(RunUntilDone(www), 0);
    EXPECT_STREQ(www->GetError(), ("The asset bundle '" + url +
                                   "' couldn't be loaded because it contains run-time classes of incompatible "
                                   "version. Rebuild the AssetBundle to fix this error.")
                                      .c_str());
    EXPECT_TRUE(GetCachingManager().IsVersionCached(url, 1)) << "the entry itself was sound";
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));
    EXPECT_EQ(LoadAssetBundleFromWWW(www), nullptr);
    DestroyScriptWWW(www, false);
}

TEST_F(WWWTest, CancellingACachedRequestUnloadsABundleNobodyTook)
{
    LocalHTTPServer server(m_Site.Handler());
    const std::string url = BundleURL(server);
    WWW* first = CreateScriptWWWCached(url.c_str(), 1);
    ASSERT_GT(RunUntilDone(first), 0);
    DestroyScriptWWW(first, true);
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile));

    WWW* second = CreateScriptWWWCached(url.c_str(), 1);
    DestroyScriptWWW(second, true);
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded(kMainFile)) << "loaded by the cache, then unloaded";
    EXPECT_EQ(m_Site.bundleRequests.load(), 1);
}

TEST_F(WWWTest, ThreadPriorityReachesTheDownloadThatStartsLater)
{
    LocalHTTPServer server(m_Site.Handler());
    WWW* www = CreateScriptWWWCached(BundleURL(server).c_str(), 1);
    WWWCached* cached = static_cast<WWWCached*>(www);
    ASSERT_EQ(cached->GetDownload(), nullptr) << "the cache is asked first";
    www->SetThreadPriority(kLowPriority);
    for (int i = 0; i < 2000 && cached->GetDownload() == nullptr && !www->IsDone(); ++i)
        Frame();
    ASSERT_NE(cached->GetDownload(), nullptr);
    EXPECT_EQ(cached->GetDownload()->GetThreadPriority(), kLowPriority);
    EXPECT_EQ(www->GetThreadPriority(), kLowPriority);
    ASSERT_GT(RunUntilDone(www), 0);
    AssetBundle* bundle = LoadAssetBundleFromWWW(www);
    DestroyScriptWWW(www, false);
    ASSERT_NE(bundle, nullptr);
    bundle->Unload(true);
}

TEST_F(WWWTest, ScriptCallsCheckTheHandleAndTheDataTheyRead)
{
    // A disposed handle, for every call that reads a request.
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    AssetBundle* bundle = nullptr;
    EXPECT_EQ(GetScriptWWWSize(nullptr, &size), kWWWAccessDisposed);
    EXPECT_EQ(GetScriptWWWBytes(nullptr, &bytes, &size), kWWWAccessDisposed);
    EXPECT_EQ(GetScriptWWWMediaBytes(nullptr, &bytes, &size), kWWWAccessDisposed);
    EXPECT_EQ(GetScriptWWWAssetBundle(nullptr, &bundle), kWWWAccessDisposed);
    EXPECT_EQ(LoadScriptOrrexWeb(nullptr), kWWWAccessDisposed);

    LocalHTTPServer server([](const HTTPServerRequest& request, HTTPServerConnection& connection) {
        connection.Reply(request.target == "/text" ? 200 : 404, "plain words");
    });
    const std::string url = "http://user:s3cret-orrex@127.0.0.1:" + std::to_string(server.Port()) + "/text";
    WWW* www = CreateScriptWWW(url.c_str(), nullptr, -1, WWWHeaders());
    ASSERT_NE(www, nullptr);
    ASSERT_EQ(GetScriptWWWSize(www, &size), kWWWAccessGranted);
    EXPECT_EQ(size, 0u) << "nothing before the data can be read";
    ASSERT_GT(RunUntilDone(www), 0);
    EXPECT_EQ(GetScriptWWWSize(www, &size), kWWWAccessGranted);
    EXPECT_EQ(size, 11u);
    ASSERT_EQ(GetScriptWWWBytes(www, &bytes, &size), kWWWAccessGranted);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "plain words");
    {
        LogCapture log;
        EXPECT_EQ(LoadScriptOrrexWeb(www), kWWWAccessGranted);
        const std::string line = "Requested loading orrex web file http://127.0.0.1:" + std::to_string(server.Port()) +
                                 "/text. This will only be loaded in the web player.";
        EXPECT_TRUE(log.Contains(line));
        EXPECT_FALSE(log.Contains("s3cret-orrex"));
    }
    DestroyScriptWWW(www, false);

    std::string text;
    EXPECT_EQ(GetURLText(url.c_str(), &text), kWWWAccessGranted);
    EXPECT_EQ(text, "plain words");
    LogCapture log;
    EXPECT_EQ(GetURLText((server.BaseURL() + "/missing").c_str(), &text), kWWWAccessGranted);
    EXPECT_EQ(text, "") << "a failed download gives the empty text";
}

TEST_F(WWWTest, CallWhenDoneHoldsTheRequestUntilItsCallbackRan)
{
    LocalHTTPServer server([](const HTTPServerRequest&, HTTPServerConnection& connection) {
        Thread::Sleep(0.1);
        connection.Reply(200, "late");
    });
    WWW* www = CreateScriptWWW((server.BaseURL() + "/late").c_str(), nullptr, -1, WWWHeaders());
    Object* waiter = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    DoneCalls calls;
    calls.www = www;
    WWW::CallWhenDone(www, OnDone, waiter, &calls, OnCleanup);
    // The script lets go of its handle; the wait keeps the request.
    www->Retain();
    DestroyScriptWWW(www, false);
    Frame();
    EXPECT_EQ(calls.callbacks, 0) << "not done yet";
    EXPECT_FALSE(www->IsDone());
    for (int i = 0; i < 5000 && calls.callbacks == 0; ++i)
    {
        Frame();
        Thread::Sleep(0.002);
    }
    EXPECT_EQ(calls.callbacks, 1);
    EXPECT_TRUE(calls.doneAtCallback);
    EXPECT_EQ(calls.cleanups, 1);
    EXPECT_EQ(www->Release(), 0) << "the wait gave its reference back";
}
