using System.Collections.Generic;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace GameNativeTests
{
    public static class WebViewPanelTests
    {
        private static int InRoot(NativeView view)
        {
            NativeView root = NativeApplication.shared.keyWindow.rootViewController.view;
            int count = 0;
            foreach (NativeView child in root.subviews)
            {
                if (child == view)
                    ++count;
            }
            return count;
        }

        [Test]
        public static void ShowMakesOneWebViewWithTheStartPage()
        {
            string[] log = NativeFixtures.CaptureLog(() => Screens.Show<WebViewPanel>("WebScreen"));
            WebViewPanel panel = GameObject.Find("WebScreen").GetComponent<WebViewPanel>();
            WebView first = panel.WebView;
            Assert.AreEqual(1, Lines.Count(log, "web view: load https://example.org/"), Lines.Show(log));
            Assert.AreEqual(1, InRoot(first), "in the root view");
            Assert.AreEqual(new Rect(10f, 50f, 460f, 260f), first.frame, "the panel's frame");

            log = NativeFixtures.CaptureLog(() => panel.Show());
            Assert.AreEqual(0, Lines.Count(log, "web view: load"), Lines.Show(log));
            Assert.IsTrue(panel.WebView == first, "the same view");
            Assert.AreEqual(1, InRoot(first), "added once");

            panel.Close();
            Assert.IsTrue(panel.WebView == null && InRoot(first) == 0, "closed: out of the root view");
            log = NativeFixtures.CaptureLog(() => panel.Show());
            Assert.IsTrue(panel.WebView != null && panel.WebView != first, "a new view");
            Assert.AreEqual(1, Lines.Count(log, "web view: load https://example.org/"), Lines.Show(log));
            Assert.AreEqual(1, InRoot(panel.WebView), "the new one in the root view");

            panel.Close();
            panel.fullScreen = true;
            try
            {
                panel.Show();
                Assert.AreEqual(new Rect(0f, 0f, 480f, 320f), panel.WebView.frame, "full screen: the root's bounds");
            }
            finally
            {
                panel.Close();
                panel.fullScreen = false;
                panel.Show();
            }
        }

        [Test]
        public static void TheButtonsDriveTheWebView()
        {
            WebViewPanel panel = Screens.Show<WebViewPanel>("WebScreen");
            WebView web = panel.WebView;
            List<string> seen = new List<string>();
            Vector2[] presses = { Buttons.More, Buttons.Back, Buttons.Forward, Buttons.Home, Buttons.Back };
            foreach (Vector2 press in presses)
            {
                Buttons.Tap(press);
                seen.Add(web.url + (web.canGoForward ? " >" : ""));
            }
            Assert.AreEqual("https://example.org/more-apps / https://example.org/ > / https://example.org/more-apps / " +
                                "https://example.org/ / https://example.org/more-apps >",
                            string.Join(" / ", seen.ToArray()));
            Buttons.Tap(Buttons.Hide);
            Assert.IsTrue(web.hidden, "hidden");
            Buttons.Tap(Buttons.Hide);
            Assert.IsFalse(web.hidden, "shown");

            panel.showControls = false;
            try
            {
                string url = web.url;
                Buttons.Tap(Buttons.Hide);
                Buttons.Tap(Buttons.Home);
                Assert.IsFalse(web.hidden, "no buttons: still shown");
                Assert.AreEqual(url, web.url, "no buttons: the same page");
            }
            finally
            {
                panel.showControls = true;
            }

            // Without a web view the buttons and Load do nothing.
            panel.Close();
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                foreach (Vector2 press in new[] { Buttons.Back, Buttons.Forward, Buttons.Home, Buttons.More, Buttons.Hide })
                    Buttons.Tap(press);
                panel.Load("https://example.org/");
            });
            Assert.AreEqual(0, log.Length, Lines.Show(log));
            Assert.IsTrue(panel.WebView == null, "still none");
            panel.Show();
        }
    }
}
