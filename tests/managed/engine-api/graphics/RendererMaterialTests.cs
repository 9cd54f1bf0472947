using System;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // The camera and renderer members that take textures, materials, shaders
    // and property blocks, on the sample level (its "Mover" draws a quad).
    public class RendererMaterialTests
    {
        static Renderer NewRenderer(string name)
        {
            return (Renderer)new GameObject(name).AddComponent("MeshRenderer");
        }

        static Renderer Mover()
        {
            return GameObject.Find("Mover").renderer;
        }

        [Test]
        public static void TheSharedMaterialIsSlotZeroAndArraysReplaceTheSlots()
        {
            Renderer renderer = NewRenderer("Slots");
            renderer.sharedMaterials = new Material[0];
            Assert.AreEqual(0, renderer.sharedMaterials.Length, "no materials");
            Assert.IsTrue(renderer.sharedMaterial == null, "so none shared");
            Material a = GraphicsTestKit.NewMaterial("A"), b = GraphicsTestKit.NewMaterial("B");
            Material c = GraphicsTestKit.NewMaterial("C"), d = GraphicsTestKit.NewMaterial("D");
            renderer.sharedMaterial = a;
            Assert.AreEqual(1, renderer.sharedMaterials.Length, "one slot made");
            Assert.IsTrue(renderer.sharedMaterial == a, "a");

            renderer.sharedMaterials = new Material[] { a, b, c };
            renderer.sharedMaterial = d;
            Material[] slots = renderer.sharedMaterials;
            Assert.AreEqual(3, slots.Length, "three kept");
            Assert.IsTrue(slots[0] == d && slots[1] == b && slots[2] == c, "slot 0 replaced");
            renderer.material = a;
            Assert.IsTrue(renderer.sharedMaterial == a, "material stores as given");

            renderer.materials = new Material[] { a, null };
            Assert.IsTrue(renderer.sharedMaterials[1] == null, "a missing material reads null");
            Object.DestroyImmediate(a);
            Assert.IsTrue(renderer.sharedMaterials[0] == null, "so does a destroyed one");
            renderer.materials = new Material[0];
            Assert.AreEqual(0, renderer.sharedMaterials.Length, "none left");
            Assert.IsTrue(renderer.sharedMaterial == null, "none shared");
            Assert.AreEqual("material array is null", Assert.Throws<NullReferenceException>(() => renderer.materials = null).Message);
            Assert.AreEqual("material array is null", Assert.Throws<NullReferenceException>(() => renderer.sharedMaterials = null).Message);
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(c);
            Object.DestroyImmediate(d);
        }

        [Test]
        public static void TheNonSharedGettersMakeOneInstancePerSlot()
        {
            Renderer renderer = NewRenderer("Instances");
            Material shared = GraphicsTestKit.NewMaterial("Shared");
            Material other = GraphicsTestKit.NewMaterial("Other");
            renderer.sharedMaterials = new Material[] { shared, other };
            Material own = renderer.material;
            Assert.IsTrue(own != shared, "an instance, not the shared material");
            Assert.IsTrue(renderer.material == own, "made once");
            Assert.IsTrue(renderer.sharedMaterial == own, "and put in the slot");
            own.color = Color.red;
            Assert.IsTrue(shared.color != Color.red, "the shared one is untouched");
            Material[] all = renderer.materials;
            Assert.AreEqual(2, all.Length);
            Assert.IsTrue(all[0] == own, "slot 0 is an instance already");
            Assert.IsTrue(all[1] != other && all[1] != null, "slot 1 gets its own");
            Assert.IsTrue(renderer.materials[1] == all[1], "once");
            Object.DestroyImmediate(renderer.gameObject);
        }

        [Test]
        public static void TheTargetTextureAndTheReplacementShader()
        {
            GraphicsFixtures.EnableRenderTextures();
            Camera camera = new GameObject("Target", typeof(Camera)).GetComponent<Camera>();
            Assert.IsTrue(camera.targetTexture == null, "the screen");
            RenderTexture texture = new RenderTexture(32, 32, 16);
            camera.targetTexture = texture;
            Assert.IsTrue(camera.targetTexture == texture, "round trip");
            camera.Render();
            Assert.IsTrue(texture.IsCreated(), "rendering into it made its surfaces");
            Object.DestroyImmediate(texture);
            Assert.IsTrue(camera.targetTexture == null, "a destroyed texture reads null");
            camera.targetTexture = null;

            Shader shader = GraphicsTestKit.NewMaterial("Replacement").shader;
            string[] log = NativeFixtures.CaptureLog(() => {
                camera.SetReplacementShader(shader, "RenderType");
                camera.Render();
                camera.ResetReplacementShader();
                camera.RenderWithShader(shader, "");
                camera.RenderWithShader(shader, null);
            });
            GraphicsTestKit.NothingLogged(log, "replacement renders");
            Object.DestroyImmediate(camera.gameObject);
        }

        [Test]
        public static void CubeMapRendersCheckTheTargetBeforeTheCamera()
        {
            GraphicsFixtures.EnableRenderTextures();
            Camera camera = new GameObject("Cube", typeof(Camera)).GetComponent<Camera>();
            bool result = true;
            string[] log = NativeFixtures.CaptureLog(() => result = camera.RenderToCubemap((Cubemap)null));
            Assert.IsFalse(result, "no cube map");
            GraphicsTestKit.Logged(log, "Cubemap must not be null", "said");
            log = NativeFixtures.CaptureLog(() => result = camera.RenderToCubemap((RenderTexture)null, 1));
            Assert.IsFalse(result, "no cube render texture");
            GraphicsTestKit.Logged(log, "Cubemap must not be null", "said for render textures too");

            Cubemap cube = new Cubemap(16, 5, false);
            GraphicsFixtures.ClearDeviceCalls();
            Assert.IsTrue(camera.RenderToCubemap(cube), "rendered");
            int all = GraphicsFixtures.DeviceCallCount("Clear");
            GraphicsFixtures.ClearDeviceCalls();
            Assert.IsTrue(camera.RenderToCubemap(cube, 1 | 4), "two faces");
            int two = GraphicsFixtures.DeviceCallCount("Clear");
            Assert.IsTrue(two > 0 && all == two * 3, "the default mask draws all six faces (" + all + " against " + two + ")");

            RenderTexture notCube = new RenderTexture(16, 16, 16);
            log = NativeFixtures.CaptureLog(() => result = camera.RenderToCubemap(notCube));
            Assert.IsFalse(result, "not a cube render texture");
            GraphicsTestKit.Logged(log, "Render texture must be a cubemap", "the engine says why");

            Object.DestroyImmediate(camera.gameObject);
            log = NativeFixtures.CaptureLog(() => result = camera.RenderToCubemap((Cubemap)null, 63));
            Assert.IsFalse(result, "a destroyed camera, no cube map");
            GraphicsTestKit.Logged(log, "Cubemap must not be null", "logged before the camera is resolved");
            Assert.Throws<NullReferenceException>(() => camera.RenderToCubemap(cube));
            Object.DestroyImmediate(cube);
            Object.DestroyImmediate(notCube);
        }

        [Test]
        public static void RenderDrawsWithTheCurrentPassAndPutsTheMatricesBack()
        {
            Renderer mover = Mover();
            Matrix4x4 world = Matrix4x4.TRS(new Vector3(5f, 0f, 0f), Quaternion.identity, Vector3.one);
            Matrix4x4 view = Matrix4x4.TRS(new Vector3(0f, -3f, 0f), Quaternion.identity, Vector3.one);
            GraphicsFixtures.ForgetScriptSetPass();
            GraphicsFixtures.SetDeviceMatrices(ref world, ref view);
            GraphicsFixtures.ClearDeviceCalls();
            string[] log = NativeFixtures.CaptureLog(() => mover.Render(0));
            GraphicsTestKit.Logged(log, "Render requires material.SetPass before!", "no pass");
            Assert.AreEqual(0, GraphicsFixtures.DeviceCallCount("SetWorldMatrix"), "nothing set");

            Assert.IsTrue(mover.sharedMaterial.SetPass(0), "the sprite's pass");
            GraphicsFixtures.SetDeviceMatrices(ref world, ref view);
            GraphicsFixtures.ClearDeviceCalls();
            log = NativeFixtures.CaptureLog(() => mover.Render(0));
            GraphicsTestKit.NothingLogged(log, "drawn");
            Assert.IsTrue(GraphicsFixtures.DeviceCallCount("VBO::DrawIndexed") + GraphicsFixtures.DeviceCallCount("DynamicVBO::DrawChunk") > 0,
                "the quad is drawn:\n" + GraphicsFixtures.LastDeviceCall("SetWorldMatrix"));
            Matrix4x4 worldAfter, viewAfter;
            GraphicsFixtures.GetDeviceMatrices(out worldAfter, out viewAfter);
            Assert.AreEqual(world, worldAfter, "the world matrix is put back");
            Assert.AreEqual(view, viewAfter, "the view matrix is put back");
            GraphicsFixtures.ForgetScriptSetPass();
        }

        [Test]
        public static void PropertyBlocksAreCopiedAndFreedOnce()
        {
            int live = GraphicsFixtures.LivePropertyBlocks();
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            Assert.AreEqual(live + 1, GraphicsFixtures.LivePropertyBlocks(), "InitBlock makes one");
            block.AddFloat("_Cutoff", 0.5f);
            block.AddColor(Shader.PropertyToID("_Color"), Color.green);
            block.AddVector("_Offset", new Vector4(1f, 2f, 3f, 4f));
            block.AddMatrix("_Placement", Matrix4x4.identity);
            block.Clear();
            block.AddColor("_Color", Color.green);

            MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.Instance | BindingFlags.NonPublic);
            destroy.Invoke(block, null);
            Assert.AreEqual(live, GraphicsFixtures.LivePropertyBlocks(), "released");
            destroy.Invoke(block, null);
            Assert.AreEqual(live, GraphicsFixtures.LivePropertyBlocks(), "a second release frees nothing");
            Assert.AreEqual("The MaterialPropertyBlock has been released.",
                Assert.Throws<NullReferenceException>(() => block.AddFloat(0, 1f)).Message);
            Assert.Throws<NullReferenceException>(() => Mover().SetPropertyBlock(block));
            GC.SuppressFinalize(block);
        }

        [Test]
        public static void ARendererDrawsWithItsCopyAfterTheBlockIsFinalised()
        {
            Renderer mover = Mover();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            int live = GraphicsFixtures.LivePropertyBlocks();
            GiveBlock(mover);
            Assert.AreEqual(live + 1, GraphicsFixtures.LivePropertyBlocks(), "the block lives");
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Assert.AreEqual(live, GraphicsFixtures.LivePropertyBlocks(), "finalised");
            GraphicsFixtures.ClearDeviceCalls();
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(GraphicsFixtures.DeviceCallCount("SetMaterialProperties") > 0, "the renderer's copy is drawn with");
            mover.SetPropertyBlock(null);
            GraphicsFixtures.ClearDeviceCalls();
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0, GraphicsFixtures.DeviceCallCount("SetMaterialProperties"), "null clears it");
        }

        // In a method of its own, so no local keeps the block reachable.
        static void GiveBlock(Renderer renderer)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddColor("_Color", Color.green);
            renderer.SetPropertyBlock(block);
        }
    }
}
