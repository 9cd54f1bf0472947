using System;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Render textures from script: the set-up, the settings refused once the
    // surfaces exist, the surface handles, the active target and the pool.
    public class RenderTextureTests
    {
        static readonly FieldInfo bufferField = typeof(RenderBufferHandle).GetField("m_BufferPtr", BindingFlags.Instance | BindingFlags.NonPublic);
        static readonly FieldInfo textureField = typeof(RenderBufferHandle).GetField("m_RenderTextureInstanceID", BindingFlags.Instance | BindingFlags.NonPublic);

        static IntPtr Surface(RenderBufferHandle handle)
        {
            return (IntPtr)bufferField.GetValue(handle);
        }

        [Test]
        public static void TheSetUpMapsDepthBitsAndDecidesPowerOfTwoFromTheSize()
        {
            GraphicsFixtures.EnableRenderTextures();
            RenderTexture odd = new RenderTexture(100, 64, 16);
            Assert.AreEqual(100, odd.width);
            Assert.AreEqual(64, odd.height);
            Assert.AreEqual(16, odd.depth);
            Assert.AreEqual(0, odd.format, "7 asks for the device's default, ARGB32");
            Assert.IsFalse(odd.isPowerOfTwo, "100 wide");
            Assert.IsFalse(odd.IsCreated(), "no surfaces yet");
            Assert.IsTrue(new RenderTexture(128, 64, 16).isPowerOfTwo, "128 x 64");
            Assert.IsTrue(new RenderTexture(0, 64, 0).isPowerOfTwo, "0 counts as a power of two");

            int[,] depths = { { 8, 16 }, { 16, 16 }, { 24, 24 }, { 32, 24 }, { 0, 0 }, { -5, 0 } };
            for (int i = 0; i < depths.GetLength(0); i++)
            {
                odd.depth = depths[i, 0];
                Assert.AreEqual(depths[i, 1], odd.depth, "depth " + depths[i, 0]);
            }
            odd.isPowerOfTwo = true;
            Assert.IsFalse(odd.isPowerOfTwo, "the setter changes nothing");

            Assert.AreEqual(ColorSpace.Gamma, QualitySettings.activeColorSpace, "the sample player is gamma");
            Assert.IsFalse(new RenderTexture(8, 8, 0, 0, 1).sRGB, "readWrite 1 never");
            // 2 asks for sRGB; the engine takes it only in linear colour space.
            Assert.IsFalse(new RenderTexture(8, 8, 0, 0, 2).sRGB, "refused in gamma space");
            Assert.AreEqual(4, new RenderTexture(8, 8, 0, 4).format, "a format of its own");
        }

        [Test]
        public static void SettingsAreRefusedOnceTheSurfacesExist()
        {
            GraphicsFixtures.EnableRenderTextures();
            RenderTexture texture = new RenderTexture(32, 32, 16);
            RenderBufferHandle colour = texture.colorBuffer;
            Assert.IsTrue(texture.IsCreated(), "asking for a buffer creates the surfaces");
            Assert.IsTrue(Surface(colour) != IntPtr.Zero, "a colour surface");
            Assert.AreEqual(texture.GetInstanceID(), textureField.GetValue(colour), "of this texture");
            Assert.IsTrue(Surface(texture.depthBuffer) != IntPtr.Zero, "a depth surface");

            string[] log = NativeFixtures.CaptureLog(() => { texture.width = 64; texture.height = 8; });
            GraphicsTestKit.Logged(log, "Resizing of render texture that is loaded not supported!", "size");
            log = NativeFixtures.CaptureLog(() => texture.format = 4);
            GraphicsTestKit.Logged(log, "Changing format of render texture that is loaded not supported!", "format");
            log = NativeFixtures.CaptureLog(() => texture.depth = 24);
            GraphicsTestKit.Logged(log, "Setting depth of render texture that is loaded not supported!", "depth");
            Assert.AreEqual(32, texture.width);
            Assert.AreEqual(32, texture.height);
            Assert.AreEqual(0, texture.format);
            Assert.AreEqual(16, texture.depth);

            texture.Release();
            Assert.IsFalse(texture.IsCreated(), "released");
            texture.width = 64;
            Assert.AreEqual(64, texture.width, "settings again");
            Assert.IsTrue(texture.Create(), "created by hand");
            texture.DiscardContents();
            texture.SetGlobalShaderProperty("_GfxTestTarget");
            texture.SetColorNoOp(Color.red);
            Assert.AreEqual(new Vector2(0f, 0f), texture.GetTexelOffset(), "no half-texel offset on this device");

            Object.DestroyImmediate(texture);
            RenderBufferHandle gone = texture.colorBuffer;
            Assert.IsTrue(Surface(gone) == IntPtr.Zero, "a destroyed texture gives handle 0");
            Assert.AreEqual(0, textureField.GetValue(gone), "and no texture");
            Assert.AreEqual(new Vector2(0f, 0f), texture.GetTexelOffset(), "nor an offset");
            texture.isPowerOfTwo = true;
        }

        [Test]
        public static void TheActiveTargetAndThePool()
        {
            GraphicsFixtures.EnableRenderTextures();
            RenderTexture texture = new RenderTexture(16, 16, 0);
            RenderTexture.active = texture;
            Assert.IsTrue(RenderTexture.active == texture, "active");
            Assert.IsTrue(texture.IsCreated(), "activating creates it");
            GraphicsFixtures.ClearDeviceCalls();
            RenderTexture.active = null;
            Assert.IsTrue(RenderTexture.active == null, "the screen");
            Assert.IsTrue(GraphicsFixtures.DeviceCallCount("SetRenderTargets") > 0, "the back buffer is bound");
            RenderTexture.active = texture;
            Object.DestroyImmediate(texture);
            RenderTexture.active = texture;
            Assert.IsTrue(RenderTexture.active == null, "a destroyed texture is the screen");

            bool enabled = RenderTexture.enabled;
            RenderTexture.enabled = false;
            Assert.IsFalse(RenderTexture.enabled, "disabled");
            RenderTexture.enabled = enabled;

            RenderTexture pooled = RenderTexture.GetTemporary(24, 8);
            Assert.AreEqual(24, pooled.width);
            Assert.AreEqual(8, pooled.height);
            Assert.AreEqual(0, pooled.depth, "no depth by default");
            RenderTexture.ReleaseTemporary(pooled);
            Assert.IsTrue(RenderTexture.GetTemporary(24, 8) == pooled, "the pool hands it out again");
            RenderTexture.ReleaseTemporary(pooled);
            RenderTexture.ReleaseTemporary(null);
            RenderTexture deep = RenderTexture.GetTemporary(8, 8, 24, 7);
            Assert.AreEqual(24, deep.depth);
            RenderTexture.ReleaseTemporary(deep);
        }
    }
}
