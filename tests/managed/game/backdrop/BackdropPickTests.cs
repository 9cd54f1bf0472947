using System.IO;
using GameItemsTests;
using OrrexEngine;
using OrrexNativeKit;
using OrrexSaveData;
using OrrexTesting;

namespace GameBackdropTests
{
    // New items from the album through the picker, one pick of the input
    // file after another: a nearly square photo, a tall one, a picture the
    // texture load refuses, a cancel. The album: 1 is 100 x 120, 2 is
    // 100 x 130, 3 is 480 x 640.
    public class BackdropPickTests
    {
        // Asks for an item so that the picker is up before the input's
        // frame; plays to it and a little past.
        static string[] AddAndAnswer(int frame)
        {
            NativeFixtures.PlayUntilFrame(frame - 120);
            bool shown = false;
            System.Action up = () => shown = true;
            NativeKit.pickerShown += up;
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                PhotoScene.Backdrop.AddItem();
                PhotoScene.PlayUntil(() => shown, 5f);
                Assert.IsTrue(shown && Time.frameCount < frame, "the picker is up by frame " + frame);
                NativeFixtures.PlayUntilFrame(frame);
                NativeFixtures.PlayFrames(2);
            });
            NativeKit.pickerShown -= up;
            return log;
        }

        static bool Finished()
        {
            return PhotoScene.Backdrop.stateLabel == "finished";
        }

        static void Free()
        {
            PhotoScene.PlayUntil(() => !TitleScreen.menuBusy, 5f);
            Assert.IsFalse(TitleScreen.menuBusy, "the panel gave the menu back");
        }

        [Test]
        public static void PicksBecomePlacedItemsAndFailuresAndCancelsTakeThemBack()
        {
            PhotoScene.Begin();
            BackdropController backdrop = PhotoScene.Backdrop;
            ProgressStore progress = ItemScene.Progress;
            progress.maxItems = 8;
            progress.director.saveEnabled = true;

            // A photo left inside the plug-in's folder goes before the picker.
            string left = Path.Combine(NativeKit.photoFolder, "left.png");
            PhotoScene.WritePng(left, 4, 4);
            backdrop.photoPath = left;
            string[] log = AddAndAnswer(600);
            Assert.AreEqual(1, PhotoScene.With(log, "photo picker: shown").Length, PhotoScene.Show(log));
            Assert.IsFalse(File.Exists(left), "the last photo in the folder is deleted");
            Assert.IsTrue(PhotoScene.PlayUntil(Finished, 15f), "the first item is finished: " + backdrop.stateLabel);
            PlacedItem first = backdrop.currentItem;
            Assert.AreEqual(1, progress.itemCount);
            Texture shownA = first.partA.renderer.material.mainTexture;
            int wide = (int)(100 * progress.photoScale);
            int high = (int)(120 * progress.photoScale);
            Assert.IsTrue(shownA != null && shownA.width == wide && shownA.height == high,
                          "part A shows the picked photo at " + wide + " x " + high);
            PhotoScene.SameTurn(backdrop.turnedAngles, first.partA.transform, "nearly square: part A turned");
            PhotoScene.SameTurn(backdrop.turnedAngles, first.partB.transform, "part B turned");
            PhotoScene.SameTurn(backdrop.turnedAngles, first.partC.transform, "part C turned");
            string slot = PlacedItemStore.SlotIdentifier(first.itemId);
            Texture2D saved = SaveData.Load<Texture2D>(slot + GameNames.Identifiers.SlotTexture);
            Assert.IsTrue(saved != null && saved.width == wide && saved.height == high, "the photo saved in the item's slot");
            PhotoScene.Panel.Confirm();
            Free();

            // Outside the folder (beside the documents, reached by "..")
            // the file stays.
            string outside = Path.Combine(Path.GetDirectoryName(Application.persistentDataPath),
                                          "backdrop-outside-" + System.Guid.NewGuid().ToString("N") + ".png");
            PhotoScene.WritePng(outside, 4, 4);
            backdrop.photoPath = Path.Combine(NativeKit.photoFolder, "../../" + Path.GetFileName(outside));
            Assert.IsTrue(File.Exists(backdrop.photoPath), "the test's path leads to the file");
            log = AddAndAnswer(1200);
            Assert.IsTrue(File.Exists(outside), "a file outside the folder is left alone");
            Assert.AreEqual(1, PhotoScene.With(log, "not deleted").Length, PhotoScene.Show(log));
            File.Delete(outside);
            PlacedItem tall = backdrop.currentItem;
            Vector3 scaleA = tall.partA.transform.localScale;
            Assert.IsTrue(PhotoScene.PlayUntil(Finished, 15f), "the second item is finished: " + backdrop.stateLabel);
            float aspect = 100f / 130f;
            Assert.IsTrue(Mathf.Abs(backdrop.aspect - aspect) < 0.01f, "the aspect " + backdrop.aspect);
            Assert.IsTrue(Mathf.Abs(tall.partA.transform.localScale.z - scaleA.z) < 1e-4f, "not nearly square: not shrunk");
            // A portrait picture comes turned from the importer.
            float b = tall.scaleXY + (ItemScene.Profile.screenKind == 1 ? 0.5f : 0.2f);
            PhotoScene.Near(new Vector3(b * aspect, 1f, b), tall.partC.transform.localScale, "part C by the aspect");
            PhotoScene.SameTurn(backdrop.turnedAngles, tall.partA.transform, "a portrait picture is turned");
            Assert.AreEqual(2, progress.itemCount);
            PhotoScene.Panel.Confirm();
            Free();

            // The picked file spoilt before the texture load: the alert and
            // the item cancelled.
            log = AddAndAnswer(1800);
            File.WriteAllText(PhotoImporter.PickedPath, "no picture here");
            log = NativeFixtures.CaptureLog(() => PhotoScene.PlayUntil(
                () => backdrop.stateLabel != null && backdrop.stateLabel.StartsWith("photo failed"), 10f));
            Assert.AreEqual(1, PhotoScene.With(log, "native alert: Photo | LoadTexture").Length, PhotoScene.Show(log));
            Assert.AreEqual(2, progress.itemCount, "the failed item is taken out of the count");
            // The panel says why before play comes back, until its OK.
            Assert.IsTrue(PhotoScene.Panel.refused && PhotoScene.Panel.refusal.renderer.enabled, "the notice shown");
            ItemScene.PlaySeconds(2f);
            Assert.IsTrue(TitleScreen.menuBusy, "play waits for the notice");
            PhotoScene.Panel.DismissNotice();
            Free();
            Assert.IsFalse(PhotoScene.Panel.refusal.renderer.enabled, "the notice gone");

            // A cancelled picker: out of the count and the item destroyed.
            log = AddAndAnswer(2400);
            PlacedItem cancelled = backdrop.currentItem;
            Assert.AreEqual(2, progress.itemCount, "counted, then taken out");
            ItemScene.PlaySeconds(0.5f);
            Assert.IsTrue(cancelled == null, "the cancelled item is gone");
            Free();
            ItemScene.PlaySeconds(4f);
            Assert.AreEqual(2, SaveData.Load<int>(GameNames.Identifiers.Progress + "itemCount"), "the count saved");
        }
    }
}
