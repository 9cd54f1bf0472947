using System.IO;
using OrrexEngine;
using OrrexTesting;

namespace GameNativeTests
{
    // The dialogs panel on the device, with native.txt's answers (frames 20
    // to 40).
    public static class NativeDialogsPanelTests
    {
        [Test]
        public static void EachReportAddsOneLineToTheLog()
        {
            NativeDialogsPanel panel = Screens.Show<NativeDialogsPanel>("DialogsScreen");
            Assert.AreEqual(Screens.InitialLog, panel.LogText, "the initial text");

            string[] log = NativeFixtures.CaptureLog(() => Buttons.Tap(Buttons.Alert));
            Assert.AreEqual(1, Lines.Count(log, "native alert: Native dialogs | Which one? | Cancel, One, Two, Three"),
                            Lines.Show(log));
            log = Lines.Serve(20);
            Assert.AreEqual(Screens.InitialLog + "\nAlert closed with Two", panel.LogText, Lines.Show(log));

            log = NativeFixtures.CaptureLog(() => Buttons.Tap(Buttons.Photo));
            Assert.AreEqual(1, Lines.Count(log, "photo picker: shown"), Lines.Show(log));
            Lines.Serve(30);
            string[] lines = panel.LogText.Split('\n');
            Assert.AreEqual(3, lines.Length, panel.LogText);
            const string picked = "Photo picked: ";
            Assert.IsTrue(lines[2].StartsWith(picked) && File.Exists(lines[2].Substring(picked.Length)),
                          "the picked picture's path: " + lines[2]);

            Buttons.Tap(Buttons.Photo);
            Lines.Serve(40);
            lines = panel.LogText.Split('\n');
            Assert.AreEqual(4, lines.Length, panel.LogText);
            Assert.AreEqual("Photo picker cancelled", lines[3]);
        }

        [Test]
        public static void TheLogBoxScrollsToItsEnd()
        {
            NativeDialogsPanel panel = Screens.Show<NativeDialogsPanel>("DialogsScreen");
            panel.AppendLog("a report");
            Assert.IsTrue(float.IsPositiveInfinity(panel.LogScroll.y), "to the end: " + panel.LogScroll.y);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0f, panel.LogScroll.y, "a log that fits has nothing to scroll");

            for (int i = 0; i < 20; i++)
                panel.AppendLog("report " + i);
            NativeFixtures.PlayFrames(1);
            float end = panel.LogScroll.y;
            Assert.IsTrue(end > 0f && !float.IsInfinity(end), "the end of a long log: " + end);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(end, panel.LogScroll.y, "it stays there");
            panel.AppendLog("one more");
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(panel.LogScroll.y > end, "the new end: " + panel.LogScroll.y + " after " + end);
        }
    }
}
