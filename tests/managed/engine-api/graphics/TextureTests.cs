using System;
using System.Security;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Textures and cube maps made, painted, read and encoded from script.
    public class TextureTests
    {
        const string Refused = "Failed to create texture because of invalid parameters.";

        static int LiveTextures()
        {
            return Resources.FindObjectsOfTypeAll(typeof(Texture2D)).Length;
        }

        [Test]
        public static void CreationRefusesBadArgumentsAndDefaultsToMipMappedARGB32()
        {
            int before = LiveTextures();
            OrrexException refused = null;
            string[] log = NativeFixtures.CaptureLog(() => refused = Assert.Throws<OrrexException>(() => new Texture2D(10001, 4)));
            Assert.AreEqual(Refused, refused.Message);
            GraphicsTestKit.Logged(log, "Texture has out of range widht / height", "the engine's reason first");
            Assert.AreEqual(before, LiveTextures(), "no texture is left behind");
            Assert.AreEqual(Refused, Assert.Throws<OrrexException>(() => new Texture2D(4, 4, 999, false)).Message);

            Texture2D texture = new Texture2D(4, 16);
            Assert.AreEqual(before + 1, LiveTextures(), "one live texture");
            Assert.AreEqual(4, texture.width);
            Assert.AreEqual(16, texture.height);
            Assert.AreEqual(5, texture.format, "ARGB32");
            Assert.AreEqual(5, texture.mipmapCount, "16, 8, 4, 2, 1");
            // Whether it is linear shows only in a linear-space player; the sample is gamma.
            Texture2D linear = new Texture2D(4, 4, 3, false, true);
            Assert.AreEqual(3, linear.format, "RGB24");
            Assert.AreEqual(1, linear.mipmapCount, "no mip maps");
            MathAssertVector(new Vector2(0.25f, 0.0625f), texture.texelSize, "one over the size");

            Assert.AreEqual(Refused, Assert.Throws<OrrexException>(() => new Cubemap(4, 999, false)).Message);
            Cubemap cube = new Cubemap(4, 5, true);
            Assert.AreEqual(5, cube.format);
            Assert.AreEqual(4, cube.width);
            Object.DestroyImmediate(texture);
            Object.DestroyImmediate(linear);
            Object.DestroyImmediate(cube);
        }

        static void MathAssertVector(Vector2 expected, Vector2 actual, string what)
        {
            Assert.AreEqual(expected.ToString(), actual.ToString(), what);
        }

        [Test]
        public static void PixelArraysFollowTheMipShiftRule()
        {
            Texture2D tall = new Texture2D(4, 16);
            Assert.AreEqual(2, tall.GetPixels(3).Length, "1 x 2 at mip 3");
            Assert.AreEqual(16, tall.GetPixels(33).Length, "33 shifts by 1: 2 x 8");
            Texture2D wide = new Texture2D(256, 64);
            Assert.AreEqual(2, wide.GetPixels32(7).Length, "2 x 1 at mip 7");
            Texture2D single = new Texture2D(1, 1);
            Color32[] colours = null;
            string[] log = NativeFixtures.CaptureLog(() => colours = single.GetPixels32(3));
            Assert.AreEqual(1, colours.Length, "at least one pixel");
            GraphicsTestKit.Logged(log, "Invalid mip level", "a 1 x 1 texture has one level");

            Cubemap cube = new Cubemap(4, 5, true);
            Assert.AreEqual(1, cube.GetPixels(0, 9).Length, "a 4-wide cube's face at mip 9 is 1 x 1");
            Assert.AreEqual(16, cube.GetPixels(5).Length, "a whole face");
            Color[] faces = null;
            log = NativeFixtures.CaptureLog(() => faces = cube.GetPixels(6, 0));
            Assert.AreEqual(16, faces.Length, "still sized by the level");
            GraphicsTestKit.Logged(log, "called on an undefined image (valid values are 0 - 5", "face 6 does not exist");
            Object.DestroyImmediate(tall);
            Object.DestroyImmediate(wide);
            Object.DestroyImmediate(single);
            Object.DestroyImmediate(cube);
        }

        [Test]
        public static void PixelsWriteAndReadBackAndBadBlocksAreRefused()
        {
            Texture2D texture = new Texture2D(4, 4, 5, false);
            Color32 orange = new Color32(255, 128, 0, 255);
            texture.SetPixels32(GraphicsTestKit.Filled(16, orange));
            GraphicsTestKit.Same(orange, texture.GetPixels32()[15], "written");

            string[] log = NativeFixtures.CaptureLog(() => texture.SetPixels32(GraphicsTestKit.Filled(15, new Color32(0, 0, 255, 255))));
            GraphicsTestKit.Logged(log, "Array size must be at least width*height", "a short array");
            foreach (Color32 pixel in texture.GetPixels32())
                GraphicsTestKit.Same(orange, pixel, "nothing written from it");
            log = NativeFixtures.CaptureLog(() => texture.SetPixels32(null));
            GraphicsTestKit.Logged(log, "Array size must be at least width*height", "a null array");

            texture.SetPixel(1, 2, new Color(0f, 1f, 0f, 1f));
            Assert.AreEqual(new Color(0f, 1f, 0f, 1f), texture.GetPixel(1, 2));
            texture.SetPixels(2, 2, 2, 2, new Color[] { Color.red, Color.red, Color.red, Color.red });
            Assert.AreEqual(Color.red, texture.GetPixel(3, 3));

            Color[] block = null;
            log = NativeFixtures.CaptureLog(() => block = texture.GetPixels(3, 0, 2, 2));
            GraphicsTestKit.Logged(log, "Texture rectangle is out of bounds (3 + 2 > 4)", "past the right edge");
            Assert.AreEqual(4, block.Length, "the block's colours");
            foreach (Color colour in block)
                Assert.AreEqual(new Color(0f, 0f, 0f, 0f), colour, "zeroed");
            log = NativeFixtures.CaptureLog(() => texture.SetPixels(0, 0, 2, 2, null));
            GraphicsTestKit.Logged(log, "Array size must be at least width*height", "a null colour array");
            log = NativeFixtures.CaptureLog(() => block = texture.GetPixels(0, 0, 4, 4, 1));
            GraphicsTestKit.Logged(log, "Invalid mip level", "a texture without mip maps");
            Assert.IsTrue(texture.GetPixels(0, 0, 65536, 65536) == null, "a block past 32 bits of colours");
            Object.DestroyImmediate(texture);
        }

        [Test]
        public static void AnUnreadableTextureRefusesScriptsItsPixels()
        {
            Texture2D texture = new Texture2D(4, 4);
            texture.name = "Sealed";
            texture.Apply(true, true);
            string message = "Texture 'Sealed' is not readable, the texture memory can not be accessed from scripts. " +
                             "You can make the texture readable in the Texture Import Settings.";
            Action[] checkedCalls = {
                () => texture.GetPixel(0, 0), () => texture.SetPixel(0, 0, Color.red), () => texture.GetPixelBilinear(0f, 0f),
                () => texture.GetPixels(), () => texture.SetPixels(new Color[16]), () => texture.GetPixels32(),
                () => texture.SetPixels32(new Color32[16]), () => texture.Apply(), () => texture.Resize(2, 2),
                () => texture.EncodeToPNG(), () => texture.ReadPixels(new Rect(0f, 0f, 1f, 1f), 0, 0),
            };
            for (int i = 0; i < checkedCalls.Length; i++)
                Assert.AreEqual(message, Assert.Throws<OrrexException>(checkedCalls[i]).Message, "call " + i);

            bool resized = true;
            string[] log = NativeFixtures.CaptureLog(() => resized = texture.Resize(2, 2, 5, false));
            Assert.IsFalse(resized, "the engine refuses");
            GraphicsTestKit.Logged(log, "Texture is not readable.", "and says so");
            log = NativeFixtures.CaptureLog(() => texture.Compress(true));
            GraphicsTestKit.Logged(log, "Texture 'Sealed' is not readable, Compress will not work.", "compress logs");
            Assert.AreEqual(4, texture.width, "unchanged");
            Object.DestroyImmediate(texture);
        }

        [Test]
        public static void PackingEntersMissingAndUnreadableTexturesAsEmpty()
        {
            Texture2D atlas = new Texture2D(8, 8);
            Texture2D red = new Texture2D(4, 4);
            red.SetPixels32(GraphicsTestKit.Filled(16, new Color32(255, 0, 0, 255)));
            Texture2D destroyed = new Texture2D(4, 4);
            Object.DestroyImmediate(destroyed);
            Texture2D sealedTexture = new Texture2D(4, 4);
            sealedTexture.Apply(false, true);
            Rect[] rects = null;
            string[] log = NativeFixtures.CaptureLog(() =>
                rects = atlas.PackTextures(new Texture2D[] { red, null, destroyed, sealedTexture }, 0));
            Assert.AreEqual(4, rects.Length, "a rectangle per element");
            Assert.AreEqual(1, GraphicsTestKit.Count(log, "Texture atlas needs textures to have Readable flag set!"), "one log");
            Assert.IsTrue(rects[0].width > 0f, "the readable texture is packed");
            GraphicsTestKit.Same(new Color32(255, 0, 0, 255),
                atlas.GetPixels32()[0], "its pixels are in the atlas");
            Assert.AreEqual(0, atlas.PackTextures(null, 0).Length, "a null array packs nothing");
            Object.DestroyImmediate(atlas);
            Object.DestroyImmediate(red);
            Object.DestroyImmediate(sealedTexture);
        }

        [Test]
        public static void ReadingTheScreenNeedsThePermission()
        {
            Texture2D texture = new Texture2D(1, 1);
            texture.ReadPixels(new Rect(0f, 0f, 1f, 1f), 0, 0);
            GraphicsFixtures.SetScreenReadAllowed(false);
            try
            {
                SecurityException refused = Assert.Throws<SecurityException>(() => texture.ReadPixels(new Rect(0f, 0f, 1f, 1f), 0, 0, false));
                Assert.AreEqual("Reading from the screen is not allowed when you have used a downloaded texture " +
                                "without proper crossdomain.xml authorization", refused.Message);
            }
            finally
            {
                GraphicsFixtures.SetScreenReadAllowed(true);
            }
            Object.DestroyImmediate(texture);
        }

        [Test]
        public static void PngBytesRoundTripAndOtherBytesLeaveTheTextureAsItWas()
        {
            Texture2D painted = new Texture2D(4, 4, 5, false);
            Color32[] pixels = new Color32[16];
            for (int i = 0; i < 16; i++)
                pixels[i] = new Color32((byte)(i * 16), (byte)(255 - i), (byte)(i * 3), 255);
            painted.SetPixels32(pixels);
            byte[] png = painted.EncodeToPNG();
            Assert.IsTrue(png != null && png.Length > 8 && png[1] == (byte)'P', "PNG bytes");

            Texture2D loaded = new Texture2D(1, 1);
            Assert.IsTrue(loaded.LoadImage(png), "loaded");
            Assert.AreEqual(4, loaded.width);
            Assert.AreEqual(4, loaded.height);
            Color32[] back = loaded.GetPixels32();
            for (int i = 0; i < 16; i++)
                GraphicsTestKit.Same(pixels[i], back[i], "pixel " + i);

            byte[] garbage = { 0x3b, 0x91, 0x07, 0xe2, 0x5c, 0x10, 0xaa, 0x4f, 0xd3, 0x68, 0x2e, 0xf1, 0x86, 0x09, 0x77, 0xc5 };
            bool result = true;
            string[] log = NativeFixtures.CaptureLog(() => result = loaded.LoadImage(garbage));
            Assert.IsFalse(result, "not an image");
            GraphicsTestKit.Logged(log, "LoadImage: the data is neither a JPEG nor a PNG image", "the decoder's log");
            Assert.AreEqual(4, loaded.width, "the texture keeps its size");
            GraphicsTestKit.Same(pixels[5], loaded.GetPixels32()[5], "and its pixels");
            Assert.IsFalse(loaded.LoadImage(null), "no bytes");

            Texture2D alpha = new Texture2D(2, 2, 1, false);
            log = NativeFixtures.CaptureLog(() => Assert.IsTrue(alpha.EncodeToPNG() == null, "Alpha8 has no PNG form"));
            GraphicsTestKit.Logged(log, "Unsupported image format", "the engine's reason");
            Object.DestroyImmediate(painted);
            Object.DestroyImmediate(loaded);
            Object.DestroyImmediate(alpha);
        }

        [Test]
        public static void GlobalSettingsTouchTexturesOnlyWhenTheyChange()
        {
            Texture2D texture = new Texture2D(4, 4);
            texture.Apply();
            int mode = Texture.anisotropicFiltering;
            GraphicsFixtures.ClearDeviceCalls();
            Texture.anisotropicFiltering = mode;
            Texture.masterTextureLimit = Texture.masterTextureLimit;
            Assert.AreEqual(0, GraphicsFixtures.DeviceCallCount("SetTextureParams"), "the same mode re-applies nothing");
            Assert.AreEqual(0, GraphicsFixtures.DeviceCallCount("UploadTexture2D"), "the same limit uploads nothing");

            Texture.anisotropicFiltering = 2;
            Assert.AreEqual(2, Texture.anisotropicFiltering);
            Assert.AreEqual(9, GraphicsFixtures.MinAnisotropy(), "forced on: at least 9");
            Assert.AreEqual(16, GraphicsFixtures.MaxAnisotropy(), "at most 16");
            Assert.IsTrue(GraphicsFixtures.DeviceCallCount("SetTextureParams") > 0, "live textures re-apply");
            Texture.anisotropicFiltering = 0;
            Assert.AreEqual(1, GraphicsFixtures.MaxAnisotropy(), "disabled: 1..1");
            Texture.anisotropicFiltering = mode;

            int limit = Texture.masterTextureLimit;
            GraphicsFixtures.ClearDeviceCalls();
            Texture.masterTextureLimit = limit + 1;
            Assert.IsTrue(GraphicsFixtures.DeviceCallCount("UploadTexture2D") > 0, "a new limit uploads again");
            Texture.masterTextureLimit = limit;

            texture.filterMode = 0;
            texture.wrapMode = 1;
            texture.anisoLevel = 40;
            texture.mipMapBias = -0.5f;
            Assert.AreEqual(0, texture.filterMode);
            Assert.AreEqual(1, texture.wrapMode);
            Assert.AreEqual(40, texture.anisoLevel, "stored without a clamp");
            Assert.AreEqual(-0.5f, texture.mipMapBias);

            Exception readOnly = Assert.Throws<Exception>(() => texture.width = 5);
            Assert.AreEqual(typeof(Exception), readOnly.GetType(), "a plain System.Exception");
            Assert.Throws<Exception>(() => texture.height = 5);
            Assert.AreEqual(4, texture.width, "nothing stored");
            Texture renderTexture = new RenderTexture(8, 8, 0);
            renderTexture.width = 5;
            Assert.AreEqual(5, renderTexture.width, "a render texture takes it");
            Object.DestroyImmediate(texture);
            Object.DestroyImmediate(renderTexture);
        }
    }
}
