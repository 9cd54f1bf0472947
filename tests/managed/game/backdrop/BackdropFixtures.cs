using System;
using System.IO;
using GameItemsTests;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameBackdropTests
{
    // The PhotoChecks scene: the item scene with the backdrop's set-up
    // panel, the photo importer and the picker switch.
    public static class PhotoScene
    {
        public static BackdropController Backdrop
        {
            get { return ItemScene.Named<BackdropController>(GameNames.Objects.BackdropController); }
        }

        public static ItemSetupPanel Panel
        {
            get { return ItemScene.Named<ItemSetupPanel>(GameNames.Objects.ItemSetupPanel); }
        }

        public static PhotoImporter Importer
        {
            get { return ItemScene.Named<PhotoImporter>(GameNames.Objects.PhotoImporter); }
        }

        // Settled, nothing placed, no menu held, room for two more items.
        public static void Begin()
        {
            ItemScene.Begin();
            TitleScreen.menuBusy = false;
            ProgressStore progress = ItemScene.Progress;
            progress.maxItems = 5;
            progress.flagArrayTrueCount = 3;
            progress.itemCount = 0;
        }

        public static bool Shown(GameObject shown)
        {
            return shown.renderer.enabled;
        }

        // Plays until the test holds or seconds pass; whether it held.
        public static bool PlayUntil(Func<bool> test, float seconds)
        {
            float until = Time.time + seconds;
            while (!test() && Time.time < until)
                NativeFixtures.PlayFrames(1);
            return test();
        }

        public static string[] With(string[] log, string text)
        {
            return Array.FindAll(log, entry => entry.Contains(text));
        }

        public static string Show(string[] log)
        {
            return string.Join(" / ", log);
        }

        // A PNG of that size (one colour) at path.
        public static void WritePng(string path, int width, int height)
        {
            Texture2D texture = new Texture2D(width, height);
            byte[] png = texture.EncodeToPNG();
            Object.Destroy(texture);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllBytes(path, png);
        }

        public static string SizeOf(string path)
        {
            byte[] bytes = File.ReadAllBytes(path);
            int width = (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
            int height = (bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23];
            return width + " x " + height;
        }

        public static void Near(Vector3 expected, Vector3 actual, string what)
        {
            ItemScene.Near(expected, actual, what);
        }

        // The same turn, whatever Euler angles the engine reports for it.
        public static void SameTurn(Vector3 expected, Transform actual, string what)
        {
            float angle = Quaternion.Angle(Quaternion.Euler(expected), actual.localRotation);
            Assert.IsTrue(angle < 0.5f, what + ": expected " + expected + " but was " + actual.localEulerAngles);
        }
    }
}
