using System;
using System.Collections;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineWebTests
{
    // Requests to a server of the test's own on 127.0.0.1: what the server
    // sees, what a script reads before and after the answer, failures and
    // disposal.
    public static class WWWRequestTests
    {
        // A request started with a raw header array, as the form and hash
        // table constructors hand it on.
        private static WWW WithRawHeaders(string url, byte[] body, string[] headers)
        {
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(www, new object[] { url, body, headers });
            return www;
        }

        [Test]
        public static void HeaderArraysArePairedFromTheStartAndTheLastPairOfANameWins()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                byte[] body = Encoding.ASCII.GetBytes("x=1");
                var cases = new[]
                {
                    new { path = "/odd", headers = new[] { "X-One", "1", "X-Two" }, expected = new[] { "X-One=1" }, absent = "X-Two" },
                    new { path = "/twice", headers = new[] { "X-Same", "first", "X-Same", "second" }, expected = new[] { "X-Same=second" }, absent = "" },
                    new { path = "/none", headers = new string[0], expected = new string[0], absent = "X-One" },
                    new { path = "/injected", headers = new[] { "X-Bad", "1\r\nX-Injected: yes", "X-Ok", "2" }, expected = new[] { "X-Ok=2" }, absent = "X-Injected" },
                    new { path = "/badname", headers = new[] { "X-Bad: no", "1", "", "2" }, expected = new string[0], absent = "X-Bad" },
                };
                foreach (var c in cases)
                {
                    WWW www = null;
                    string[] log = NativeFixtures.CaptureLog(() => www = WithRawHeaders(server.Url(c.path), body, c.headers));
                    using (www)
                    {
                        Downloads.WaitFor(www);
                        Assert.AreEqual(null, www.error, c.path);
                    }
                    Assert.AreEqual(c.path == "/injected" ? 1 : c.path == "/badname" ? 2 : 0,
                                    log.Count(e => e.Contains("a request header was dropped")));
                    SeenRequest seen = server.Last(c.path);
                    Assert.AreEqual("POST", seen.Method, c.path);
                    Assert.AreEqual("x=1", Encoding.ASCII.GetString(seen.Body), c.path);
                    foreach (string pair in c.expected)
                    {
                        string[] parts = pair.Split('=');
                        string value;
                        Assert.IsTrue(seen.Headers.TryGetValue(parts[0], out value), c.path + " sends " + parts[0]);
                        Assert.AreEqual(parts[1], value, c.path);
                    }
                    if (c.absent != "")
                        Assert.IsFalse(seen.Headers.ContainsKey(c.absent), c.path + " leaves out " + c.absent);
                }
            }
        }

        [Test]
        public static void EmptyPostDataSendsAGetWithoutTheHeaders()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                Hashtable headers = new Hashtable();
                headers["X-Extra"] = 5;
                using (WWW www = new WWW(server.Url("/empty"), new byte[0], headers))
                    Downloads.WaitFor(www);
                SeenRequest seen = server.Last("/empty");
                Assert.AreEqual("GET", seen.Method);
                Assert.IsFalse(seen.Headers.ContainsKey("X-Extra"), "no header of the table");

                using (WWW www = new WWW(server.Url("/posted"), new byte[] { 1, 2, 3 }, headers))
                    Downloads.WaitFor(www);
                seen = server.Last("/posted");
                Assert.AreEqual("POST", seen.Method);
                Assert.AreEqual("5", seen.Headers["X-Extra"]);
                Assert.AreEqual(3, seen.Body.Length);
            }
        }

        [Test]
        public static void ResultsBeforeTheAnswerAreEmptyOrRaiseAndAfterItTheBody()
        {
            using (LocalWebServer server = new LocalWebServer())
            using (WWW www = new WWW(server.Url("/held")))
            {
                NativeFixtures.PlayFrames(3);
                Assert.IsFalse(www.isDone, "held by the server");
                Assert.IsTrue(www.bytes != null, "bytes before completion are not null");
                Assert.AreEqual(0, www.bytes.Length);
                Assert.AreEqual(0, www.size);
                Assert.AreEqual(null, www.error);
                Assert.Throws<OrrexException>(() => Console.WriteLine(www.text));
                Assert.Throws<OrrexException>(() => Console.WriteLine(www.responseHeaders));
                server.Release();
                Downloads.WaitFor(www);
                Assert.AreEqual("held answer", www.text);
                Assert.AreEqual("held answer", www.data);
                Assert.AreEqual(11, www.size);
                Assert.AreEqual(1f, www.progress);
                Assert.AreEqual(0, www.responseHeaders.Count);
                Assert.AreEqual(server.Url("/held"), www.url);
            }
        }

        [Test]
        public static void ADisposedRequestRaisesAndDisposingAgainDoesNothing()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                WWW www = new WWW(server.Url("/hello"));
                www.Dispose();
                foreach (Action read in new Action[] { () => Console.WriteLine(www.url), () => Console.WriteLine(www.isDone),
                                                        () => Console.WriteLine(www.bytes), () => Console.WriteLine(www.progress),
                                                        () => www.LoadOrrexWeb() })
                {
                    NullReferenceException raised = Assert.Throws<NullReferenceException>(read);
                    Assert.AreEqual("WWW class has already been disposed.", raised.Message);
                }
                www.Dispose();
                Assert.IsTrue(www.oggVorbis == null, "ogg never looks at the request");
            }
        }

        [Test]
        public static void FailedAndHostileAnswersEndWithAnError()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                using (WWW missing = new WWW(server.Url("/missing")))
                {
                    Downloads.WaitFor(missing);
                    Assert.IsTrue(missing.error != null && missing.error.StartsWith("404 "), "404 error, got " + missing.error);
                }
                foreach (string url in new[] { "http://127.0.0.1:" + LocalWebServer.ClosedPort() + "/x", server.Url("/garbage"),
                                               server.Url("/truncated"), "not a url at all" })
                {
                    using (WWW failed = new WWW(url))
                    {
                        Downloads.WaitFor(failed);
                        Assert.IsTrue(failed.isDone, url);
                        Assert.IsTrue(failed.error != null, url + " has an error");
                    }
                }
                // The engine goes on serving requests.
                Assert.AreEqual("Hello from the web", WWW.GetURL(server.Url("/hello")));
                Assert.AreEqual("", WWW.GetURL(server.Url("/garbage")));
            }
        }

        [Test]
        public static void UnfinishedRequestsGiveNoPictureAndADestroyedTextureRaises()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                Texture2D target = new Texture2D(4, 4);
                using (WWW held = new WWW(server.Url("/held")))
                {
                    held.LoadImageIntoTexture(target);
                    Assert.AreEqual(4, target.width);
                    server.Release();
                    Downloads.WaitFor(held);
                }
                using (WWW picture = new WWW(server.Url("/served/picture.png")))
                {
                    Downloads.WaitFor(picture);
                    picture.LoadImageIntoTexture(target);
                    Assert.AreEqual(8, target.width);
                    Color32 pixel = target.GetPixels32()[27];
                    Assert.AreEqual("32 160 224", pixel.r + " " + pixel.g + " " + pixel.b);

                    Texture2D made = picture.texture;
                    Assert.AreEqual(8, made.height);
                    Assert.AreEqual(8, picture.textureNonReadable.width);

                    Texture2D gone = new Texture2D(2, 2);
                    Object.DestroyImmediate(gone);
                    Assert.Throws<NullReferenceException>(() => picture.LoadImageIntoTexture(gone));
                }
            }
        }

        [Test]
        public static void ClipsNeedAKnownTypeAndOggCannotStream()
        {
            using (LocalWebServer server = new LocalWebServer())
            using (WWW ogg = new WWW(server.Url("/a.ogg")))
            {
                Downloads.WaitFor(ogg);
                AudioClip clip = null;
                string[] log = NativeFixtures.CaptureLog(() => clip = ogg.GetAudioClip(false, false, AudioType.Unknown));
                Assert.IsTrue(clip == null, "no clip of an unknown type");
                Assert.IsTrue(log.Any(e => e.EndsWith("Unable to determine the audio type from the URL (" + server.Url("/a.ogg") +
                                                      ") . Please specify the type.")), "the audio type error");
                log = NativeFixtures.CaptureLog(() => clip = ogg.oggVorbis);
                Assert.IsTrue(clip == null, "no ogg clip");
                Assert.IsTrue(log.Any(e => e.EndsWith("Streaming of 'ogg' on this platform is not supported")), "the ogg error");
            }
        }

        [Test]
        public static void TheWebPlayerFileIsOnlyLogged()
        {
            using (LocalWebServer server = new LocalWebServer())
            using (WWW www = new WWW(server.Url("/game.orrex3d")))
            {
                Assert.AreEqual(0, NativeFixtures.CaptureLog(() => www.LoadOrrexWeb()).Length);
                Downloads.WaitFor(www);
                string[] log = NativeFixtures.CaptureLog(() => www.LoadOrrexWeb());
                Assert.AreEqual(1, log.Length);
                Assert.IsTrue(log[0].StartsWith("4|") && log[0].EndsWith("Requested loading orrex web file " + server.Url("/game.orrex3d") +
                                                                          ". This will only be loaded in the web player."), log[0]);
            }
        }

        [Test]
        public static void ThreadPriorityIsStoredPerRequest()
        {
            using (LocalWebServer server = new LocalWebServer())
            using (WWW www = new WWW(server.Url("/hello")))
            {
                Assert.AreEqual(ThreadPriority.Normal, www.threadPriority);
                www.threadPriority = ThreadPriority.High;
                Assert.AreEqual(ThreadPriority.High, www.threadPriority);
                Downloads.WaitFor(www);
            }
        }
    }
}
