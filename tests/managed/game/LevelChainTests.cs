using System;
using System.Collections;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameLevelChainTests
{
    // Counts its frames in a coroutine and its enable and disable messages,
    // to show what a kept behaviour sees across level loads.
    public class KeptCounter : MonoBehaviour
    {
        public int frames;
        public int enables;
        public int disables;

        void OnEnable() { ++enables; }
        void OnDisable() { ++disables; }

        public IEnumerator Count()
        {
            while (true)
            {
                ++frames;
                yield return null;
            }
        }
    }

    // The game bundle's level chain as the game walks it: Start, then Title,
    // then Play, each by Application.LoadLevelAsync, and back to Title.
    public class LevelChainTests
    {
        static readonly string[] StartRoots = {
            "StartCamera", GameNames.Objects.ProgressStore, GameNames.Objects.GameEvents,
            GameNames.Objects.DeviceProfile, GameNames.Objects.IntroDirector,
        };
        static readonly string[] TitleRoots = { "TitleCamera", GameNames.Objects.TitleScreen };
        static readonly string[] PlayRoots = { "PlayCamera", GameNames.Objects.PlayManager, "Backdrop" };

        static int CountNamed(string name)
        {
            int count = 0;
            foreach (Object found in Object.FindObjectsOfType(typeof(GameObject)))
            {
                if (found.name == name)
                    ++count;
            }
            return count;
        }

        static void ExpectRoots(string[] names, int count, string when)
        {
            foreach (string name in names)
                Assert.AreEqual(count, CountNamed(name), name + " " + when);
        }

        // Every frame moves a load on by at least one object, so a level of
        // this size is done well within the bound.
        static void LoadAndPlayUntilDone(string level)
        {
            AsyncOperation operation = Application.LoadLevelAsync(level);
            Assert.IsTrue(operation != null, level + " is in the build");
            int frame = 0;
            for (; frame < 100 && !operation.isDone; ++frame)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(operation.isDone, level + " loaded within " + frame + " frames");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(level, Application.loadedLevelName);
        }

        [Test]
        public static void TheBuildListsTheFourLevelsAndStartsWithStart()
        {
            Assert.AreEqual(4, Application.levelCount);
            Assert.AreEqual(GameNames.Levels.Start, Application.loadedLevelName);
            foreach (string level in new[] { GameNames.Levels.Title, GameNames.Levels.TitleLite, GameNames.Levels.Play })
                Assert.IsTrue(Application.CanStreamedLevelBeLoaded(level), level);
            ExpectRoots(StartRoots, 1, "in Start");
        }

        [Test]
        public static void KeptRootsSurviveEachLoadAndTheirBehavioursKeepRunning()
        {
            GameObject store = null;
            foreach (Object found in Object.FindObjectsOfType(typeof(GameObject)))
            {
                if (found.name == GameNames.Objects.ProgressStore)
                    store = (GameObject)found;
            }
            KeptCounter counter = store.AddComponent<KeptCounter>();
            counter.StartCoroutine(counter.Count());
            Assert.AreEqual(1, counter.enables, "enabled when added");

            LoadAndPlayUntilDone(GameNames.Levels.Title);
            ExpectRoots(StartRoots, 1, "after Title");
            ExpectRoots(TitleRoots, 1, "after Title");
            Assert.AreEqual(1, counter.disables, "disabled once for the load of Title");
            Assert.AreEqual(2, counter.enables, "enabled again after it");
            int before = counter.frames;
            NativeFixtures.PlayFrames(3);
            Assert.AreEqual(before + 3, counter.frames, "the coroutine still counts");

            LoadAndPlayUntilDone(GameNames.Levels.Play);
            ExpectRoots(StartRoots, 1, "after Play");
            ExpectRoots(TitleRoots, 1, "after Play");
            ExpectRoots(PlayRoots, 1, "after Play");
            Assert.AreEqual(2, counter.disables, "disabled once for the load of Play");
            Assert.AreEqual(3, counter.enables, "enabled again after it");
            before = counter.frames;
            NativeFixtures.PlayFrames(2);
            Assert.AreEqual(before + 2, counter.frames, "the coroutine still counts");

            // Play keeps nothing: its roots go with the next load.
            LoadAndPlayUntilDone(GameNames.Levels.Title);
            ExpectRoots(PlayRoots, 0, "after Title again");
            ExpectRoots(StartRoots, 1, "after Title again");
            Assert.AreEqual(3, counter.disables, "one pair per load");
            Assert.AreEqual(4, counter.enables, "one pair per load");
        }
    }
}
