using OrrexNativeKit;
using OrrexTesting;

namespace NativeKitOffDeviceTests
{
    // The player on a device profile with "nativeKit": false.
    public static class OffDeviceTests
    {
        [Test]
        public static void WithoutTheKitNothingIsShown()
        {
            Assert.IsFalse(NativeDevice.isDevice, "isDevice");
            Assert.IsFalse(NativeKit.IsMailAvailable(), "mail, though the profile has it");
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                NativeKit.PromptForPhoto(0.5f, NativeKit.SavedPhotosAlbum);
                Dialogs.ShowAlert("T", "M", "Cancel", new[] { "One" });
                NativeKit.ShowMailComposer("a@b.c", "S", "B", false);
                NativeFixtures.PlayFrames(2);
            });
            Assert.AreEqual(3, log.Length, string.Join(" / ", log));
            foreach (string entry in log)
                Assert.IsTrue(entry.Contains("not") && !entry.Contains("picker: shown"), entry);
        }
    }
}
