using System;
using System.Diagnostics;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace GameEndToEndTests
{
    // Driven by save-kill.sh, which kills the runner while this loop
    // rewrites the progress file: the game's own store loads and saves the
    // progress once, then the loop saves a flipping value and a 2 MB padding
    // record over and over until the process is killed.
    public class SaveKillLoop
    {
        const float SavedWithin = 60f;
        const double KilledWithinSeconds = 120.0;

        [Test]
        public static void RewritesTheProgressUntilKilled()
        {
            NativeFixtures.PlayFrames(1);
            ProgressStore store = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            IntroDirector director = GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>();
            string file = Path.Combine(Application.persistentDataPath, "progress.sav");
            while (!(store.loaded && director.saveEnabled) && Time.time < SavedWithin)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(store.loaded && director.saveEnabled, "loaded, and saving on");
            store.RequestSave();
            while (!File.Exists(file) && Time.time < SavedWithin)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(File.Exists(file), "saved once");

            string option = store.saveIdentifierPrefix + "option2";
            string padding = store.saveIdentifierPrefix + "padding";
            string filler = new string('p', 2 * 1024 * 1024);
            bool flip = false;
            long rounds = 0;
            Stopwatch clock = Stopwatch.StartNew();
            Console.WriteLine("save-kill: rewriting");
            Console.Out.Flush();
            while (clock.Elapsed.TotalSeconds < KilledWithinSeconds)
            {
                flip = !flip;
                SaveData.Save(flip, option);
                SaveData.Save(filler, padding);
                if (++rounds % 8 == 0)
                {
                    Console.WriteLine("save-kill: round " + rounds);
                    Console.Out.Flush();
                }
            }
            Assert.IsTrue(false, "not killed after " + rounds + " rounds");
        }
    }
}
