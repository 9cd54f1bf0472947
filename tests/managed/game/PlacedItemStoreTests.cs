using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using GameProgressTests;
using OrrexTesting;

namespace GameItemsTests
{
    // The slot store over slots written by the tests: the restore and its
    // timing, dropped slots, the item limit, the first run, the balance
    // check, the rotation-only save.
    public class PlacedItemStoreTests
    {
        static string Ids(List<int> ids)
        {
            return string.Join(",", ids.ConvertAll(i => i.ToString()).ToArray());
        }

        static void Restore()
        {
            PlacedItemStore store = ItemScene.Store;
            store.restoreDone = false;
            store.Init();
            float until = Time.time + 30f;
            while (!store.restoreDone && Time.time < until)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(store.restoreDone, "the restore ends");
        }

        [Test]
        public static void StoredSlotsComeBackInOrderOneEveryTwoSecondsWithTheirLooks()
        {
            ItemScene.Begin();
            foreach (int id in new[] { 7, 3, 9 })
                Slots.Write(id);
            ProgressStore progress = ItemScene.Stored(7, 3, 9);
            PlacedItemStore store = ItemScene.Store;
            float start = Time.time;
            store.restoreDone = false;
            store.Init();
            List<string> seen = new List<string>();
            while (!store.restoreDone && Time.time < start + 20f)
            {
                NativeFixtures.PlayFrames(1);
                foreach (PlacedItem item in ItemScene.PlacedItems())
                {
                    string mark = item.itemId.ToString();
                    if (item.listControl != null && !seen.Exists(s => s.StartsWith(mark + "@")))
                        seen.Add(mark + "@" + Mathf.Round(Time.time - start));
                }
            }
            // 1.5 s, then 1 s to load and 1 s after the clone for each slot.
            Assert.AreEqual("7@4,3@6,9@8", string.Join(",", seen.ToArray()), "refreshed one by one (rounded seconds)");
            Assert.AreEqual("7,3,9", Ids(progress.itemIds), "the ids kept");
            Assert.AreEqual(3, progress.itemCount, "the count");
            foreach (PlacedItem item in ItemScene.PlacedItems())
            {
                int id = item.itemId;
                ItemScene.Near(Slots.ScaleA(id), item.partA.transform.localScale, id + ": part A's scale");
                ItemScene.Near(Slots.ScaleB(id), item.partB.transform.localScale, id + ": part B's scale");
                // A restored item keeps its loaded scale; only a new one is scaled for the screen.
                ItemScene.Near(Slots.ScaleC(id), item.partC.transform.localScale, id + ": part C's scale");
                ItemScene.Near(Slots.ScaleC(id), item.originalScaleC, id + ": part C's scale kept");
                foreach (GameObject part in new[] { item.partA, item.partB, item.partC })
                {
                    Assert.AreEqual(Slots.Rotation(id).z, Mathf.Round(part.transform.localEulerAngles.z), id + ": rotation");
                    Texture2D shown = (Texture2D)part.renderer.material.mainTexture;
                    Color pixel = shown.GetPixel(1, 1);
                    Assert.IsTrue(Mathf.Abs(pixel.r - Slots.Tint(id).r) < 0.01f && Mathf.Abs(pixel.g - Slots.Tint(id).g) < 0.01f,
                                  id + ": the saved texture on " + part.name + ", got " + pixel);
                }
                Assert.AreEqual(id % 2 == 1, item.state.selected, id + ": the state flag");
                Assert.IsFalse(item.state.isListEntry, id + ": not a list entry");
                Assert.AreEqual(store.transform.rotation, item.transform.rotation, id + ": the store's rotation");
                Assert.IsTrue(item.listControl.list != null, id + ": listed");
            }
            ItemScene.ClearPlacedItems();
        }

        [Test]
        public static void BadSlotsAreDeletedAndTheirIdsLeaveTheList()
        {
            ItemScene.Begin();
            Slots.Write(7);
            Slots.Write(3, GameNames.Identifiers.SlotTexture);
            Slots.Write(4, null, new Vector3(1f, -0.5f, 1f));
            Slots.WriteBytes(5, new byte[] { 0x7E, 0x9F, 0x33, 0x01, 0xC4, 0x55, 0x00, 0x10, 0xFE, 0x2A, 0x7B, 0x61 });
            Slots.Write(9);
            ProgressStore progress = ItemScene.Stored(7, 3, 4, 5, 9);
            NativeFixtures.BeginLogCapture();
            Restore();
            string[] logged = NativeFixtures.EndLogCapture();
            List<string> restored = ItemScene.PlacedItems().ConvertAll(i => i.itemId.ToString());
            restored.Sort();
            Assert.AreEqual("7,9", string.Join(",", restored.ToArray()), "only the good slots come back");
            Assert.AreEqual("7,9", Ids(progress.itemIds), "the dropped ids removed");
            Assert.AreEqual(2, progress.itemCount, "the count follows the list");
            Assert.AreEqual("7 False 3 True 4 True 5 True 9 False",
                            "7 " + !Slots.Exists(7) + " 3 " + !Slots.Exists(3) + " 4 " + !Slots.Exists(4) + " 5 " +
                                !Slots.Exists(5) + " 9 " + !Slots.Exists(9),
                            "the dropped slots' files deleted");
            Assert.AreEqual(1, Logs.Count(logged, "slot3?tag=texture is missing"), "the missing value logged");
            Assert.AreEqual(1, Logs.Count(logged, "slot4 has a negative scale"), "the negative scale logged");
            Assert.AreEqual(1, Logs.Count(logged, "slot5"), "the unreadable slot in one line: " + Logs.Joined(logged));
            Assert.AreEqual(1, Logs.Errors(logged, "slot5 cannot be read"), "as an error");
            Assert.AreEqual(1, Logs.Count(logged, "ProgressStore: the placed items are restored"), "told once");
            ItemScene.ClearPlacedItems();
        }

        [Test]
        public static void ASixthSlotIsDroppedAndAFirstRunDeletesSlotsZeroToFour()
        {
            ItemScene.Begin();
            for (int id = 1; id <= 6; ++id)
                Slots.Write(id);
            ProgressStore progress = ItemScene.Stored(1, 2, 3, 4, 5, 6);
            Restore();
            Assert.AreEqual("1,2,3,4,5", Ids(progress.itemIds), "the sixth id removed");
            Assert.AreEqual(5, ItemScene.PlacedItems().Count, "five items");
            Assert.IsFalse(Slots.Exists(6), "the sixth slot deleted");
            Assert.IsTrue(Slots.Exists(5), "the fifth kept");
            ItemScene.ClearPlacedItems();

            Slots.Clear();
            for (int id = 0; id <= 5; ++id)
                Slots.Write(id);
            progress = ItemScene.Stored(0, 1);
            progress.firstRun = true;
            ItemScene.Store.Init();
            NativeFixtures.PlayFrames(1);
            for (int id = 0; id <= 4; ++id)
                Assert.IsFalse(Slots.Exists(id), "slot " + id + " deleted on a first run");
            Assert.IsTrue(Slots.Exists(5), "slot 5 is past maxItems and stays");
            ItemScene.PlaySeconds(3f);
            Assert.AreEqual(0, ItemScene.PlacedItems().Count, "nothing restored");
            Slots.Clear();
        }

        // A corrupt progress file took the ids with it: the new game keeps
        // slots 0 to 4 and restores them with the usual checks.
        [Test]
        public static void AfterACorruptProgressFileSlotsZeroToFourAreKeptAndChecked()
        {
            ItemScene.Begin();
            Slots.Write(0);
            Slots.Write(1, GameNames.Identifiers.SlotTexture);
            Slots.Write(3);
            Slots.Write(6);
            ProgressStore progress = ItemScene.Stored();
            progress.firstRun = true;
            progress.fileCorrupt = true;
            try
            {
                Restore();
                List<string> restored = ItemScene.PlacedItems().ConvertAll(i => i.itemId.ToString());
                restored.Sort();
                Assert.AreEqual("0,3", string.Join(",", restored.ToArray()), "the complete slots come back");
                Assert.AreEqual("0,3", Ids(progress.itemIds), "the ids of what came back");
                Assert.AreEqual(2, progress.itemCount, "the count");
                Assert.AreEqual("0 True 1 False 3 True 6 True",
                                "0 " + Slots.Exists(0) + " 1 " + Slots.Exists(1) + " 3 " + Slots.Exists(3) + " 6 " +
                                    Slots.Exists(6),
                                "the incomplete slot dropped, slot 6 left alone");
            }
            finally
            {
                progress.fileCorrupt = false;
                ItemScene.ClearPlacedItems();
                Slots.Clear();
            }
        }

        [Test]
        public static void TheBalanceCheckRaisesEvent7FiveSecondsAfterStart()
        {
            ItemScene.Begin();
            // flags, items, the value raised.
            // The earlier tests' checks are due within 5 s.
            ItemScene.PlaySeconds(5.5f);
            int[,] cases = { { 3, 0, 0 }, { 3, 1, 1 }, { 0, 2, 0 }, { 1, 2, 1 }, { 0, 1, 1 } };
            for (int c = 0; c < cases.GetLength(0); ++c)
            {
                string name = cases[c, 0] + " flags, " + cases[c, 1] + " items";
                ProgressStore progress = ItemScene.Stored();
                progress.firstRun = true;
                progress.flagArrayTrueCount = cases[c, 0];
                progress.itemCount = cases[c, 1];
                using (Event7Recorder heard = new Event7Recorder())
                {
                    ItemScene.Store.Init();
                    ItemScene.PlaySeconds(4.8f);
                    Assert.AreEqual("", heard.Text(), name + ": nothing before 5 s");
                    ItemScene.PlaySeconds(0.4f);
                    Assert.AreEqual((cases[c, 2] == 1).ToString(), heard.Text(), name);
                }
            }
        }

        [Test]
        public static void SavingTheRotationRewritesOnlyThatRecord()
        {
            ItemScene.Begin();
            Slots.Write(3);
            ItemScene.Stored(3);
            Restore();
            PlacedItem item = ItemScene.PlacedItems()[0];
            byte[] before = File.ReadAllBytes(Slots.FilePath(3));
            item.partA.transform.localEulerAngles = new Vector3(0f, 0f, 75f);
            ItemScene.Store.SaveItemRotation(item);
            byte[] after = File.ReadAllBytes(Slots.FilePath(3));
            // The serializer writes a saved record after the file's others.
            Assert.AreEqual("texture scaleA scaleB scaleC state rotation", ProgressFile.Tags(after), "the records");
            foreach (string tag in new[] { "texture", "scaleA", "scaleB", "scaleC", "state" })
                Assert.AreEqual(ProgressFile.Payload(before, tag), ProgressFile.Payload(after, tag), tag + " as it was");
            Assert.IsFalse(ProgressFile.Payload(before, "rotation") == ProgressFile.Payload(after, "rotation"),
                           "the rotation rewritten");
            Assert.AreEqual(75f, Mathf.Round(OrrexSaveData.SaveData.Load<Vector3>("slot3" + GameNames.Identifiers.SlotRotation).z),
                            "the new rotation stored");
            ItemScene.ClearPlacedItems();
            Slots.Clear();
        }

        // A slot save that cannot write (a folder where its temporary goes)
        // is logged each time, keeps the old file, and waits for the quit.
        [Test]
        public static void AFailedSlotSaveWaitsForTheNextSavePoint()
        {
            ItemScene.Begin();
            Slots.Write(3);
            ItemScene.Stored(3);
            Restore();
            PlacedItem item = ItemScene.PlacedItems()[0];
            byte[] before = File.ReadAllBytes(Slots.FilePath(3));
            string obstacle = Slots.FilePath(3) + ".tmp." + System.Diagnostics.Process.GetCurrentProcess().Id;
            Directory.CreateDirectory(obstacle);
            NativeFixtures.BeginLogCapture();
            item.partA.transform.localEulerAngles = new Vector3(0f, 0f, 40f);
            ItemScene.Store.SaveItemRotation(item);
            item.partA.transform.localEulerAngles = new Vector3(0f, 0f, 75f);
            ItemScene.Store.SaveItemRotation(item);
            string[] logged = NativeFixtures.EndLogCapture();
            Assert.AreEqual(2, Logs.Errors(logged, "PlacedItemStore: saving slot3 failed"), Logs.Joined(logged));
            Assert.AreEqual(ProgressFile.Hex(before), ProgressFile.Hex(File.ReadAllBytes(Slots.FilePath(3))), "the old slot");

            Directory.Delete(obstacle);
            NativeFixtures.BeginLogCapture();
            ItemScene.Store.gameObject.SendMessage("OnApplicationQuit");
            logged = NativeFixtures.EndLogCapture();
            Assert.AreEqual(0, Logs.Errors(logged, "failed"), Logs.Joined(logged));
            Assert.AreEqual(75f, Mathf.Round(OrrexSaveData.SaveData.Load<Vector3>("slot3" + GameNames.Identifiers.SlotRotation).z),
                            "the last rotation stored at quit");
            ItemScene.ClearPlacedItems();
            Slots.Clear();
        }
    }
}
