using System.IO;
using OrrexEngine;
using OrrexTesting;

namespace GameProgressTests
{
    // The ProgressChecks scene's own store on a fresh documents folder: the
    // first start, then the check's glue enabling saving at 1 s and turning
    // the sound off.
    public class ProgressFirstRunTests
    {
        [Test]
        public static void TheFirstStartSetsTheDefaultsAndSavesOnceThreeSecondsAfterTheFirstChange()
        {
            // The level's behaviours wake in the first frame.
            NativeFixtures.PlayFrames(1);
            ProgressStore store = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            IntroDirector director = GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>();
            string file = Path.Combine(Application.persistentDataPath, "progress.sav");

            Assert.AreEqual(1, PlayerPrefs.GetInt(GameNames.Keys.HasRun, 0), "the run-before preference");
            string prefs = Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "Library/Preferences");
            bool flushed = false;
            foreach (string written in Directory.GetFiles(prefs, "*.prefs"))
                flushed |= File.ReadAllText(written).Contains(GameNames.Keys.HasRun);
            Assert.IsTrue(flushed, "the preference is on disk before any frame");

            Assert.IsTrue(store.loaded && store.firstRun, "loaded, a first run");
            Assert.AreEqual("1 10 True 0 EN 0 0 True False 3 True 0 True False 3 3 False False",
                            store.counter1 + " " + store.counter2 + " " + store.soundOn + " " + store.itemCount + " " +
                                store.languageCode + " " + store.nextItemId + " " + store.itemIds.Count + " " +
                                store.option1 + " " + store.option2 + " " + store.flagArray.Length + " " +
                                (store.flagArray[0] && store.flagArray[1] && store.flagArray[2]) + " " +
                                store.counter3 + " " + store.option4 + " " + store.option5 + " " + store.counter4 +
                                " " + store.counter5 + " " + store.option6 + " " + store.option7,
                            "the defaults");
            Assert.AreEqual(3, store.flagArrayTrueCount, "three true flags");
            Assert.IsTrue(store.option3, "option3");

            NativeFixtures.BeginLogCapture();
            int frames = 0;
            while (!director.saveEnabled && frames++ < 60)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(director.saveEnabled, "the glue enabled saving");
            float asked = Time.time;
            Assert.IsFalse(File.Exists(file), "nothing written while saving was off");
            Assert.IsFalse(store.soundOn, "the glue turned the sound off and asked for a save");

            while (Time.time < asked + 2.95f)
                NativeFixtures.PlayFrames(1);
            Assert.IsFalse(File.Exists(file), "no save before 3 s");
            while (!File.Exists(file) && Time.time < asked + 4f)
                NativeFixtures.PlayFrames(1);
            float saved = Time.time;
            NativeFixtures.PlayFrames(120);
            string[] logged = NativeFixtures.EndLogCapture();

            Assert.IsTrue(File.Exists(file), "saved");
            Assert.IsTrue(saved - asked >= 2.99f && saved - asked < 3.1f, "3 s after the request: " + (saved - asked));
            Assert.AreEqual(1, Logs.Count(logged, "ProgressStore: saving the progress (" + GameNames.Identifiers.Progress + ")"), "one save");
            byte[] bytes = File.ReadAllBytes(file);
            Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(bytes), "the 19 records in order");
            Assert.AreEqual("09 00 7B", ProgressFile.Payload(bytes, "soundOn"), "sound off");
        }
    }
}
