using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace GameNativeTests
{
    // The store page and the more-apps panel on the device, with native.txt's
    // "store finish" lines (frames 60 and 70).
    public static class StorePageTests
    {
        private const string StartLoaded = "StorePagePresenter: page of 310000001 loaded True";

        [Test]
        public static void StartLoadsTheStartUpItem()
        {
            GameObject holder = new GameObject("FreshPresenter");
            try
            {
                string[] log = NativeFixtures.CaptureLog(() =>
                {
                    holder.AddComponent<StorePagePresenter>();
                    NativeFixtures.PlayFrames(2);
                });
                Assert.AreEqual("store page: load 310000001 / " + StartLoaded, Lines.Show(Lines.Of(log)));
            }
            finally
            {
                OrrexEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public static void AnAppsButtonLoadsItsPageAndPresentsItAtOnce()
        {
            ViewController root = NativeApplication.shared.keyWindow.rootViewController;
            Screens.Show<MoreAppsPanel>("StoreScreen");
            Assert.IsTrue(root.presentedViewController == null, "nothing up yet");

            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Buttons.Tap(Buttons.Apps[1]);
                NativeFixtures.PlayFrames(1);
            });
            Assert.AreEqual("store page: load 310000002 / system screen up: store page / " + StartLoaded,
                            Lines.Show(Lines.Of(log)), "the page goes up at once; the completion names the start-up item");
            Assert.IsTrue(root.presentedViewController is ProductViewController, "presented");

            Lines.Serve(60);
            Assert.IsTrue(root.presentedViewController == null, "closed by the user");

            // The page loaded last comes up again, without a new load.
            log = NativeFixtures.CaptureLog(() => Buttons.Tap(Buttons.Apps[0]));
            Assert.AreEqual(0, Lines.Count(log, "store page: load"), Lines.Show(log));
            Assert.IsTrue(root.presentedViewController is ProductViewController, "presented again");
            Lines.Serve(70);
            Assert.IsTrue(root.presentedViewController == null, "closed again");
        }
    }
}
