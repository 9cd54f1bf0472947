using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using OrrexEngine;
using OrrexNativeKit;
using OrrexTesting;

namespace NativeKitTests
{
    public static class BindingTests
    {
        [Test]
        public static void ThePlayerIsTheDevice()
        {
            Assert.IsTrue(NativeDevice.isDevice, "isDevice in the runner's bundle mode");
        }

        [Test]
        public static void AWebViewKeepsItsHistoryAndSitsInTheRootView()
        {
            WebView web = new WebView(new Rect(0f, 40f, 320f, 200f));
            Assert.AreEqual(null, web.url, "nothing loaded");
            string[] log = NativeFixtures.CaptureLog(() =>
            {
                web.LoadRequest(new NativeUrlRequest(NativeUrl.FromString("http://a.example/1")));
                web.LoadRequest(new NativeUrlRequest(NativeUrl.FromString("http://a.example/2")));
            });
            Assert.AreEqual("web view: load http://a.example/1 / web view: load http://a.example/2",
                            Log.Show(Array.ConvertAll(log, e => e.Substring(e.LastIndexOf('|') + 1))));
            Assert.AreEqual("http://a.example/2 back", web.url + (web.canGoBack ? " back" : "") +
                            (web.canGoForward ? " forward" : ""));
            web.GoBack();
            Assert.AreEqual("http://a.example/1 forward", web.url + (web.canGoBack ? " back" : "") +
                            (web.canGoForward ? " forward" : ""));
            web.GoForward();
            Assert.AreEqual("http://a.example/2", web.url);
            web.GoBack();
            web.LoadRequest(new NativeUrlRequest(NativeUrl.FromString("http://a.example/3")));
            Assert.IsFalse(web.canGoForward, "a new load drops the pages ahead");
            Assert.AreEqual(null, NativeUrl.FromString("not an address"), "an address that is not one");

            NativeView root = NativeApplication.shared.keyWindow.rootViewController.view;
            Assert.AreEqual(new Rect(0f, 0f, 320f, 480f), root.bounds, "the root view: the screen, in points");
            Assert.AreEqual(new Rect(0f, 40f, 320f, 200f), web.frame, "the frame as made");
            Assert.AreEqual(new Rect(0f, 0f, 320f, 200f), web.bounds, "bounds from the origin");
            web.frame = new Rect(10f, 20f, 100f, 50f);
            Assert.AreEqual(new Rect(10f, 20f, 100f, 50f), web.frame, "the frame as set");
            root.AddSubview(web);
            Assert.IsTrue(root.subviews.Contains(web) && web.superview == root, "in the root view");
            Assert.IsFalse(web.hidden, "shown");
            web.hidden = true;
            Assert.IsTrue(web.hidden, "hidden");
            NativeView inner = new NativeView(new Rect(0f, 0f, 10f, 10f));
            web.AddSubview(inner);
            string[] refused = NativeFixtures.CaptureLog(() => inner.AddSubview(root));
            Assert.AreEqual(1, Log.With(refused, "cannot be added inside itself").Length, Log.Show(refused));
            Assert.IsTrue(inner.superview == web && root.superview == null, "the tree as it was");
            web.RemoveFromSuperview();
            Assert.IsFalse(root.subviews.Contains(web), "out of the root view");
            Assert.AreEqual(null, web.superview, "no superview");
        }

        private sealed class Finishes : ProductViewDelegate
        {
            public int count;

            public override void DidFinish(ProductViewController controller)
            {
                ++count;
            }
        }

        [Test]
        public static void AStorePageLoadsAListedItemAndFinishesOnce()
        {
            ViewController root = NativeApplication.shared.keyWindow.rootViewController;
            string[][] cases =
            {
                // the item, its completion, the input frame that closes it
                new[] { "284417350", "True null", "120" },
                new[] { "1", "False the store has no item 1", "130" },
            };
            foreach (string[] c in cases)
            {
                ProductViewController page = new ProductViewController();
                Finishes finishes = new Finishes();
                page.productDelegate = finishes;
                string completion = null;
                Dictionary<object, object> parameters = new Dictionary<object, object>();
                parameters["id"] = int.Parse(c[0]);
                string[] log = NativeFixtures.CaptureLog(
                    () => page.LoadProduct(parameters, (loaded, error) => completion = loaded + " " + (error ?? "null")));
                Assert.AreEqual(1, Log.With(log, "store page: load " + c[0]).Length, Log.Show(log));
                Assert.AreEqual(null, completion, c[0] + ": not at once");
                NativeFixtures.PlayFrames(1);
                Assert.AreEqual(c[1], completion, c[0] + ": next frame");
                root.Present(page, true, null);
                Assert.IsTrue(root.presentedViewController == page, "presented");
                Log.Serve(int.Parse(c[2]));
                Assert.AreEqual(1, finishes.count, c[0] + ": DidFinish once");
                root.Dismiss(true, null);
                Assert.IsTrue(root.presentedViewController == null, "dismissed");
            }
        }

        [DllImport("__Internal")]
        private static extern void QueuePluginMessage(string objectName, string methodName, string text);

        // The runner exports none of them: each is found by name in the
        // static-symbol table, or, for the C library's, by the system's lookup.
        [Test]
        public static void EveryImportFromInternalIsFound()
        {
            List<string> found = new List<string>();
            List<string> missing = new List<string>();
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                foreach (Type type in assembly.GetTypes())
                {
                    foreach (MethodInfo method in type.GetMethods(BindingFlags.Static | BindingFlags.Public |
                                                                  BindingFlags.NonPublic | BindingFlags.DeclaredOnly))
                    {
                        DllImportAttribute import =
                            (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
                        if (import == null || import.Value != "__Internal")
                            continue;
                        string name = assembly.GetName().Name + ":" + method.Name;
                        try
                        {
                            Marshal.Prelink(method);
                            found.Add(name);
                        }
                        catch (EntryPointNotFoundException)
                        {
                            missing.Add(name);
                        }
                    }
                }
            }
            Assert.AreEqual("", String.Join(", ", missing.ToArray()), "imports not found");
            foreach (string name in new[] { "OrrexNativeKit:OrrexNativeKitIsDevice", "OrrexNativeKit:OrrexNativeKitWebViewUrl",
                                            "OrrexSaveData:fsync", "NativeKitTests:QueuePluginMessage" })
                Assert.IsTrue(found.Contains(name), name + " among " + String.Join(", ", found.ToArray()));
        }

        [Test]
        public static void BadMessagesAreLoggedAndDropped()
        {
            Events.Listen();
            string[][] cases =
            {
                new[] { "not JSON", "{\"event\": ", "not JSON" },
                new[] { "an unknown event", "{\"event\": \"sparkle\", \"channel\": \"kit\"}", "unknown event" },
                new[] { "not an object", "[1]", "unknown event" },
            };
            foreach (string[] c in cases)
            {
                string[] log = NativeFixtures.CaptureLog(() =>
                {
                    QueuePluginMessage("OrrexNativeKit", "OnNativeKitMessage", c[1]);
                    NativeFixtures.PlayFrames(1);
                });
                Assert.AreEqual(1, log.Length, c[0] + ": " + Log.Show(log));
                Assert.IsTrue(log[0].Contains(c[2]) && log[0].Contains(c[1]), c[0] + ": " + log[0]);
            }

            // A destroyed receiver takes nothing; the next use makes another.
            OrrexEngine.Object.DestroyImmediate(GameObject.Find("OrrexNativeKit"));
            QueuePluginMessage("OrrexNativeKit", "OnNativeKitMessage", "{\"event\": \"pickerShown\", \"channel\": \"kit\"}");
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual("", Events.All, "no receiver, no event");
            Dialogs.ShowAlert("Again", "", "OK", null);
            Assert.IsTrue(GameObject.Find("OrrexNativeKit") != null, "a new receiver");
        }

        [Test]
        public static void AStorePageIsUpOnlyWhilePresented()
        {
            ViewController root = NativeApplication.shared.keyWindow.rootViewController;
            ProductViewController page = new ProductViewController();
            Finishes finishes = new Finishes();
            page.productDelegate = finishes;
            Dictionary<object, object> parameters = new Dictionary<object, object>();
            parameters["id"] = 284417350;
            page.LoadProduct(parameters, null);
            root.Present(page, true, null);
            root.Dismiss(true, null);
            // Loaded, and dismissed by the app: the user's close finds no page.
            string[] log = Log.Serve(140);
            Assert.AreEqual(1, Log.With(log, "store finish ignored: no such screen is up").Length, Log.Show(log));
            Assert.AreEqual(0, finishes.count, "no DidFinish");

            // Closed by the user, then presented again without a new load.
            root.Present(page, true, null);
            Log.Serve(150);
            Assert.AreEqual(1, finishes.count, "the first close");
            root.Dismiss(true, null);
            root.Present(page, true, null);
            Log.Serve(160);
            Assert.AreEqual(2, finishes.count, "closed again");
            root.Dismiss(true, null);
        }
    }
}
