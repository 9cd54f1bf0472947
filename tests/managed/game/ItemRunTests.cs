using System.Collections.Generic;
using System.IO;
using OrrexEngine;
using OrrexSaveData;
using GameProgressTests;
using OrrexTesting;

namespace GameItemsTests
{
    // End to end over the game bundle: a saved game with items 7, 3 and 9,
    // slot 3 without its texture, played from Start to the play level.
    public class ItemRunTests
    {
        [Test]
        public static void TheSavedItemsComeBackInThePlayLevelAndTheBrokenSlotIsForgotten()
        {
            Assert.AreEqual(0, Time.frameCount, "before the first frame");
            string progress = GameNames.Identifiers.Progress;
            SaveData.Save(false, progress + "firstRun");
            SaveData.Save(new List<int> { 7, 3, 9 }, progress + "itemIds");
            SaveData.Save(3, progress + "itemCount");
            SaveData.Save(10, progress + "nextItemId");
            SaveData.Save(new[] { true, true, true }, progress + "flagArray");
            Slots.Write(7);
            Slots.Write(3, GameNames.Identifiers.SlotTexture);
            Slots.Write(9);
            PlayerPrefs.SetInt(GameNames.Keys.HasRun, 1);

            // The opening goes on to the title and the title to the play level.
            PlacedItemStore store = null;
            for (int frame = 0; frame < 3000 && (store == null || !store.restoreDone); ++frame)
            {
                NativeFixtures.PlayFrames(1);
                GameObject found = GameObject.Find(GameNames.Objects.PlacedItemStore);
                store = found != null ? found.GetComponent<PlacedItemStore>() : null;
            }
            Assert.AreEqual(GameNames.Levels.Play, Application.loadedLevelName, "in the play level");
            Assert.IsTrue(store != null && store.restoreDone, "the restore ends");

            List<string> ids = ItemScene.PlacedItems().ConvertAll(i => i.itemId.ToString());
            ids.Sort();
            Assert.AreEqual("7,9", string.Join(",", ids.ToArray()), "items 7 and 9 in the play level");
            Assert.IsFalse(Slots.Exists(3), "slot3 gone");
            Assert.IsTrue(Slots.Exists(7) && Slots.Exists(9), "the good slots kept");

            ProgressStore stored = ItemScene.Progress;
            // The opening enables saving once the player is past the title;
            // here the test does.
            stored.director.saveEnabled = true;
            stored.RequestSave();
            ItemScene.PlaySeconds(7f);
            byte[] file = File.ReadAllBytes(Path.Combine(Application.persistentDataPath, "progress.sav"));
            Assert.AreEqual("52 02 02 02 00 00 00 07 00 00 00 09 00 00 00 7B", ProgressFile.Payload(file, "itemIds"), "itemIds saved");
            Assert.AreEqual("02 02 00 00 00 7B", ProgressFile.Payload(file, "itemCount"), "itemCount saved");
        }
    }
}
