using System.Collections.Generic;
using System.IO;
using GameItemsTests;
using OrrexEngine;
using OrrexNativeKit;
using OrrexSaveData;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameBackdropTests
{
    // The backdrop's add request, the photo importer and the set-up panel
    // driven directly, without the picker.
    public class BackdropTests
    {
        static PlacedItem MakeItem()
        {
            GameObject clone = (GameObject)Object.Instantiate(ItemScene.Store.itemPrefab);
            clone.SetActiveRecursively(true);
            PlacedItem item = clone.GetComponent<PlacedItem>();
            item.Refresh(false);
            return item;
        }

        [Test]
        public static void AFullListOpensTheVariantAndABusyMenuOnlyLogs()
        {
            PhotoScene.Begin();
            ProgressStore progress = ItemScene.Progress;
            progress.itemCount = 2;
            ItemPanel itemPanel = ItemScene.Panel;
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                PhotoScene.Backdrop.AddItem();
                ItemScene.PlaySeconds(2f);
            });
            Assert.AreEqual(1, PhotoScene.With(log, "the list is full, 5 of 5").Length, PhotoScene.Show(log));
            Assert.IsTrue(PhotoScene.Shown(itemPanel.variantButton), "the item panel's variant");
            Assert.IsTrue(TitleScreen.menuBusy, "the menu stays held");
            Assert.AreEqual(0, ItemScene.PlacedItems().Count, "no item made");
            Assert.AreEqual(2, progress.itemCount);
            Assert.IsFalse(PhotoScene.Shown(PhotoScene.Panel.backdrop), "the set-up panel stays shut");
            itemPanel.CloseVariant();
            ItemScene.PlaySeconds(2f);

            TitleScreen.menuBusy = true;
            progress.itemCount = 0;
            log = NativeFixtures.CaptureLog(() =>
            {
                PhotoScene.Backdrop.AddItem();
                ItemScene.PlaySeconds(2f);
            });
            Assert.AreEqual(1, PhotoScene.With(log, "BackdropController: a menu is busy, no new item").Length, PhotoScene.Show(log));
            Assert.AreEqual(1, PhotoScene.With(log, "BackdropController").Length, "only that line: " + PhotoScene.Show(log));
            Assert.AreEqual(0, progress.itemCount, "nothing counted");
            Assert.AreEqual(0, ItemScene.PlacedItems().Count, "no item made");
            TitleScreen.menuBusy = false;
        }

        [Test]
        public static void NearlySquarePicturesTurnAndShrinkOthersScaleByTheAspect()
        {
            var cases = new[]
            {
                new { w = 100f, h = 120f, kind = 2, square = true, ax = 0.05f },
                new { w = 100f, h = 130f, kind = 2, square = false, ax = 0.05f },
                new { w = 100f, h = 120f, kind = 1, square = true, ax = 0.05f },
                // Wider than the limit once turned: limited on kind 1.
                new { w = 120f, h = 100f, kind = 1, square = true, ax = 1.5f },
            };
            BackdropController backdrop = PhotoScene.Backdrop;
            DeviceProfile profile = ItemScene.Profile;
            int kindBefore = profile.screenKind;
            foreach (var c in cases)
            {
                PhotoScene.Begin();
                string what = c.w + " x " + c.h + " on kind " + c.kind;
                profile.screenKind = c.kind;
                PlacedItem item = MakeItem();
                item.partA.transform.localScale = new Vector3(c.ax, 1f, 0.04f);
                Vector3 a = item.partA.transform.localScale;
                Vector3 b = item.partB.transform.localScale;
                backdrop.currentItem = item;
                backdrop.partA = item.partA;
                backdrop.partB = item.partB;
                backdrop.partC = item.partC;
                float aspect = c.w / c.h;
                string[] log = NativeFixtures.CaptureLog(() => backdrop.FitToImage(c.w, c.h, false));
                Transform partA = item.partA.transform;
                if (!c.square)
                {
                    PhotoScene.Near(new Vector3(a.z * aspect, 1f, a.z), partA.localScale, what + ": part A");
                    PhotoScene.Near(new Vector3(b.z * aspect * 0.98f, 1f, b.z * 0.98f), item.partB.transform.localScale,
                                    what + ": part B");
                    PhotoScene.Near(new Vector3(item.scaleZ * aspect, 1f, item.scaleZ), item.partC.transform.localScale,
                                    what + ": part C");
                    PhotoScene.SameTurn(Vector3.zero, partA, what + ": not turned");
                    Assert.AreEqual(0, PhotoScene.With(log, "PlacedItem: shrinking").Length, what + ": not shrunk");
                }
                else
                {
                    PhotoScene.SameTurn(backdrop.turnedAngles, partA, what + ": turned");
                    PhotoScene.SameTurn(backdrop.turnedAngles, item.partC.transform, what + ": part C turned");
                    Assert.AreEqual(1, PhotoScene.With(log, "PlacedItem: shrinking").Length, what + ": shrunk first");
                    float k = c.kind == 1 ? 0.5f : 0.2f;
                    float side = item.scaleXY + k;
                    PhotoScene.Near(new Vector3(side * aspect, 1f, side), item.partC.transform.localScale, what + ": part C");
                    if (c.kind == 1 && a.x * aspect > BackdropController.TurnedLimit)
                    {
                        float limit = BackdropController.TurnedLimit;
                        PhotoScene.Near(new Vector3(limit, 1f, limit / aspect), partA.localScale, what + ": part A limited");
                        Assert.AreEqual(1, PhotoScene.With(log, "too wide, limited").Length, what + ": " + PhotoScene.Show(log));
                    }
                    else
                    {
                        PhotoScene.Near(new Vector3(a.x * aspect, 1f, a.x), partA.localScale, what + ": part A");
                    }
                }
                ItemScene.PlaySeconds(1f);
                backdrop.currentItem = null;
                PhotoScene.Panel.Close();
                ItemScene.PlaySeconds(1.1f);
            }
            profile.screenKind = kindBefore;
        }

        [Test]
        public static void ReadPngSizeReadsTheHeaderBigEndianAndZerosWhatIsMissing()
        {
            PhotoImporter importer = PhotoScene.Importer;
            string png = Path.Combine(Application.persistentDataPath, "size-check.png");
            PhotoScene.WritePng(png, 300, 258);
            importer.ReadPngSize(png);
            Assert.AreEqual(300L, importer.pngWidth);
            Assert.AreEqual(258L, importer.pngHeight, "258 needs both height bytes");
            Assert.AreEqual("PNG 300 x 258", importer.statusText);

            string header = Path.Combine(Application.persistentDataPath, "header-only.png");
            byte[] head = new byte[20];
            System.Array.Copy(File.ReadAllBytes(png), head, 20);
            File.WriteAllBytes(header, head);
            importer.ReadPngSize(header);
            Assert.AreEqual(300L, importer.pngWidth, "a 20-byte file still has its width");
            Assert.AreEqual(0L, importer.pngHeight, "and reads its missing height as 0");

            string[] log = NativeFixtures.CaptureLog(() =>
                importer.ReadPngSize(Path.Combine(Application.persistentDataPath, "missing.png")));
            Assert.AreEqual(1, PhotoScene.With(log, "PhotoImporter: cannot read").Length, PhotoScene.Show(log));
            Assert.AreEqual(0L, importer.pngWidth);
            Assert.AreEqual(0L, importer.pngHeight);
            File.Delete(png);
            File.Delete(header);
        }

        // Each picture at the picked path; when the importer hands it on,
        // how big and how long after the import began.
        [Test]
        public static void ImportsShrinkUntilTheyFitEachPassThreeSecondsLater()
        {
            PhotoScene.Begin();
            PhotoImporter importer = PhotoScene.Importer;
            var cases = new[]
            {
                new { w = 1000, h = 1000, seconds = 2f, wide = 1000, high = 1000 },
                new { w = 1001, h = 800, seconds = 5f, wide = 800, high = 639 },
                new { w = 4000, h = 3000, seconds = 8f, wide = 800, high = 600 },
            };
            foreach (var c in cases)
            {
                string what = c.w + " x " + c.h;
                PhotoScene.WritePng(PhotoImporter.PickedPath, c.w, c.h);
                importer.statusText = null;
                float start = Time.time;
                string[] log = NativeFixtures.CaptureLog(() =>
                {
                    importer.Import(c.w, c.h, PhotoImporter.PickedPath);
                    PhotoScene.PlayUntil(() => importer.statusText == "PhotoImporter: handed to the backdrop", 20f);
                });
                float took = Time.time - start;
                Assert.IsTrue(Mathf.Abs(took - c.seconds) < 0.1f, what + ": handed on after " + took + " s");
                string[] fits = PhotoScene.With(log, "PhotoImporter: fits, ");
                Assert.AreEqual(1, fits.Length, what + ": " + PhotoScene.Show(log));
                string[] size = fits[0].Substring(fits[0].IndexOf("fits, ") + 6).Split(' ');
                int wide = int.Parse(size[0]);
                int high = int.Parse(size[2].TrimEnd('\n', '\r'));
                Assert.IsTrue(wide <= 1000 && high <= 1000, what + ": fits, " + wide + " x " + high);
                Assert.IsTrue(Mathf.Abs(wide - c.wide) <= 1 && Mathf.Abs(high - c.high) <= 1,
                              what + ": expected about " + c.wide + " x " + c.high + " but was " + wide + " x " + high);
                Assert.AreEqual(wide + " x " + high, PhotoScene.SizeOf(PhotoImporter.PickedPath), what + ": the file resized");
                // As after a game that ended while the picker was up: said,
                // and no error.
                string[] gone = PhotoScene.With(log, "the new item is gone, the picture of " + wide + " x " + high + " is not used");
                Assert.IsTrue(gone.Length == 1 && gone[0].StartsWith("4400|"), what + ": the backdrop has no item here: " + PhotoScene.Show(log));
            }
        }

        [Test]
        public static void TheSequenceShowsEachHintForItsTimeThenTheButtons()
        {
            PhotoScene.Begin();
            ItemSetupPanel panel = PhotoScene.Panel;
            PlacedItem item = MakeItem();
            panel.item = item;
            TitleScreen.menuBusy = true;
            panel.Open();
            ItemScene.PlaySeconds(0.6f);
            Assert.IsTrue(PhotoScene.Shown(panel.backdrop) && PhotoScene.Shown(panel.startHint), "open, the start hint up");

            GameObject[] hints = { panel.hint1, panel.hint2, panel.hint3 };
            float[] shownAt = new float[3];
            float[] hiddenAt = new float[3];
            float start = Time.time;
            panel.StartSequence();
            PhotoScene.PlayUntil(() =>
            {
                for (int i = 0; i < 3; ++i)
                {
                    bool on = PhotoScene.Shown(hints[i]);
                    if (on && shownAt[i] == 0f)
                        shownAt[i] = Time.time;
                    if (!on && shownAt[i] != 0f && hiddenAt[i] == 0f)
                        hiddenAt[i] = Time.time;
                }
                return PhotoScene.Shown(panel.turnButton);
            }, 20f);
            float[] expected = { 3.5f, 4.5f, 2.5f };
            for (int i = 0; i < 3; ++i)
            {
                float held = hiddenAt[i] - shownAt[i];
                Assert.IsTrue(Mathf.Abs(held - expected[i]) < 0.1f, "hint " + (i + 1) + " shown for " + held + " s");
            }
            Assert.IsTrue(Mathf.Abs(hiddenAt[2] + 0.5f - (start + 1f) - 12.5f) < 0.1f, "the hints take 12.5 s after the marks");
            Assert.IsTrue(PhotoScene.Shown(panel.confirmButton) && panel.turnButton.collider.enabled, "the buttons are up");
            Transform display = item.state.marker.transform;
            Near(panel.zoomPosition, display.localPosition, "the item shown at the zoom position");
            Near(panel.savedScale * 0.5f, display.localScale, "at half its scale");

            var turns = new[]
            {
                new { y = 180f, to = new Vector3(0f, 0f, -90f) },
                new { y = 270f, to = new Vector3(-90f, 90f, 0f) },
                new { y = 0f, to = new Vector3(0f, 180f, 90f) },
                new { y = 90f, to = new Vector3(90f, 270f, 0f) },
                new { y = 183f, to = new Vector3(0f, 0f, -90f) },
            };
            foreach (var turn in turns)
            {
                display.localEulerAngles = new Vector3(0f, turn.y, 0f);
                panel.Turn();
                PhotoScene.SameTurn(turn.to, display, "turned from y " + turn.y);
                PhotoScene.SameTurn(turn.to, item.state.tintTarget.transform, "its tint from y " + turn.y);
                PhotoScene.SameTurn(turn.to, item.partC.transform, "its part C from y " + turn.y);
                Assert.IsTrue(PhotoScene.Shown(panel.backdrop), "still open after y " + turn.y);
            }

            display.localEulerAngles = new Vector3(0f, 357f, 0f);
            bool raised = false;
            System.Action<bool> seen = value => raised = !value;
            GameEvents.Event7 += seen;
            panel.Turn();
            GameEvents.Event7 -= seen;
            Assert.IsTrue(raised, "357 is in no window: the panel closes (Event7 false)");
            Assert.IsTrue(!panel.busy, "the turn still ends");
            Assert.IsTrue(!panel.turnButton.collider.enabled && !panel.confirmButton.collider.enabled &&
                          !PhotoScene.Shown(panel.confirmButton), "the closed panel's buttons hidden and untouchable");
            ItemScene.PlaySeconds(1.1f);
            Assert.IsFalse(PhotoScene.Shown(panel.backdrop), "closed");
            Assert.IsFalse(TitleScreen.menuBusy, "the menu is free again");
        }

        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            PhotoScene.Near(expected, actual, what);
        }

        [Test]
        public static void ACancelTakesTheItemOutOfTheCountSavesAndCloses()
        {
            PhotoScene.Begin();
            ProgressStore progress = ItemScene.Progress;
            ItemSetupPanel panel = PhotoScene.Panel;
            progress.itemCount = 3;
            progress.director.saveEnabled = true;
            TitleScreen.menuBusy = true;
            panel.Open();
            ItemScene.PlaySeconds(1f);
            panel.Cancel();
            Assert.AreEqual(2, progress.itemCount);
            ItemScene.PlaySeconds(4f);
            Assert.AreEqual(2, SaveData.Load<int>(GameNames.Identifiers.Progress + "itemCount"), "saved");
            Assert.IsFalse(PhotoScene.Shown(panel.backdrop), "closed");
            Assert.IsFalse(PhotoScene.Shown(panel.markA.gameObject), "the bar hidden");
            Assert.IsFalse(TitleScreen.menuBusy, "the menu is free again");
        }

        // A picker cancelled after its photo was chosen: the sequence under
        // way ends, so its buttons never come up over play, and a confirm
        // without an item does nothing.
        [Test]
        public static void ACancelDuringTheSequenceEndsIt()
        {
            PhotoScene.Begin();
            ItemSetupPanel panel = PhotoScene.Panel;
            panel.item = MakeItem();
            TitleScreen.menuBusy = true;
            panel.Open();
            ItemScene.PlaySeconds(0.6f);
            panel.StartSequence();
            ItemScene.PlaySeconds(3f);
            Assert.IsTrue(PhotoScene.Shown(panel.hint1), "the sequence under way");
            panel.item = null;
            panel.Cancel();
            ItemScene.PlaySeconds(16f);
            Assert.IsFalse(PhotoScene.Shown(panel.backdrop), "closed");
            foreach (GameObject part in new[] { panel.hint1, panel.hint2, panel.hint3, panel.turnButton, panel.confirmButton })
                Assert.IsFalse(PhotoScene.Shown(part), part.name + " stays hidden");
            Assert.IsFalse(panel.confirmButton.collider.enabled || panel.turnButton.collider.enabled, "the buttons take no touch");
            string[] log = NativeFixtures.CaptureLog(() => panel.Confirm());
            Assert.IsTrue(PhotoScene.With(log, "no item to confirm").Length == 1, "a confirm without an item: " + PhotoScene.Show(log));
        }
    }
}
