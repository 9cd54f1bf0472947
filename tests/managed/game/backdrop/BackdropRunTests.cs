using GameItemsTests;
using OrrexEngine;
using OrrexTesting;

namespace GameBackdropTests
{
    // End to end over the game bundle: a first run played from Start to
    // the play level, where an add request and a pick of the 100 x 120
    // picture make a new item; the store brings it back from its slot.
    public class BackdropRunTests
    {
        const int PickFrame = 3600;

        [Test]
        public static void AnItemAddedDuringPlayShowsThePickedPhotoAndComesBackFromItsSlot()
        {
            PlacedItemStore store = null;
            while (Time.frameCount < PickFrame - 300 && (store == null || !store.restoreDone))
            {
                NativeFixtures.PlayFrames(1);
                GameObject found = GameObject.Find(GameNames.Objects.PlacedItemStore);
                store = found != null ? found.GetComponent<PlacedItemStore>() : null;
            }
            Assert.AreEqual(GameNames.Levels.Play, Application.loadedLevelName, "in the play level");
            Assert.IsTrue(store != null && store.restoreDone, "the store has started");
            NativeFixtures.PlayUntilFrame(PickFrame - 150);

            BackdropController backdrop = PhotoScene.Backdrop;
            ProgressStore progress = ItemScene.Progress;
            Assert.AreEqual(0, progress.itemCount, "a first run has no item");
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                backdrop.AddItem();
                NativeFixtures.PlayUntilFrame(PickFrame);
                NativeFixtures.PlayFrames(2);
                PhotoScene.PlayUntil(() => backdrop.stateLabel == "finished", 15f);
            });
            Assert.AreEqual(1, PhotoScene.With(log, "photo picker: shown").Length, PhotoScene.Show(log));
            Assert.AreEqual("finished", backdrop.stateLabel, PhotoScene.Show(log));
            PlacedItem item = backdrop.currentItem;
            int wide = Mathf.RoundToInt(100 * progress.photoScale);
            int high = Mathf.RoundToInt(120 * progress.photoScale);
            Texture shown = item.partA.renderer.material.mainTexture;
            Assert.IsTrue(shown != null && shown.width == wide && shown.height == high,
                          "part A shows the photo at " + wide + " x " + high);
            Assert.AreEqual(1, progress.itemCount);

            // The next start, no longer a first run: the store rebuilds it
            // from its slot.
            int id = item.itemId;
            progress.firstRun = false;
            ItemScene.ClearPlacedItems();
            store.restoreDone = false;
            store.Init();
            PhotoScene.PlayUntil(() => store.restoreDone, 20f);
            PlacedItem back = ItemScene.PlacedItems().Find(p => p.itemId == id);
            Assert.IsTrue(back != null, "item " + id + " restored");
            Texture restored = back.partA.renderer.material.mainTexture;
            Assert.IsTrue(restored != null && restored.width == wide && restored.height == high,
                          "with its photo at " + wide + " x " + high);
        }
    }
}
