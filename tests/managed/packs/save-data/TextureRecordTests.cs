using System;
using OrrexEngine;
using OrrexSaveData;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace SaveDataTests
{
    public static class TextureRecordTests
    {
        // A 4 x 3 texture of distinct pixels with the given settings.
        public static Texture2D Painted(int filter, int aniso, int wrap, float bias)
        {
            Texture2D texture = new Texture2D(4, 3);
            Color32[] pixels = new Color32[12];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)(i * 20), (byte)(250 - i * 7), (byte)(i * 3 + 1), (byte)(255 - i));
            texture.SetPixels32(pixels);
            texture.Apply();
            texture.filterMode = filter;
            texture.anisoLevel = aniso;
            texture.wrapMode = wrap;
            texture.mipMapBias = bias;
            return texture;
        }

        private static void SamePixels(Texture2D expected, Texture2D actual)
        {
            Assert.AreEqual(expected.width, actual.width, "width");
            Assert.AreEqual(expected.height, actual.height, "height");
            Color32[] a = expected.GetPixels32();
            Color32[] b = actual.GetPixels32();
            for (int i = 0; i < a.Length; ++i)
                Assert.AreEqual(a[i].ToString(), b[i].ToString(), "pixel " + i);
        }

        [Test]
        public static void ATextureIsItsPngAndFourSettings()
        {
            Texture2D texture = Painted(1, 3, 1, 0.5f);
            byte[] png = texture.EncodeToPNG();
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(texture, folder.Id("photo?tag=t"));
                byte[] expected = Bytes.Concat(Bytes.Hex("11 05"), BitConverter.GetBytes(png.Length), png,
                                               Bytes.Hex("01 00 00 00 03 00 00 00 01 00 00 00 00 00 00 3F 7B"));
                Bytes.Same(expected, Bytes.OnlyPayload(folder.Bytes("photo"), "t"), "the payload");

                Texture2D loaded = SaveData.Load<Texture2D>(folder.Id("photo?tag=t"));
                Assert.IsTrue(loaded != texture, "a new texture");
                SamePixels(texture, loaded);
                Assert.AreEqual(1, loaded.filterMode, "filter mode");
                Assert.AreEqual(3, loaded.anisoLevel, "aniso level");
                Assert.AreEqual(1, loaded.wrapMode, "wrap mode");
                Assert.AreEqual(0.5f, loaded.mipMapBias, "mip-map bias");
                Object.DestroyImmediate(loaded);
            }
            Object.DestroyImmediate(texture);
        }

        [Test]
        public static void AShortPropertyCountReadsOnlyThatMany()
        {
            Texture2D texture = Painted(2, 4, 1, 0.75f);
            Texture2D fresh = new Texture2D(1, 1);
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(texture, folder.Id("photo?tag=t"));
                byte[] file = folder.Bytes("photo");
                // 7E 01 74, the length, then 11 and the property count.
                Assert.AreEqual((byte)5, file[8], "written with five");
                file[8] = 3;
                folder.Put("photo", file);

                Texture2D loaded = SaveData.Load<Texture2D>(folder.Id("photo?tag=t"));
                SamePixels(texture, loaded);
                Assert.AreEqual(2, loaded.filterMode, "filter mode read");
                Assert.AreEqual(4, loaded.anisoLevel, "aniso level read");
                Assert.AreEqual(fresh.wrapMode, loaded.wrapMode, "wrap mode: the new texture's");
                Assert.AreEqual(fresh.mipMapBias, loaded.mipMapBias, "bias: the new texture's");
                Object.DestroyImmediate(loaded);
            }
            Object.DestroyImmediate(texture);
            Object.DestroyImmediate(fresh);
        }

        [Test]
        public static void ATextureThatCannotBeSavedWritesNothing()
        {
            Texture2D destroyed = Painted(1, 1, 0, 0f);
            Object.DestroyImmediate(destroyed);
            // Alpha8 has no PNG form.
            Texture2D alpha = new Texture2D(2, 2, 1, false);
            using (SaveFolder folder = new SaveFolder())
            {
                SaveData.Save(7, folder.Id("photo?tag=other"));
                byte[] before = folder.Bytes("photo");
                Expect.Failure(() => SaveData.Save(destroyed, folder.Id("photo?tag=t")), folder.PathOf("photo"), "null value");
                NativeFixtures.CaptureLog(() => Expect.Failure(() => SaveData.Save(alpha, folder.Id("photo?tag=t")),
                                                               folder.PathOf("photo"), "cannot be encoded as PNG"));
                Bytes.Same(before, folder.Bytes("photo"), "the file as it was");
                Assert.AreEqual("photo", folder.Listing(), "nothing else written");
            }
            Object.DestroyImmediate(alpha);
        }
    }
}
