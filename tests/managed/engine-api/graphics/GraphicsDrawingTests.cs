using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Graphics from script on the recording device: queued and immediate
    // meshes, screen textures, blits and render targets.
    public class GraphicsDrawingTests
    {
        static Camera NewCamera(string name)
        {
            return (Camera)new GameObject(name).AddComponent(typeof(Camera));
        }

        // Draw calls the recording device saw, of any kind.
        static int Draws()
        {
            return GraphicsFixtures.DeviceCallCount("VBO::DrawIndexed") + GraphicsFixtures.DeviceCallCount("VBO::DrawWithIndices") +
                GraphicsFixtures.DeviceCallCount("DynamicVBO::DrawChunk") + GraphicsFixtures.DeviceCallCount("ImmediateEnd");
        }

        static string Queued(Mesh mesh, Material material, int layer, int submesh, bool cast, bool receive, string at)
        {
            return "mesh " + mesh.GetInstanceID() + " material " + material.GetInstanceID() + " layer " + layer +
                " submesh " + submesh + " cast " + (cast ? 1 : 0) + " receive " + (receive ? 1 : 0) + " at " + at + " values";
        }

        [Test]
        public static void DrawMeshQueuesForTheSceneOrOneCamera()
        {
            Mesh mesh = MeshTestKit.Quad("Queued");
            mesh.subMeshCount = 2;
            mesh.SetTriangles(MeshTestKit.QuadTriangles, 1);
            Material material = GraphicsTestKit.NewMaterial("Queued");
            Camera camera = NewCamera("Queue camera");
            GraphicsFixtures.ClearQueuedDraws(null);

            Graphics.DrawMesh(mesh, new Vector3(1f, 2f, 3f), Quaternion.identity, material, 0);
            Assert.AreEqual(Queued(mesh, material, 0, 0, true, true, "1 2 3"), GraphicsFixtures.QueuedDraws(null),
                "the scene's list: submesh 0, both shadow flags");
            Assert.AreEqual("", GraphicsFixtures.QueuedDraws(camera), "no camera's list");
            GraphicsFixtures.ClearQueuedDraws(null);

            Matrix4x4 matrix = Matrix4x4.TRS(new Vector3(4f, 5f, 6f), Quaternion.identity, Vector3.one);
            Graphics.DrawMesh(mesh, matrix, material, 3, camera, 1, null, false, true);
            Assert.AreEqual("", GraphicsFixtures.QueuedDraws(null), "only the camera's list");
            Assert.AreEqual(Queued(mesh, material, 3, 1, false, true, "4 5 6"), GraphicsFixtures.QueuedDraws(camera),
                "the matrix form as given");
            GraphicsFixtures.ClearQueuedDraws(camera);

            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Cutoff", 0.25f);
            Graphics.DrawMesh(mesh, Vector3.zero, Quaternion.identity, material, 0, camera, 0, block);
            block.Clear();
            block.AddFloat("_Cutoff", 0.75f);
            Assert.AreEqual(Queued(mesh, material, 0, 0, true, true, "0 0 0") + " 0.25", GraphicsFixtures.QueuedDraws(camera),
                "the block is copied when queued");
            GraphicsFixtures.ClearQueuedDraws(camera);

            Mesh gone = MeshTestKit.Quad("Gone");
            Object.DestroyImmediate(gone);
            Graphics.DrawMesh(gone, Vector3.zero, Quaternion.identity, material, 0);
            Graphics.DrawMesh(null, Matrix4x4.identity, material, 0);
            Assert.AreEqual("", GraphicsFixtures.QueuedDraws(null), "null and destroyed meshes queue nothing");
            Object.DestroyImmediate(camera.gameObject);
        }

        [Test]
        public static void DrawMeshNowNeedsAnActivatedPass()
        {
            Mesh mesh = MeshTestKit.Quad("Now");
            GraphicsFixtures.ForgetScriptSetPass();
            GraphicsFixtures.ClearDeviceCalls();
            string[] log = NativeFixtures.CaptureLog(() => {
                Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity);
                Graphics.DrawMesh(mesh, Matrix4x4.identity);
            });
            Assert.AreEqual(2, GraphicsTestKit.Count(log, "DrawMesh requires material.SetPass before!"), "both forms");
            Assert.AreEqual(0, Draws(), "nothing drawn");

            Assert.IsTrue(GraphicsTestKit.NewMaterial("Now").SetPass(0), "a pass");
            GraphicsFixtures.ClearDeviceCalls();
            log = NativeFixtures.CaptureLog(() => Graphics.DrawMeshNow(mesh, new Vector3(1f, 0f, 0f), Quaternion.identity));
            GraphicsTestKit.NothingLogged(log, "after SetPass");
            Assert.IsTrue(Draws() > 0, "drawn");

            Mesh gone = MeshTestKit.Quad("Gone");
            Object.DestroyImmediate(gone);
            Assert.Throws<NullReferenceException>(() => Graphics.DrawMeshNow(gone, Matrix4x4.identity));
        }

        [Test]
        public static void DrawTextureHandsOverItsDefaults()
        {
            Texture2D texture = new Texture2D(4, 4);
            Rect screen = new Rect(10f, 20f, 30f, 40f);
            object[,] cases = {
                { (Action)(() => Graphics.DrawTexture(screen, texture)), "128 128 128 128" },
                { (Action)(() => Graphics.DrawTexture(screen, texture, new Rect(0f, 0f, 1f, 1f), 0, 0, 0, 0,
                    new Color(2f, -1f, 0.5f, 1f))), "255 0 127 255" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                GraphicsFixtures.KeepChunks(true);
                string[] log = NativeFixtures.CaptureLog((Action)cases[i, 0]);
                string vertices = GraphicsFixtures.LastChunkSpriteVertices();
                GraphicsFixtures.KeepChunks(false);
                GraphicsTestKit.NothingLogged(log, "case " + i);
                Assert.IsTrue(vertices != "", "case " + i + ": drawn");
                foreach (string vertex in vertices.Split('\n'))
                {
                    string[] v = vertex.Split(' ');
                    Assert.AreEqual(cases[i, 1], String.Join(" ", v, 3, 4), "case " + i + ": the colour bytes");
                    Assert.IsTrue(v[0] == "10" || v[0] == "40", "case " + i + ": no borders, x " + v[0]);
                    Assert.IsTrue((v[7] == "0" || v[7] == "1") && (v[8] == "0" || v[8] == "1"),
                        "case " + i + ": the whole texture, uv " + v[7] + " " + v[8]);
                }
            }
            string[] missing = NativeFixtures.CaptureLog(() => Graphics.DrawTexture(screen, null));
            GraphicsTestKit.Logged(missing, "DrawGUITexture: texture is null", "a null texture");
        }

        [Test]
        public static void BlitsNeedTheirMaterials()
        {
            GraphicsFixtures.EnableRenderTextures();
            RenderTexture source = new RenderTexture(16, 16, 0);
            RenderTexture destination = new RenderTexture(16, 16, 0);
            object[,] cases = {
                { (Action)(() => Graphics.Blit(source, destination, null)), "Graphics.Blit: material is null" },
                { (Action)(() => Graphics.Blit(source, (Material)null)), "Graphics.Blit: material is null" },
                { (Action)(() => Graphics.BlitMultiTap(source, destination, null, new Vector2(1f, 0f))), "Graphics.BlitMultiTap: material is null" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                GraphicsFixtures.ClearDeviceCalls();
                string[] log = NativeFixtures.CaptureLog((Action)cases[i, 0]);
                GraphicsTestKit.Logged(log, (string)cases[i, 1], "case " + i);
                Assert.AreEqual(0, Draws(), "case " + i + ": nothing drawn");
            }

            Material material = GraphicsTestKit.NewMaterial("Blit");
            RenderTexture.active = destination;
            GraphicsFixtures.ClearDeviceCalls();
            Graphics.Blit(source, material);
            Assert.AreEqual(destination, RenderTexture.active, "no destination: the active target stays");
            Assert.IsTrue(Draws() > 0, "every pass drawn");
            Graphics.Blit(source, destination, material);
            Assert.AreEqual(destination, RenderTexture.active, "a destination is made active");
            Graphics.Blit(destination, (RenderTexture)null);
            Assert.AreEqual(null, RenderTexture.active, "a copy to the screen");
            Graphics.BlitMultiTap(source, destination, material, new Vector2(1f, 0f), new Vector2(-1f, 0f));
            Assert.AreEqual(destination, RenderTexture.active, "the multi-tap blit's destination");
            RenderTexture.active = null;
        }

        [Test]
        public static void RenderTargetsByBuffer()
        {
            GraphicsFixtures.EnableRenderTextures();
            RenderTexture texture = new RenderTexture(32, 32, 16);
            Graphics.SetRenderTarget(null);
            RenderBufferHandle screenColour = Graphics.activeColorBuffer;
            RenderBufferHandle screenDepth = Graphics.activeDepthBuffer;
            RenderBufferHandle forged = texture.colorBuffer;
            typeof(RenderBufferHandle).GetField("m_BufferPtr", System.Reflection.BindingFlags.Instance |
                System.Reflection.BindingFlags.NonPublic).SetValueDirect(__makeref(forged), (IntPtr)0x1234);

            object[,] refused = {
                { new RenderBufferHandle[0], texture.depthBuffer, "Invalid color buffer count for SetRenderTarget" },
                { new RenderBufferHandle[] { texture.colorBuffer, texture.colorBuffer, texture.colorBuffer,
                    texture.colorBuffer, texture.colorBuffer }, texture.depthBuffer, "Invalid color buffer count for SetRenderTarget" },
                { new RenderBufferHandle[] { texture.colorBuffer }, screenDepth,
                    "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen." },
                { new RenderBufferHandle[] { screenColour }, texture.depthBuffer,
                    "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen." },
                { new RenderBufferHandle[] { forged }, texture.depthBuffer, "SetRenderTarget: invalid buffer handle" },
            };
            for (int i = 0; i < refused.GetLength(0); i++)
            {
                RenderBufferHandle[] colours = (RenderBufferHandle[])refused[i, 0];
                string message = (string)refused[i, 2];
                Graphics.SetRenderTarget(null);
                string[] log = NativeFixtures.CaptureLog(() => {
                    if (colours.Length == 1)
                        Graphics.SetRenderTarget(colours[0], (RenderBufferHandle)refused[i, 1]);
                    else
                        Graphics.SetRenderTarget(colours, (RenderBufferHandle)refused[i, 1]);
                });
                GraphicsTestKit.Logged(log, message, "case " + i);
                Assert.AreEqual(null, RenderTexture.active, "case " + i + ": the target is unchanged");
            }

            Graphics.SetRenderTarget(texture);
            Assert.AreEqual(texture, RenderTexture.active, "by texture");
            RenderBufferHandle active = Graphics.activeColorBuffer;
            Assert.AreEqual(texture.GetInstanceID(), typeof(RenderBufferHandle).GetField("m_RenderTextureInstanceID",
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic).GetValue(active),
                "the active colour buffer names the texture");
            Graphics.SetRenderTarget(new RenderBufferHandle[] { texture.colorBuffer }, texture.depthBuffer);
            Assert.AreEqual(texture, RenderTexture.active, "by its buffers");
            string[] screen = NativeFixtures.CaptureLog(() => Graphics.SetRenderTarget(screenColour, screenDepth));
            GraphicsTestKit.NothingLogged(screen, "both from the screen");
            Assert.AreEqual(null, RenderTexture.active, "the back buffer");
            Graphics.SetupVertexLights(new Light[] { null });
            Graphics.SetupVertexLights(null);
        }
    }
}
