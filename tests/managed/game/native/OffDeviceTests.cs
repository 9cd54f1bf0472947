using System;
using System.Reflection;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace GameNativeTests
{
    // The screens on a device without the native kit ("nativeKit": false).
    public static class OffDeviceTests
    {
        [Test]
        public static void TheDialogsPanelHasOnlyItsLogBox()
        {
            Assert.IsFalse(NativeDevice.isDevice, "off the device");
            NativeDialogsPanel panel = Screens.Show<NativeDialogsPanel>("DialogsScreen");
            // Drawn buttons would call the kit, which warns off the device.
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                Buttons.Tap(Buttons.Alert);
                Buttons.Tap(Buttons.Photo);
            });
            Assert.AreEqual(0, log.Length, Lines.Show(log));
            Assert.AreEqual(Screens.InitialLog, panel.LogText, "the initial text");
            foreach (string name in new[] { "alertDismissed", "mediaPicked", "pickerCancelled" })
            {
                FieldInfo handlers = typeof(Dialogs).GetField(name, BindingFlags.Static | BindingFlags.NonPublic);
                Assert.IsTrue(handlers != null && handlers.GetValue(null) == null, name + ": no handler");
            }
        }

        [Test]
        public static void TheStorePageLogsOnceAndItsButtonsDoNothing()
        {
            GameObject holder = new GameObject("FreshPresenter");
            try
            {
                string[] log = NativeFixtures.CaptureLog(() =>
                {
                    holder.AddComponent<StorePagePresenter>();
                    NativeFixtures.PlayFrames(2);
                });
                Assert.AreEqual("StorePagePresenter: no store off the device", Lines.Show(Lines.Of(log)));
            }
            finally
            {
                OrrexEngine.Object.DestroyImmediate(holder);
            }
            Screens.Show<MoreAppsPanel>("StoreScreen");
            string[] pressed = NativeFixtures.CaptureLog(() => Array.ForEach(Buttons.Apps, Buttons.Tap));
            Assert.AreEqual(0, pressed.Length, Lines.Show(pressed));
            Assert.IsTrue(NativeApplication.shared.keyWindow.rootViewController.presentedViewController == null,
                          "nothing presented");
        }
    }
}
