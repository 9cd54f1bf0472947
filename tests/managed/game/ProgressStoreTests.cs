using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;

namespace GameProgressTests
{
    // Progress stores of the tests' own, each on a file of its own: loads,
    // the debounced save, damaged files and item ids.
    public class ProgressStoreTests
    {
        static void PlaySeconds(float seconds)
        {
            float until = Time.time + seconds;
            while (Time.time < until)
                NativeFixtures.PlayFrames(1);
        }

        // A complete file of changed values, written by a first run.
        static void WriteChangedProgress(StoreFixture fixture)
        {
            ProgressStore first = fixture.Start(false);
            first.counter1 = 4;
            first.counter2 = 12;
            first.soundOn = false;
            first.itemCount = 2;
            first.languageCode = "FR";
            first.nextItemId = 7;
            first.itemIds = new List<int> { 3, 6 };
            first.option1 = false;
            first.option2 = true;
            first.flagArray = new[] { true, false, true };
            first.option3 = false;
            first.counter3 = 2;
            first.option4 = false;
            first.option5 = true;
            first.counter4 = 5;
            first.counter5 = 1;
            first.option6 = true;
            first.option7 = true;
            first.firstRun = false;
            first.RequestSave();
            PlaySeconds(3.2f);
            Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(File.ReadAllBytes(fixture.FilePath)), "written");
            Object.DestroyImmediate(first.gameObject);
        }

        [Test]
        public static void ASecondStartReadsEveryValueBackAndWritesNothingUntilAChange()
        {
            using (StoreFixture fixture = new StoreFixture(true))
            {
                WriteChangedProgress(fixture);
                long written = File.GetLastWriteTimeUtc(fixture.FilePath).Ticks;
                byte[] before = File.ReadAllBytes(fixture.FilePath);

                NativeFixtures.BeginLogCapture();
                ProgressStore store = fixture.Start(true);
                Assert.IsTrue(store.loaded && !store.firstRun, "loaded as saved");
                Assert.AreEqual("4 12 False 2 FR 7 3,6 False True True,False,True 2 False False True 5 1 False False",
                                store.counter1 + " " + store.counter2 + " " + store.soundOn + " " + store.itemCount +
                                    " " + store.languageCode + " " + store.nextItemId + " " +
                                    string.Join(",", store.itemIds.ConvertAll(i => i.ToString()).ToArray()) + " " +
                                    store.option1 + " " + store.option2 + " " +
                                    string.Join(",", System.Array.ConvertAll(store.flagArray, f => f.ToString())) +
                                    " " + store.counter3 + " " + store.option3 + " " + store.option4 + " " +
                                    store.option5 + " " + store.counter4 + " " + store.counter5 + " " + store.option6 +
                                    " " + store.option7,
                                "every value back, option6 and option7 false");
                Assert.AreEqual(2, store.flagArrayTrueCount, "the true flags counted");
                Assert.AreEqual(LanguageCode.FR, Localization.GetCurrentLanguage(), "the saved language switched to");
                PlaySeconds(4f);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual(0, Logs.Count(logged, fixture.Saving), "no save without a change");
                Assert.AreEqual(0, Logs.Errors(logged, "ProgressStore"), "no error: " + Logs.Joined(logged));
                Assert.AreEqual(written, File.GetLastWriteTimeUtc(fixture.FilePath).Ticks, "the file untouched");
                Assert.AreEqual(ProgressFile.Hex(before), ProgressFile.Hex(File.ReadAllBytes(fixture.FilePath)),
                                "the same bytes");

                store.counter2 = 13;
                store.RequestSave();
                PlaySeconds(3.2f);
                Assert.AreEqual("02 0D 00 00 00 7B", ProgressFile.Payload(File.ReadAllBytes(fixture.FilePath), "counter2"),
                                "the change saved");
                Localization.SwitchLanguage("EN");
            }
        }

        // Requests at 0 s and 1 s: one save near 4 s. With saving off: none.
        [Test]
        public static void RequestsWithinTheIntervalCollapseIntoOneSaveAndNoneWhileSavingIsOff()
        {
            using (StoreFixture fixture = new StoreFixture(true))
            {
                ProgressStore store = fixture.Start(false);
                NativeFixtures.BeginLogCapture();
                store.RequestSave();
                float first = Time.time;
                PlaySeconds(1f);
                store.counter1 = 2;
                store.RequestSave();
                float second = Time.time;
                while (Time.time < second + 2.95f)
                    NativeFixtures.PlayFrames(1);
                Assert.IsFalse(File.Exists(fixture.FilePath), "nothing 3 s after the first request");
                while (!File.Exists(fixture.FilePath) && Time.time < second + 4f)
                    NativeFixtures.PlayFrames(1);
                float saved = Time.time;
                PlaySeconds(4f);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.IsTrue(second - first >= 0.99f, "1 s apart");
                Assert.IsTrue(saved - second >= 2.99f && saved - second < 3.1f, "3 s after the second: " + (saved - second));
                Assert.AreEqual(1, Logs.Count(logged, fixture.Saving), "one save");
                Assert.AreEqual("02 02 00 00 00 7B", ProgressFile.Payload(File.ReadAllBytes(fixture.FilePath), "counter1"),
                                "the later value");
            }
            using (StoreFixture fixture = new StoreFixture(false))
            {
                ProgressStore store = fixture.Start(false);
                NativeFixtures.BeginLogCapture();
                store.counter1 = 3;
                store.RequestSave();
                PlaySeconds(1f);
                store.RequestSave();
                PlaySeconds(4.5f);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual(0, Logs.Count(logged, fixture.Saving), "no save while saving is off");
                Assert.IsFalse(File.Exists(fixture.FilePath), "nothing written");
            }
        }

        // A missing item value costs that value alone: the list's loss is
        // marked for the slots to be taken back, the count follows the list.
        [Test]
        public static void AMissingItemValueTakesItsDefaultAndTheRestIsKept()
        {
            var cases = new[] {
                new { missing = "itemIds", ids = "", count = 2, next = 7, idsLost = true },
                new { missing = "nextItemId", ids = "3 6", count = 2, next = 0, idsLost = false },
                new { missing = "itemCount", ids = "3 6", count = 2, next = 7, idsLost = false },
            };
            foreach (var c in cases)
            {
                using (StoreFixture fixture = new StoreFixture(true))
                {
                    WriteChangedProgress(fixture);
                    // One count more than the list, so that the list's length shows.
                    SaveData.Save(c.missing == "itemCount" ? 9 : 2, fixture.Prefix + "itemCount");
                    SaveData.Delete(fixture.Prefix + c.missing);
                    NativeFixtures.BeginLogCapture();
                    ProgressStore store = fixture.Start(true);
                    string[] logged = NativeFixtures.EndLogCapture();
                    Assert.IsTrue(store.loaded && !store.firstRun && store.progressRead, c.missing + ": no new game");
                    Assert.AreEqual(4, store.counter1, c.missing + ": the rest as saved");
                    Assert.IsFalse(store.soundOn, c.missing + ": sound still off");
                    Assert.AreEqual(c.ids, string.Join(" ", store.itemIds.ConvertAll(i => i.ToString()).ToArray()),
                                    c.missing + ": the ids");
                    Assert.AreEqual(c.count, store.itemCount, c.missing + ": the count");
                    Assert.AreEqual(c.next, store.nextItemId, c.missing + ": the next id");
                    Assert.AreEqual(c.idsLost, store.fileCorrupt, c.missing + ": the slots taken back");
                    Assert.AreEqual(1, Logs.Errors(logged, "ProgressStore: cannot read"), Logs.Joined(logged));
                    Assert.AreEqual(1, Logs.Errors(logged, fixture.Prefix + c.missing), Logs.Joined(logged));
                    store.RequestSave();
                    PlaySeconds(3.2f);
                    byte[] bytes = File.ReadAllBytes(fixture.FilePath);
                    Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(bytes), c.missing + ": complete again");
                }
            }
        }

        // Each damaged file: the values that cannot be read are logged by
        // identifier and take their defaults, the store is loaded at once and
        // the next save writes all 19 records readable.
        [Test]
        public static void ADamagedFileIsLoggedItsDefaultsTakenAndTheNextSaveIsComplete()
        {
            var cases = new[] {
                new { name = "truncated", errors = new[] { "option3", "counter3", "option4", "option5", "counter4", "counter5" },
                      newGame = false, corrupt = false },
                new { name = "wrong type", errors = new[] { "counter1" }, newGame = false, corrupt = false },
                new { name = "random bytes", errors = new string[0], newGame = true, corrupt = true },
            };
            foreach (var damage in cases)
            {
                using (StoreFixture fixture = new StoreFixture(true))
                {
                    WriteChangedProgress(fixture);
                    byte[] good = File.ReadAllBytes(fixture.FilePath);
                    byte[] bad;
                    if (damage.name == "truncated")
                    {
                        int cut = ProgressFile.Hex(good).Replace(" ", "").IndexOf("076F7074696F6E33") / 2 + 5;
                        bad = new byte[cut];
                        System.Array.Copy(good, bad, cut);
                    }
                    else if (damage.name == "wrong type")
                    {
                        SaveData.Save(true, fixture.Prefix + "counter1");
                        bad = File.ReadAllBytes(fixture.FilePath);
                    }
                    else
                    {
                        bad = new byte[400];
                        new System.Random(7).NextBytes(bad);
                        bad[0] = 0x3C;
                    }
                    fixture.Put(bad);

                    NativeFixtures.BeginLogCapture();
                    ProgressStore store = fixture.Start(true);
                    string[] logged = NativeFixtures.EndLogCapture();
                    Assert.IsTrue(store.loaded, damage.name + ": loaded at once");
                    foreach (string field in damage.errors)
                        Assert.AreEqual(1, Logs.Errors(logged, fixture.Prefix + field),
                                        damage.name + ": " + field + " logged: " + Logs.Joined(logged));
                    Assert.AreEqual(damage.errors.Length, Logs.Errors(logged, "ProgressStore: cannot read"),
                                    damage.name + ": only those: " + Logs.Joined(logged));
                    Assert.AreEqual(damage.newGame, store.firstRun, damage.name + ": a new game or not");
                    // The store names the file once, instead of its first unreadable value.
                    Assert.AreEqual(damage.corrupt ? 1 : 0, Logs.Errors(logged, "progress.sav\" is corrupt"),
                                    damage.name + ": the file called corrupt: " + Logs.Joined(logged));
                    Assert.AreEqual(damage.corrupt, store.fileCorrupt, damage.name + ": fileCorrupt");
                    if (damage.name == "truncated")
                    {
                        Assert.AreEqual(4, store.counter1, "truncated: what came before is read");
                        Assert.IsTrue(store.option3 && store.counter4 == 3 && store.counter5 == 3, "truncated: defaults");
                    }
                    else if (damage.name == "wrong type")
                    {
                        Assert.AreEqual(1, store.counter1, "wrong type: the default");
                        Assert.AreEqual(12, store.counter2, "wrong type: the rest read");
                    }
                    else
                    {
                        Assert.AreEqual(1, store.counter1, "random bytes: the defaults");
                    }

                    store.RequestSave();
                    PlaySeconds(3.2f);
                    byte[] saved = File.ReadAllBytes(fixture.FilePath);
                    Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(saved), damage.name + ": complete after a save");
                    foreach (string tag in ProgressFile.AllTags.Split(' '))
                        Assert.IsTrue(SaveData.Exists(fixture.Prefix + tag), damage.name + ": " + tag + " readable");
                }
            }
        }

        // A save that cannot write (its folder is a file) is logged and the
        // next request writes.
        [Test]
        public static void AFailedSaveIsLoggedAndTheNextRequestSavesAgain()
        {
            using (StoreFixture fixture = new StoreFixture(true))
            {
                ProgressStore store = fixture.Start(false);
                Directory.CreateDirectory(Path.GetDirectoryName(fixture.FullFolder));
                File.WriteAllText(fixture.FullFolder, "in the way");
                NativeFixtures.BeginLogCapture();
                store.RequestSave();
                PlaySeconds(3.2f);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual(1, Logs.Errors(logged, "ProgressStore: the save failed"), Logs.Joined(logged));
                File.Delete(fixture.FullFolder);
                store.RequestSave();
                PlaySeconds(3.2f);
                Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(File.ReadAllBytes(fixture.FilePath)), "saved");
            }
        }

        // A save that cannot write waits for the next save point: each try is
        // logged, and the first that can write saves without a new request.
        [Test]
        public static void AFailedSaveIsTriedAgainAtThePauseAndAtQuitAndLoggedEachTime()
        {
            using (StoreFixture fixture = new StoreFixture(true))
            {
                // A file where the store's folder goes refuses the write, as
                // a read-only folder or a full disk does.
                Directory.CreateDirectory(Path.GetDirectoryName(fixture.FullFolder));
                File.WriteAllText(fixture.FullFolder, "in the way");
                NativeFixtures.BeginLogCapture();
                ProgressStore store = fixture.Start(false);
                PlaySeconds(3.2f);
                Assert.IsTrue(store.savePending, "the new game's save failed");
                store.gameObject.SendMessage("OnApplicationPause", true);
                store.gameObject.SendMessage("OnApplicationPause", false);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual(2, Logs.Errors(logged, "ProgressStore: the save failed"), Logs.Joined(logged));
                Assert.AreEqual(2, Logs.Count(logged, fixture.Saving), "tried at the request and at the pause only");

                File.Delete(fixture.FullFolder);
                NativeFixtures.BeginLogCapture();
                store.gameObject.SendMessage("OnApplicationQuit");
                logged = NativeFixtures.EndLogCapture();
                Assert.IsFalse(store.savePending, "saved at quit");
                Assert.AreEqual(0, Logs.Errors(logged, "ProgressStore: the save failed"), Logs.Joined(logged));
                Assert.AreEqual(ProgressFile.AllTags, ProgressFile.Tags(File.ReadAllBytes(fixture.FilePath)), "saved whole");

                // Nothing waits any more: the next quit writes nothing.
                NativeFixtures.BeginLogCapture();
                store.gameObject.SendMessage("OnApplicationQuit");
                Assert.AreEqual(0, Logs.Count(NativeFixtures.EndLogCapture(), fixture.Saving), "no second save");
            }
        }

        [Test]
        public static void ItemIdsSkipTakenOnesAndFallBackToFreeRandomOrScannedIds()
        {
            using (StoreFixture fixture = new StoreFixture(false))
            {
                ProgressStore store = fixture.Start(false);
                store.itemIds = new List<int> { 0, 1, 2 };
                store.nextItemId = 1;
                Assert.AreEqual(3, store.AddNewItemId(), "the first free candidate");
                Assert.AreEqual(4, store.nextItemId, "nextItemId after it");
                Assert.AreEqual("0 1 2 3", string.Join(" ", store.itemIds.ConvertAll(i => i.ToString()).ToArray()),
                                "appended");

                List<int> taken = new List<int>();
                for (int i = 50; i < 70; ++i)
                    taken.Add(i);
                store.itemIds = new List<int>(taken);
                store.nextItemId = 50;
                int drawn = store.NextFreeItemId();
                Assert.IsTrue(drawn >= 10000 && drawn <= 99999, "a random id: " + drawn);
                Assert.AreEqual(50, store.nextItemId, "nextItemId left");

                // The seed's first draw is taken: the store draws again.
                Random.seed = 11;
                int first = Random.Range(10000, 100000);
                Random.seed = 11;
                store.itemIds = new List<int>(taken);
                store.itemIds.Add(first);
                int again = store.NextFreeItemId();
                Assert.IsTrue(again != first && again >= 10000 && again <= 99999, "another free id: " + again);
                Assert.IsTrue(store.IsItemIdFree(again), "free");

                for (int i = 10000; i < 100000; ++i)
                    taken.Add(i);
                store.itemIds = taken;
                Assert.AreEqual(100000, store.NextFreeItemId(), "every random id taken: the first from 100000");
            }
        }
    }
}
