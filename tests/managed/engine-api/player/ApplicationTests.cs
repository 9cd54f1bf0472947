using System;
using System.Collections;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEnginePlayerTests
{
    // The player as scripts see it: the level of the build and its loading,
    // the permission requests, the log hook and the fixed facts.
    public class ApplicationTests
    {
        [Test]
        public static void LevelsOfTheBuildAreFoundByIndexOrByNameInAnyCase()
        {
            Assert.AreEqual(1, Application.levelCount);
            Assert.AreEqual(0, Application.loadedLevel);
            Assert.AreEqual("Sample", Application.loadedLevelName);
            var cases = new[] {
                new { index = -1, loadable = false, progress = 0f },
                new { index = 0, loadable = true, progress = 1f },
                new { index = 1, loadable = false, progress = 0f },
            };
            foreach (var c in cases)
            {
                Assert.AreEqual(c.loadable, Application.CanStreamedLevelBeLoaded(c.index));
                Assert.AreEqual(c.progress, Application.GetStreamProgressForLevel(c.index));
            }
            Assert.IsTrue(Application.CanStreamedLevelBeLoaded("sAMPLE"), "by name in another case");
            Assert.IsFalse(Application.CanStreamedLevelBeLoaded("nope"), "an unknown name");
            Assert.AreEqual(1f, Application.GetStreamProgressForLevel("nope"));
            Assert.AreEqual(0, Application.streamedBytes);
        }

        [Test]
        public static void ALevelOutsideTheBuildIsLoggedAndGivesNull()
        {
            AsyncOperation operation = null;
            string[] entries = NativeFixtures.CaptureLog(() => operation = Application.LoadLevelAsync(1000));
            Assert.AreEqual(null, operation);
            Assert.AreEqual("1|0|Level '' (1000) couldn't be loaded because it has not been added to the build settings.\n" +
                            "To add a level to the build settings use the menu File->Build Settings...",
                            String.Join("\n", entries));
            entries = NativeFixtures.CaptureLog(() => operation = Application.LoadLevelAdditiveAsync("Missing"));
            Assert.AreEqual(null, operation);
            Assert.IsTrue(entries.Length == 1 && entries[0].StartsWith("1|0|Level 'Missing' (-1) couldn't"), String.Join("\n", entries));
        }

        // Plays frames until the operation is done, its progress never falling.
        // Every frame moves a load on by at least one object, so the bound is
        // a count of frames, not a time.
        private static void PlayUntilDone(AsyncOperation operation)
        {
            float last = operation.progress;
            int frame = 0;
            for (; frame < 1000 && !operation.isDone; ++frame)
            {
                NativeFixtures.PlayFrames(1);
                Assert.IsTrue(operation.progress >= last, "progress falls from " + last + " to " + operation.progress);
                last = operation.progress;
            }
            Assert.IsTrue(operation.isDone, "done after " + frame + " frames (progress " + operation.progress + ")");
            Assert.AreEqual(1f, operation.progress);
        }

        [Test]
        public static void ALevelLoadedByNameInAnotherCaseReplacesTheSceneAndRisesToDone()
        {
            GameObject left = new GameObject("LeftBehind");
            GameObject kept = new GameObject("Kept");
            Application.DontDestroyOnLoad(kept);
            Application.DontDestroyOnLoad(null);
            AsyncOperation operation = Application.LoadLevelAsync("sAMPLE");
            Assert.IsTrue(operation != null, "the load is queued");
            Assert.IsTrue(Application.isLoadingLevel, "loading");
            Assert.IsFalse(operation.isDone, "not done before a frame");
            Assert.AreEqual(0, operation.priority);
            operation.priority = 3;
            Assert.AreEqual(3, operation.priority);
            PlayUntilDone(operation);
            NativeFixtures.PlayFrames(1);
            Assert.IsFalse(Application.isLoadingLevel, "the queue is empty");
            Assert.AreEqual(0, Application.loadedLevel);
            Assert.IsTrue(left == null, "the old scene is gone");
            Assert.IsTrue(kept != null, "the object kept across loads stays");
            Object.DestroyImmediate(kept);
        }

        // An asset made here and held by nothing once this returns.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        private static int MakeUnusedAsset(string name)
        {
            return NativeFixtures.CreateNamedAsset(name).GetInstanceID();
        }

        private static bool IsLive(int instanceID)
        {
            foreach (Object o in Resources.FindObjectsOfTypeAll(typeof(Object)))
            {
                if (o.GetInstanceID() == instanceID)
                    return true;
            }
            return false;
        }

        [Test]
        public static void UnloadingUnusedAssetsFinishesAndTakesWhatNothingHolds()
        {
            int unused = MakeUnusedAsset("Unused");
            Object held = NativeFixtures.CreateNamedAsset("Held");
            Assert.IsTrue(IsLive(unused), "made");
            AsyncOperation operation = Resources.UnloadUnusedAssets();
            Assert.IsTrue(operation != null, "an operation");
            Assert.IsFalse(operation.isDone, "not done before a frame");
            PlayUntilDone(operation);
            Assert.IsFalse(IsLive(unused), "the asset nothing holds is gone");
            Assert.IsTrue(held != null && IsLive(held.GetInstanceID()), "the asset a script holds stays");
            NativeFixtures.DestroyNative(held);
        }

        [Test]
        public static void AFreshOperationWithoutNativeSideRaises()
        {
            AsyncOperation empty = new AsyncOperation();
            var e = Assert.Throws<NullReferenceException>(() => { bool done = empty.isDone; });
            Assert.AreEqual("(null)", e.Message);
            Assert.Throws<NullReferenceException>(() => { float progress = empty.progress; });
            Assert.Throws<NullReferenceException>(() => empty.priority = 1);
        }

        [Test]
        public static void ASecondRequestWhileOneIsPendingIsRefusedAndDoneAtOnce()
        {
            // This player grants the camera and the microphone (bits 1 and 2) from the start.
            Assert.IsTrue(Application.HasUserAuthorization(0), "no bits asked");
            Assert.IsTrue(Application.RequestUserAuthorization(3).isDone, "already granted");
            AsyncOperation first = Application.RequestUserAuthorization(4);
            Assert.IsFalse(first.isDone, "pending");
            Assert.AreEqual(4, Application.userAuthorizationRequestMode);
            AsyncOperation second = null;
            string[] entries = NativeFixtures.CaptureLog(() => second = Application.RequestUserAuthorization(8));
            Assert.AreEqual("1|0|A RequestUserAuthorization is already pending.", String.Join("\n", entries));
            Assert.IsTrue(second.isDone, "the refused request is done");
            Assert.AreEqual(0f, second.progress);
            Assert.AreEqual(4, Application.userAuthorizationRequestMode);
            Application.ReplyToUserAuthorizationRequest(true);
            Assert.IsTrue(first.isDone, "answered");
            Assert.AreEqual(0, Application.userAuthorizationRequestMode);
            Assert.IsTrue(Application.HasUserAuthorization(4 | 1), "granted");
            Assert.IsFalse(Application.HasUserAuthorization(8), "the refused request granted nothing");
        }

        [Test]
        public static void TheTargetFrameRateReadsBackAsSet()
        {
            int before = Application.targetFrameRate;
            foreach (int rate in new[] { 0, -1, 120, 30, 25 })
            {
                Application.targetFrameRate = rate;
                Assert.AreEqual(rate, Application.targetFrameRate);
            }
            Application.targetFrameRate = before;
        }

        [Test]
        public static void TheLogHookGetsEntriesOnlyWhileAHandlerIsRegistered()
        {
            var received = new ArrayList();
            Application.RegisterLogCallback((condition, stackTrace, type) => received.Add(type + ":" + condition));
            Debug.LogWarning("w");
            Debug.Log("l");
            Application.RegisterLogCallback(null);
            Debug.Log("after");
            Assert.AreEqual("Warning:w|Log:l", String.Join("|", (string[])received.ToArray(typeof(string))));
        }

        [Test]
        public static void AnEntryLoggedByTheHandlerIsNotHandedBackToIt()
        {
            int calls = 0;
            Application.RegisterLogCallback((condition, stackTrace, type) =>
            {
                ++calls;
                Debug.Log("from the handler");
                throw new InvalidOperationException("thrown by the handler");
            });
            string[] entries = NativeFixtures.CaptureLog(() => Debug.Log("once"));
            Application.RegisterLogCallback(null);
            Assert.AreEqual(1, calls);
            Assert.AreEqual("4400|0|once", String.Join("\n", entries));
            Debug.Log("the player carries on");
        }

        [Test]
        public static void ThreadedHandlersHearOtherThreads()
        {
            var received = new ArrayList();
            Application.RegisterLogCallbackThreaded((condition, stackTrace, type) => { lock (received) received.Add(condition); });
            var thread = new System.Threading.Thread(() => Debug.Log("from a thread"));
            thread.Start();
            thread.Join();
            Application.RegisterLogCallback(null);
            Assert.AreEqual(1, received.Count);
            Assert.AreEqual("from a thread", received[0]);
        }

        [Test]
        public static void ExternalCallsOnlyReachTheLog()
        {
            var cases = new[] {
                new { run = (Action)(() => Application.ExternalEval("a")), logged = "External Call: a;" },
                new { run = (Action)(() => Application.ExternalEval("b;")), logged = "External Call: b;" },
                new { run = (Action)(() => Application.ExternalEval("")), logged = "External Call: " },
                new { run = (Action)(() => Application.ExternalCall("f")), logged = "External Call: f();" },
                new { run = (Action)(() => Application.ExternalCall("g", 'a', '"', 7L, 1.5f, 2.25, (ushort)3, null, "q\"\\\n")),
                      logged = "External Call: g(\"a\",\"\\\"\",\"7\",1.5,2.25,3,null,\"q\\\"\\\\\\n\");" },
                new { run = (Action)(() => Application.ExternalCall("h", new ArrayList { 1, new object[] { "x" } })),
                      logged = "External Call: h([1,[\"x\"]]);" },
            };
            foreach (var c in cases)
                Assert.AreEqual("4|0|" + c.logged, String.Join("\n", NativeFixtures.CaptureLog(c.run)));
        }

        [Test]
        public static void AListHoldingItselfIsCutInsteadOfRecursing()
        {
            var list = new ArrayList { 1 };
            list.Add(list);
            Assert.AreEqual("4|0|External Call: f([1,null]);", String.Join("\n", NativeFixtures.CaptureLog(() => Application.ExternalCall("f", list))));
        }

        [Test]
        public static void ThePlayersFixedAnswersAndFolders()
        {
            Assert.AreEqual(8, Application.platform);
            Assert.IsTrue(Application.isPlaying, "playing");
            Assert.IsFalse(Application.isEditor || Application.isWebPlayer || Application.webSecurityEnabled, "a device player");
            Assert.IsTrue(Application.isPlayer, "a player");
            Assert.AreEqual("3.5.7f6", Application.orrexVersion);
            Assert.AreEqual("", Application.webSecurityHostUrl);
            Assert.AreEqual("", Application.absoluteURL);
            Assert.AreEqual(Application.absoluteURL, Application.absoluteUrl);
            Assert.AreEqual(2, Application.internetReachability);
            Assert.AreEqual(10, Application.systemLanguage);
            Assert.IsTrue(Application.dataPath.EndsWith("/Data"), Application.dataPath);
            Assert.AreEqual(Application.dataPath + "/Raw", Application.streamingAssetsPath);
            Assert.IsTrue(System.IO.Directory.Exists(Application.persistentDataPath), "Documents: " + Application.persistentDataPath);
            Assert.IsTrue(System.IO.Directory.Exists(Application.temporaryCachePath), "Caches: " + Application.temporaryCachePath);
        }

        [Test]
        public static void QuitIsRequestedAndCancelled()
        {
            Application.Quit();
            Application.CancelQuit();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(Application.isPlaying, "still playing");
        }

        [Test]
        public static void RunningInTheBackgroundReadsBack()
        {
            bool before = Application.runInBackground;
            Application.runInBackground = !before;
            Assert.AreEqual(!before, Application.runInBackground);
            Application.runInBackground = before;
            Assert.AreEqual(before, Application.runInBackground);
            int priority = Application.backgroundLoadingPriority;
            Application.backgroundLoadingPriority = 4;
            Assert.AreEqual(4, Application.backgroundLoadingPriority);
            Application.backgroundLoadingPriority = priority;
        }
    }
}
