using System;
using System.IO;
using System.Linq;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineWebTests
{
    // The download cache's settings, bundles from files, memory and the
    // cache, and text assets.
    public static class CachingAndBundleTests
    {
        private static string Served(string name)
        {
            return Path.Combine(LocalWebServer.ServedFolder, name);
        }

        [Test]
        public static void CacheSettingsAreClampedAndTheFixedAnswersHold()
        {
            int before = Caching.expirationDelay;
            string[] log = NativeFixtures.CaptureLog(() => Caching.expirationDelay = 20000000);
            Assert.AreEqual(12960000, Caching.expirationDelay);
            Assert.IsTrue(log.Any(e => e.EndsWith("Cache expiration may not be higher then 12960000")), "the clamp is logged");
            Caching.expirationDelay = before;

            Assert.AreEqual(Caching.spaceUsed, Caching.spaceOccupied);
            Assert.AreEqual(Caching.spaceAvailable, Caching.spaceFree);
            long limit = Caching.maximumAvailableDiskSpace;
            Caching.maximumAvailableDiskSpace = 1 << 20;
            Assert.AreEqual(1L << 20, Caching.maximumAvailableDiskSpace);
            Assert.AreEqual((1L << 20) - Caching.spaceUsed, Caching.spaceFree);
            Caching.maximumAvailableDiskSpace = limit;

            Assert.IsFalse(Caching.DeleteFromCache("http://127.0.0.1/a"), "nothing is deleted");
            Assert.AreEqual(-1, Caching.GetVersionFromCache("http://127.0.0.1/a"));
            foreach (string name in new[] { "../x", "", ".", "..", "a/b", "NoSuchCache" })
                Assert.IsFalse(Caching.CleanNamedCache(name), "refused: " + name);
            Assert.IsTrue(Caching.enabled, "on by default");
            Caching.enabled = false;
            Assert.IsFalse(Caching.enabled, "switched off");
            Caching.enabled = true;
            Assert.IsTrue(Caching.index != null, "an index, empty or not");
        }

        [Test]
        public static void CachedRequestsHandOutTheirBundleOnly()
        {
            using (LocalWebServer server = new LocalWebServer())
            {
                string url = server.Url("/served/Notes.bundle");
                using (WWW cached = WWW.LoadFromCacheOrDownload(url, 3))
                {
                    foreach (Func<object> read in new Func<object>[] { () => cached.bytes, () => cached.texture, () => cached.GetAudioClip(false) })
                    {
                        object result = "unread";
                        string[] log = NativeFixtures.CaptureLog(() => result = read());
                        Assert.IsTrue(result == null, "refused");
                        Assert.IsTrue(log.Any(e => e.EndsWith("WWWCached data can only be accessed using the assetBundle property!")), "logged");
                    }
                    Downloads.WaitFor(cached);
                    Assert.AreEqual(null, cached.error);
                    string text = "unread";
                    string[] refused = NativeFixtures.CaptureLog(() => text = cached.text);
                    Assert.AreEqual(null, text);
                    Assert.AreEqual(1, refused.Length);
                    AssetBundle bundle = cached.assetBundle;
                    Assert.IsTrue(bundle != null, "the downloaded bundle");
                    Assert.AreEqual("some notes", ((TextAsset)bundle.Load("notes")).text);
                    bundle.Unload(true);
                }
                Assert.IsTrue(Caching.IsVersionCached(url, 3), "stored in the cache");
                Assert.IsFalse(Caching.IsVersionCached(url, 4), "another version is not");
                Assert.IsTrue(Caching.MarkAsUsed(url, 3), "marked");
                // The index is read once, on first use.
                foreach (CacheIndex cache in Caching.index)
                    Assert.IsTrue(!string.IsNullOrEmpty(cache.name) && cache.expires > 0, "a named cache with its expiry");
            }
        }

        [Test]
        public static void BundlesFromFilesAndTheirAssets()
        {
            AssetBundle missing = null;
            string[] log = NativeFixtures.CaptureLog(() => missing = AssetBundle.CreateFromFile(Served("NoSuch.bundle")));
            Assert.IsTrue(missing == null, "no bundle of a missing file");
            Assert.AreEqual(1, log.Length);
            log = NativeFixtures.CaptureLog(() => missing = AssetBundle.CreateFromFile(Served("Notes.bundle")));
            Assert.IsTrue(missing == null, "a compressed bundle is no plain bundle file");
            Assert.IsTrue(log.Length >= 1, "logged why");

            AssetBundle bundle = AssetBundle.CreateFromFile(Served("NotesRaw.bundle"));
            Assert.IsTrue(bundle != null, "a plain bundle file");
            Assert.IsTrue(bundle.Contains("NOTES"), "names are matched in lower case");
            Assert.IsFalse(bundle.Contains("other"), "an unknown name");
            Assert.AreEqual("some notes", ((TextAsset)bundle.mainAsset).text);
            Assert.AreEqual("some notes", ((TextAsset)bundle.Load("Notes", typeof(TextAsset))).text);
            Assert.IsTrue(bundle.Load("notes", typeof(Texture2D)) == null, "not of the type");
            Assert.IsTrue(bundle.Load("x") == null, "no such entry");
            Assert.AreEqual(1, bundle.LoadAll().Length);
            Assert.AreEqual(0, bundle.LoadAll(typeof(Material)).Length);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => bundle.Load("x", null));
            Assert.AreEqual("(null)", raised.Message);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => bundle.LoadAll(null)).Message);

            AssetBundleRequest request = bundle.LoadAsync("notes", typeof(TextAsset));
            for (int frame = 0; frame < 30 && !request.isDone; ++frame)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(request.isDone, "loaded within frames");
            Assert.AreEqual("some notes", ((TextAsset)request.asset).text);

            bundle.Unload(false);
            Assert.IsTrue(bundle == null, "the unloaded bundle is gone");
            Assert.Throws<NullReferenceException>(() => bundle.Contains("notes"));
        }

        [Test]
        public static void BundlesFromMemory()
        {
            Assert.IsTrue(AssetBundle.CreateFromMemory(null) == null, "null bytes give no request");
            var cases = new[]
            {
                new { name = "NotesRaw.bundle", bytes = File.ReadAllBytes(Served("NotesRaw.bundle")), made = true },
                new { name = "Notes.bundle", bytes = File.ReadAllBytes(Served("Notes.bundle")), made = true },
                new { name = "garbage", bytes = new byte[] { 1, 2, 3, 4, 5 }, made = false },
                new { name = "cut short", bytes = File.ReadAllBytes(Served("Notes.bundle")).Take(40).ToArray(), made = false },
            };
            foreach (var c in cases)
            {
                AssetBundleCreateRequest request = null;
                NativeFixtures.CaptureLog(() => request = AssetBundle.CreateFromMemory(c.bytes));
                // The operation works on its own copy.
                Array.Clear(c.bytes, 0, c.bytes.Length);
                for (int frame = 0; frame < 60 && !request.isDone; ++frame)
                    NativeFixtures.PlayFrames(1);
                Assert.IsTrue(request.isDone, c.name + " is done");
                AssetBundle bundle = request.assetBundle;
                Assert.AreEqual(c.made, bundle != null, c.name);
                if (bundle != null)
                {
                    Assert.AreEqual("some notes", ((TextAsset)bundle.Load("notes")).text);
                    bundle.Unload(true);
                }
            }
        }

        [Test]
        public static void TextAssetsGiveTextToTheFirstZeroAndEveryByte()
        {
            var cases = new[]
            {
                new { bytes = new byte[] { 72, 105, 0, 116, 104, 101, 114, 101 }, text = "Hi" },
                new { bytes = new byte[0], text = "" },
                new { bytes = System.Text.Encoding.UTF8.GetBytes("caf\u00e9"), text = "caf\u00e9" },
            };
            foreach (var c in cases)
            {
                TextAsset asset = NativeFixtures.CreateTextAsset("text", c.bytes);
                Assert.AreEqual(c.text, asset.text);
                Assert.AreEqual(c.bytes.Length, asset.bytes.Length);
                Assert.IsTrue(asset.bytes.SequenceEqual(c.bytes), "every byte");
                Assert.AreEqual(c.text, "" + asset);
                NativeFixtures.DestroyNative(asset);
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => Console.WriteLine(asset.text)).Message);
                Assert.Throws<NullReferenceException>(() => Console.WriteLine(asset.bytes));
            }
            ProceduralMaterial.StopRebuilds();
        }
    }
}
