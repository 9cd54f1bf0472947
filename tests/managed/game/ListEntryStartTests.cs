using System.Collections.Generic;
using OrrexEngine;
using OrrexSaveData;
using GameProgressTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameItemsTests
{
    // The ItemChecks scene started on a saved game whose second flag is
    // false and whose third entry was saved selected: written before the
    // scene's first frame, when its behaviours wake.
    public class ListEntryStartTests
    {
        [Test]
        public static void ALockedEntryGoesAfterOneAndAHalfSecondsAndTheOthersLoadTheirFlags()
        {
            Assert.AreEqual(0, Time.frameCount, "before the first frame");
            string progress = GameNames.Identifiers.Progress;
            SaveData.Save(false, progress + "firstRun");
            SaveData.Save(new List<int>(), progress + "itemIds");
            SaveData.Save(0, progress + "itemCount");
            SaveData.Save(0, progress + "nextItemId");
            SaveData.Save(new[] { true, false, true }, progress + "flagArray");
            SaveData.Save(true, "ListEntry2" + GameNames.Identifiers.Selected);
            PlayerPrefs.SetInt(GameNames.Keys.HasRun, 1);

            NativeFixtures.BeginLogCapture();
            NativeFixtures.PlayFrames(2);
            float start = Time.time;
            ListItemToggle first = ItemScene.Entry(0), second = ItemScene.Entry(1), third = ItemScene.Entry(2);
            Assert.IsTrue(second.locked && !second.subscribed, "the second entry locked and never subscribed");
            Assert.AreEqual(1, second.index, "its index");
            Assert.IsTrue(!first.locked && first.subscribed && !third.locked && third.subscribed, "the others subscribed");
            Assert.IsTrue(third.selected, "the third entry's saved flag loaded");
            Assert.IsFalse(first.selected, "no flag saved for the first: it stays clear");

            // An entry outside the list keeps index -1 and is not locked.
            GameObject stray = (GameObject)Object.Instantiate(first.gameObject);
            stray.name = "StrayEntry";
            NativeFixtures.PlayFrames(1);
            ListItemToggle strayEntry = stray.GetComponent<ListItemToggle>();
            Assert.IsTrue(strayEntry.index == -1 && !strayEntry.locked, "the stray entry: index -1, not locked");
            Object.Destroy(stray);

            while (Time.time < start + 1.4f)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(second != null, "still there at 1.4 s");
            Assert.AreEqual(3, first.scrollList.items.Length, "still listed");
            while (Time.time < start + 1.6f)
                NativeFixtures.PlayFrames(1);
            NativeFixtures.PlayFrames(1);
            string[] logged = NativeFixtures.EndLogCapture();
            Assert.IsTrue(second == null, "destroyed by 1.6 s");
            Assert.AreEqual(2, first.scrollList.items.Length, "out of the list");
            Assert.AreEqual(1, Logs.Count(logged, "\"StrayEntry\" is not in the item list"), "the stray entry logged");

            // The selection goes to the pressed entry and both flags are saved.
            first.Press();
            Assert.IsTrue(first.selected && !third.selected, "the first entry selected");
            Assert.IsTrue(SaveData.Load<bool>("ListEntry0" + GameNames.Identifiers.Selected), "its flag saved");
            Assert.IsFalse(SaveData.Load<bool>("ListEntry2" + GameNames.Identifiers.Selected), "the third's flag saved clear");
        }
    }
}
