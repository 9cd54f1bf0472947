using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Threading;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineWebCamTests
{
    // Camera textures over two image-sequence cameras, "Front" (front
    // facing) and "Back", whose frames these tests write as solid PNGs into
    // the folders the device profile names (ORREX_WEBCAM_FRAMES).
    public class WebCamTextureTests
    {
        private static readonly Color32 BackColour = new Color32(255, 96, 0, 255);

        private static void WriteFrame(string camera, Color32 colour)
        {
            string folder = Path.Combine(Environment.GetEnvironmentVariable("ORREX_WEBCAM_FRAMES"), camera);
            Directory.CreateDirectory(folder);
            Texture2D picture = new Texture2D(16, 16);
            Color32[] pixels = new Color32[16 * 16];
            for (int i = 0; i < pixels.Length; i++)
                pixels[i] = colour;
            picture.SetPixels32(pixels);
            byte[] png = picture.EncodeToPNG();
            Assert.IsTrue(png != null, "the frame encoded");
            File.WriteAllBytes(Path.Combine(folder, "frame0.png"), png);
            OrrexEngine.Object.DestroyImmediate(picture);
        }

        // Frames come on the camera's own thread, by the clock: played frames
        // until one was uploaded (bounded).
        private static void PlayUntilAFrame(WebCamTexture texture)
        {
            for (int i = 0; i < 400 && !texture.didUpdateThisFrame; i++)
            {
                Thread.Sleep(5);
                NativeFixtures.PlayFrames(1);
            }
            Assert.IsTrue(texture.didUpdateThisFrame, "a frame arrived");
        }

        private static void LoggedOnce(string[] log, string text, string what)
        {
            Assert.AreEqual(1, log.Length, what + ": one line (" + String.Join(" / ", log) + ")");
            Assert.IsTrue(log[0].EndsWith("|" + text), what + ": \"" + text + "\" but was \"" + log[0] + "\"");
        }

        [Test]
        public static void TheCamerasAreListedInOrderAndTheFirstIsTheDefault()
        {
            WebCamDevice[] devices = WebCamTexture.devices;
            Assert.AreEqual(2, devices.Length);
            Assert.AreEqual("Front", devices[0].name);
            Assert.IsTrue(devices[0].isFrontFacing, "Front faces the user");
            Assert.AreEqual("Back", devices[1].name);
            Assert.IsFalse(devices[1].isFrontFacing, "Back does not");
            Assert.AreEqual("Front", new WebCamTexture().deviceName);
        }

        [Test]
        public static void TheConstructorsStoreTheRequestedValues()
        {
            object[][] cases = {
                new object[] { new WebCamTexture("Back", 640, 480, 30), "Back", 640, 480, 30f },
                new object[] { new WebCamTexture("Back", 320, 240), "Back", 320, 240, 0f },
                new object[] { new WebCamTexture("Back"), "Back", 0, 0, 0f },
                new object[] { new WebCamTexture(1280, 720, 15), "Front", 1280, 720, 15f },
                new object[] { new WebCamTexture(200, 100), "Front", 200, 100, 0f },
                new object[] { new WebCamTexture(), "Front", 0, 0, 0f },
            };
            foreach (object[] row in cases)
            {
                WebCamTexture texture = (WebCamTexture)row[0];
                string what = row[1] + " " + row[2] + "x" + row[3];
                Assert.AreEqual(row[1], texture.deviceName, what);
                Assert.AreEqual(row[2], texture.requestedWidth, what);
                Assert.AreEqual(row[3], texture.requestedHeight, what);
                Assert.AreEqual(row[4], texture.requestedFPS, what);
                Assert.IsFalse(texture.isPlaying, what + " made stopped");
            }
            WebCamTexture rate = new WebCamTexture();
            rate.requestedFPS = 29.97f;
            Assert.AreEqual(29.97f, rate.requestedFPS);
            rate.requestedWidth = -5;
            Assert.AreEqual(-5, rate.requestedWidth);
            rate.deviceName = "Back";
            Assert.AreEqual("Back", rate.deviceName);
        }

        [Test]
        public static void PixelReadsAreRefusedBeforePlay()
        {
            WebCamTexture texture = new WebCamTexture("Back");
            Color pixel = Color.white;
            LoggedOnce(NativeFixtures.CaptureLog(() => pixel = texture.GetPixel(0, 0)), "Cannot get pixels when webcam is not running",
                       "GetPixel");
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), pixel);
            Color[] none = null;
            Assert.AreEqual(0, NativeFixtures.CaptureLog(() => none = texture.GetPixels(0, 0, 0, 5)).Length);
            Assert.AreEqual(0, none.Length);
            Color[] block = null;
            LoggedOnce(NativeFixtures.CaptureLog(() => block = texture.GetPixels(0, 0, 2, 3)), "Cannot get pixels when webcam is not running",
                       "GetPixels");
            Assert.AreEqual(6, block.Length);
            foreach (Color c in block)
                Assert.AreEqual(new Color(0f, 0f, 0f, 0f), c);
            Color32[] wrong = null;
            string size = texture.width + " * " + texture.height;
            LoggedOnce(NativeFixtures.CaptureLog(() => wrong = texture.GetPixels32(new Color32[5])),
                       "Input color array length needs to match width * height, but 5 != " + size, "GetPixels32");
            Assert.IsTrue(wrong == null, "null for a wrong length");
            // Without a frame the new array stays all zero.
            Color32[] empty = texture.GetPixels32();
            Assert.AreEqual(texture.width * texture.height, empty.Length);
            foreach (Color32 c in empty)
                Assert.AreEqual(new Color32(0, 0, 0, 0), c);

            // Blocks that cannot be an array give null without looking at the texture.
            OrrexEngine.Object.DestroyImmediate(texture);
            Assert.IsTrue(texture.GetPixels(0, 0, 65536, 65536) == null, "overflowing block");
            Assert.IsTrue(texture.GetPixels(0, 0, -1, 4) == null, "negative width");
            Assert.IsTrue(texture.GetPixels(0, 0, 4, -1) == null, "negative height");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => texture.GetPixels(0, 0, 1, 1)).Message);
        }

        [Test]
        public static void APlayingCameraIsReadUntilStopped()
        {
            WriteFrame("Back", BackColour);
            WriteFrame("Front", new Color32(0, 128, 255, 255));

            WebCamTexture missing = new WebCamTexture("Nope");
            string[] log = NativeFixtures.CaptureLog(() => missing.Play());
            Assert.IsTrue(missing.isPlaying, "playing without a camera");
            Assert.IsTrue(Array.Exists(log, line => line.EndsWith("|Cannot find webcam device Nope.")),
                          "the engine's message (" + String.Join(" / ", log) + ")");
            missing.Stop();

            WebCamTexture texture = new WebCamTexture("Back", 640, 480, 30);
            texture.Play();
            Assert.IsTrue(texture.isPlaying, "playing");
            PlayUntilAFrame(texture);
            Assert.AreEqual(640, texture.width);
            Assert.AreEqual(480, texture.height);
            Color pixel = texture.GetPixel(320, 240);
            Assert.AreEqual(BackColour, (Color32)pixel);
            // Outside the picture the wrap mode (repeat) places the read.
            Assert.AreEqual(BackColour, (Color32)texture.GetPixel(-1, 700));
            Color32[] all = texture.GetPixels32();
            Assert.AreEqual(640 * 480, all.Length);
            Assert.AreEqual(BackColour, all[0]);
            Assert.AreEqual(BackColour, all[all.Length - 1]);
            Color32[] reused = new Color32[640 * 480];
            Assert.IsTrue(ReferenceEquals(reused, texture.GetPixels32(reused)), "into the given array");
            Assert.AreEqual(BackColour, reused[640 * 240 + 320]);
            Color[] block = texture.GetPixels(630, 470, 10, 10);
            Assert.AreEqual(100, block.Length);
            Assert.AreEqual(BackColour, (Color32)block[99]);
            Assert.AreEqual(640 * 480, texture.GetPixels().Length);

            texture.Stop();
            Assert.IsFalse(texture.isPlaying, "stopped");
            Color after = Color.white;
            LoggedOnce(NativeFixtures.CaptureLog(() => after = texture.GetPixel(1, 1)), "Cannot get pixels when webcam is not running",
                       "GetPixel after Stop");
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), after);
            OrrexEngine.Object.DestroyImmediate(texture);
            OrrexEngine.Object.DestroyImmediate(missing);
        }
        [Test]
        public static void EveryMemberOfAGoneCameraTextureRaisesTheMissingObjectFailure()
        {
            WebCamTexture texture = new WebCamTexture("Back");
            OrrexEngine.Object.DestroyImmediate(texture);
            List<string> wrong = new List<string>();
            BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            int called = 0;
            foreach (MethodInfo method in typeof(WebCamTexture).GetMethods(flags))
            {
                ParameterInfo[] parameters = method.GetParameters();
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; i++)
                    arguments[i] = parameters[i].ParameterType.IsValueType ? Activator.CreateInstance(parameters[i].ParameterType) : null;
                // A one-pixel block, so that the block checks pass first.
                if (method.Name == "GetPixels" && parameters.Length == 4)
                    arguments = new object[] { 0, 0, 1, 1 };
                Exception raised = null;
                try
                {
                    method.Invoke(texture, arguments);
                }
                catch (TargetInvocationException e)
                {
                    raised = e.InnerException;
                }
                called++;
                if (!(raised is NullReferenceException) || raised.Message != "")
                    wrong.Add(method.Name + (raised == null ? " raised nothing" : " raised " + raised.GetType().Name + ": " + raised.Message));
            }
            Assert.AreEqual("", String.Join("\n", wrong.ToArray()));
            Assert.IsTrue(called >= 15, "every member was called (" + called + ")");
        }
    }
}
