using System;
using System.Collections;
using System.IO;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace NativeKitTests
{
    // The alert, mail and photo plug-in and the dialogs, with the user's
    // taps from screens.txt; the tests run in file order, each in its frames.
    public static class PluginTests
    {
        [Test]
        public static void AnAlertReportsTheTappedButtonOnce()
        {
            Events.Listen();
            string[] shown = NativeFixtures.CaptureLog(
                () => Dialogs.ShowAlert("T", "M", "Cancel", new[] { "One", "Two", "Three" }));
            Assert.AreEqual(1, Log.With(shown, "native alert: T | M | Cancel, One, Two, Three").Length, Log.Show(shown));
            Log.Serve(10);
            Assert.AreEqual("alertDismissed Two", Events.All);

            Events.Listen();
            Dialogs.ShowAlert("T", "M", "Cancel", new[] { "One" });
            Log.Serve(20);
            Assert.AreEqual("alertDismissed Cancel", Events.All, "button 0 is the cancel button");
        }

        [Test]
        public static void APickedPhotoIsCopiedScaledAndReportedInOrder()
        {
            Events.Listen();
            string picked = Path.Combine(NativeKit.photoFolder, NativeKit.PickedFileName);
            string[] shown = NativeFixtures.CaptureLog(() => NativeKit.PromptForPhoto(0.5f, NativeKit.SavedPhotosAlbum));
            Assert.AreEqual(1, Log.With(shown, "photo picker: shown").Length, Log.Show(shown));
            Log.Serve(30);
            Assert.AreEqual("pickerShown / imageSized 50 60 " + picked + " / photoChosen " + picked + " / pickerHidden",
                            Events.All);
            Assert.AreEqual("50 x 60", Pictures.SizeOf(picked), "the copy in photoFolder");
        }

        [Test]
        public static void ACancelledPickerAndAnotherSourceShowNoPhoto()
        {
            Events.Listen();
            NativeKit.PromptForPhoto(0.5f, NativeKit.SavedPhotosAlbum);
            Log.Serve(40);
            Assert.AreEqual("pickerShown / pickerHidden / pickerCancelled", Events.All);

            Events.Listen();
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                NativeKit.PromptForPhoto(0.5f, 1);
                NativeKit.PromptForPhoto(0f, NativeKit.SavedPhotosAlbum);
                NativeFixtures.PlayFrames(2);
            });
            Assert.AreEqual(1, Log.With(log, "source kind 1 is not offered").Length, Log.Show(log));
            Assert.AreEqual(1, Log.With(log, "size factor must be above 0").Length, Log.Show(log));
            Assert.AreEqual(0, Log.With(log, "photo picker: shown").Length, "no picker");
            Assert.AreEqual("", Events.All, "no events");
        }

        [Test]
        public static void ATapWithNoScreenUpIsOneWarning()
        {
            Events.Listen();
            string[] log = Log.Serve(50);
            string[] ignored = Log.With(log, "alert button ignored");
            Assert.AreEqual(1, ignored.Length, Log.Show(log));
            Assert.IsTrue(ignored[0].Contains("line 12"), "names the line: " + ignored[0]);
            Assert.AreEqual("", Events.All);
        }

        [Test]
        public static void APictureBeyondTheAlbumIsABadLineAndThePickerStaysUp()
        {
            Events.Listen();
            NativeKit.PromptForPhoto(1f, NativeKit.SavedPhotosAlbum);
            string[] log = Log.Serve(60);
            Assert.AreEqual(1, Log.With(log, "no picture 3 (it has 2)").Length, Log.Show(log));
            Log.Serve(65);
            Assert.AreEqual("pickerShown / pickerHidden / pickerCancelled", Events.All, "cancelled a line later");
        }

        [Test]
        public static void ResizeReplacesTheFileOrLeavesItAsItWas()
        {
            string photo = Pictures.Write("Resize/photo.png", 1000, 1000);
            NativeKit.ResizeImage("Resize/photo.png", 500, 500);
            Assert.AreEqual("500 x 500", Pictures.SizeOf(photo), "resized in place, by a relative path");
            NativeKit.ResizeImage("file://" + photo, 20, 10);
            Assert.AreEqual("20 x 10", Pictures.SizeOf(photo), "by a file address");
            Assert.AreEqual("photo.png", string.Join(" ", Array.ConvertAll(
                Directory.GetFiles(Path.GetDirectoryName(photo)), Path.GetFileName)), "no temporary left");

            string notes = Path.Combine(Path.GetDirectoryName(photo), "notes.txt");
            File.WriteAllText(notes, "not a picture");
            string[][] cases =
            {
                // name, path, side, a word of the error
                new[] { "a missing file", "Resize/missing.png", "8", "no such file" },
                new[] { "a text file", notes, "8", "left as it was" },
                new[] { "a path out of the folder", "../outside.png", "8", "leaves the persistent data folder" },
                new[] { "a size of nothing", photo, "0", "the size must be" },
                new[] { "a size too large to hold", photo, "8192", "the size must be" },
            };
            foreach (string[] c in cases)
            {
                string[] log = NativeFixtures.CaptureLog(() => NativeKit.ResizeImage(c[1], int.Parse(c[2]), int.Parse(c[2])));
                Assert.AreEqual(1, Log.With(log, c[3]).Length, c[0] + ": " + Log.Show(log));
            }
            Assert.AreEqual("not a picture", File.ReadAllText(notes), "the text file as it was");
            Assert.AreEqual("20 x 10", Pictures.SizeOf(photo), "the photo as it was");
            Assert.IsFalse(File.Exists(Path.Combine(Path.GetDirectoryName(photo), "missing.png")), "nothing written");
        }

        private static void Run(IEnumerator routine)
        {
            while (routine.MoveNext())
                NativeFixtures.PlayFrames(1);
        }

        [Test]
        public static void LoadTextureGivesTheTextureOrAMessageNamingThePath()
        {
            Texture2D texture = null;
            string failure = null;
            Run(NativeKit.LoadTexture("Photos/picked.png", t => texture = t, m => failure = m));
            Assert.IsTrue(texture != null, "loaded: " + failure);
            Assert.AreEqual("50 x 60", texture.width + " x " + texture.height, "the picked photo's size");

            string text = Path.Combine(Application.persistentDataPath, "Resize/notes.txt");
            string[][] cases =
            {
                new[] { "a text file", text, "not a PNG or JPEG" },
                new[] { "a missing file", "Photos/none.png", "no such file" },
                new[] { "a path out of the folder", "../../x.png", "leaves the persistent data folder" },
            };
            foreach (string[] c in cases)
            {
                texture = null;
                failure = null;
                NativeFixtures.CaptureLog(() => Run(NativeKit.LoadTexture(c[1], t => texture = t, m => failure = m)));
                Assert.IsTrue(texture == null, c[0] + ": no texture");
                Assert.IsTrue(failure != null && failure.Contains(c[1]) && failure.Contains(c[2]), c[0] + ": " + failure);
            }
        }

        [Test]
        public static void ThePhotoPickerDialogReportsThePickedPath()
        {
            Events.Listen();
            Dialogs.OpenPhotoPicker(null);
            Log.Serve(100);
            string picked = Path.Combine(NativeKit.photoFolder, NativeKit.PickedFileName);
            Assert.AreEqual("mediaPicked " + picked, Events.All, "only the dialog's event");
            Assert.AreEqual("100 x 120", Pictures.SizeOf(picked), "copied at its own size");
        }

        [Test]
        public static void TheMailComposerShowsWhenMailIsSetUp()
        {
            Assert.IsTrue(NativeKit.IsMailAvailable(), "the profile has mail");
            string result = null;
            Action<string> listen = text => result = text;
            NativeKit.mailClosed += listen;
            try
            {
                string[] shown = NativeFixtures.CaptureLog(() => NativeKit.ShowMailComposer("ada@example.com", "Hello", "Body", false));
                Assert.AreEqual(1, Log.With(shown, "mail composer: ada@example.com | Hello").Length, Log.Show(shown));
                string[] closed = Log.Serve(110);
                Assert.AreEqual(0, Log.With(closed, "ignored").Length, "the composer was up: " + Log.Show(closed));
                Assert.AreEqual("cancelled", result, "the user's close is a cancel");
            }
            finally
            {
                NativeKit.mailClosed -= listen;
            }
        }
    }
}
