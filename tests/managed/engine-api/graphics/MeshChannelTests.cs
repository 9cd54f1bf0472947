using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Vertex positions and the other channels set and read from script: the
    // vertex limit, wrong lengths, removal and snapshots.
    public class MeshChannelTests
    {
        const string TooLarge = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";

        [Test]
        public static void TheVertexLimitIsCheckedBeforeTheMeshIsLookedAt()
        {
            Mesh mesh = MeshTestKit.Quad("Limit");
            string[] log = NativeFixtures.CaptureLog(() => mesh.vertices = new Vector3[65536]);
            Assert.AreEqual(TooLarge, GraphicsTestKit.Text(log), "the binding's message, once");
            Assert.AreEqual(4, mesh.vertexCount, "nothing changed");
            Assert.AreEqual(6, mesh.triangles.Length, "the triangles stay");

            Vector3[] most = new Vector3[65535];
            most[65534] = new Vector3(3f, 4f, 5f);
            log = NativeFixtures.CaptureLog(() => mesh.vertices = most);
            GraphicsTestKit.NothingLogged(log, "65535 positions are taken");
            Assert.AreEqual(65535, mesh.vertexCount, "all of them");
            Assert.AreEqual(new Vector3(3f, 4f, 5f), mesh.vertices[65534], "the last one");
            Assert.AreEqual(65535, mesh.uv.Length, "the other channels follow the count");

            Object.DestroyImmediate(mesh);
            log = NativeFixtures.CaptureLog(() => mesh.vertices = new Vector3[70000]);
            Assert.AreEqual(TooLarge, GraphicsTestKit.Text(log), "a destroyed mesh is not looked at above the limit");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => mesh.vertices = new Vector3[65535]).Message);
        }

        [Test]
        public static void FewerPositionsThanTheTrianglesUseAreRefused()
        {
            Mesh mesh = MeshTestKit.Quad("Short");
            string[] log = NativeFixtures.CaptureLog(() => mesh.vertices = new Vector3[3]);
            Assert.AreEqual("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                GraphicsTestKit.Text(log));
            MeshTestKit.Same(MeshTestKit.QuadPositions, mesh.vertices, "the positions stay");
            mesh.triangles = null;
            mesh.vertices = new Vector3[3];
            Assert.AreEqual(3, mesh.vertexCount, "without triangles fewer are fine");
        }

        [Test]
        public static void NullOrEmptyRemovesAChannelAndItReadsEmpty()
        {
            Mesh mesh = MeshTestKit.Quad("Removed");
            Vector3[] normals = { Vector3.back, Vector3.back, Vector3.back, Vector3.back };
            Vector4[] tangents = { Vector4.one, Vector4.one, Vector4.one, Vector4.one };
            Color32[] colours = GraphicsTestKit.Filled(4, new Color32(1, 2, 3, 4));
            Vector2[] second = { Vector2.one, Vector2.one, Vector2.zero, Vector2.zero };
            mesh.normals = normals;
            mesh.tangents = tangents;
            mesh.colors32 = colours;
            mesh.uv2 = second;
            MeshTestKit.Same(normals, mesh.normals, "normals");
            MeshTestKit.Same(tangents, mesh.tangents, "tangents");
            MeshTestKit.Same(colours, mesh.colors32, "colours");
            MeshTestKit.Same(second, mesh.uv2, "uv2");

            mesh.normals = null;
            Assert.IsTrue(mesh.normals != null && mesh.normals.Length == 0, "normals = null removes them: an empty array");
            mesh.tangents = new Vector4[0];
            Assert.AreEqual(0, mesh.tangents.Length, "an empty array removes them too");
            mesh.colors32 = null;
            Assert.AreEqual(0, mesh.colors.Length, "no colours");
            mesh.uv2 = null;
            Assert.AreEqual(0, mesh.uv2.Length, "no second uv");
            MeshTestKit.Same(MeshTestKit.QuadPositions, mesh.vertices, "the positions stay");
            Assert.AreEqual(4, mesh.uv.Length, "the first uv stays");
            mesh.triangles = null;
            mesh.vertices = null;
            Assert.AreEqual(0, mesh.vertexCount, "without triangles the positions can go too");
        }

        [Test]
        public static void AChannelOfAnotherLengthIsRefusedAndKeepsItsValues()
        {
            Mesh mesh = MeshTestKit.Quad("Lengths");
            Vector2[] uv = mesh.uv;
            mesh.normals = new Vector3[] { Vector3.up, Vector3.up, Vector3.up, Vector3.up };
            string format = "Mesh.{0} is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
            var cases = new[] {
                new { name = "uv", set = (Action)(() => mesh.uv = new Vector2[3]) },
                new { name = "uv2", set = (Action)(() => mesh.uv2 = new Vector2[5]) },
                new { name = "normals", set = (Action)(() => mesh.normals = new Vector3[3]) },
                new { name = "tangents", set = (Action)(() => mesh.tangents = new Vector4[1]) },
                new { name = "colors", set = (Action)(() => mesh.colors = new Color[3]) },
                new { name = "colors", set = (Action)(() => mesh.colors32 = new Color32[7]) },
                new { name = "boneWeights", set = (Action)(() => mesh.boneWeights = new BoneWeight[3]) },
            };
            foreach (var c in cases)
            {
                string[] log = NativeFixtures.CaptureLog(c.set);
                Assert.AreEqual(String.Format(format, c.name), GraphicsTestKit.Text(log), c.name);
            }
            MeshTestKit.Same(uv, mesh.uv, "the old uv");
            Assert.AreEqual(0, mesh.uv2.Length, "no second uv was made");
            Assert.AreEqual(Vector3.up, mesh.normals[3], "the old normals");
            Assert.AreEqual(0, mesh.tangents.Length, "no tangents were made");
            Assert.AreEqual(0, mesh.colors32.Length, "no colours were made");
            Assert.AreEqual(0, mesh.boneWeights.Length, "no skin was made");
        }

        [Test]
        public static void AReadIsASnapshotOfInterleavedChannels()
        {
            Mesh mesh = MeshTestKit.Quad("Snapshot");
            Vector3[] normals = { Vector3.back, Vector3.up, Vector3.left, Vector3.forward };
            mesh.normals = normals;
            Vector3[] read = mesh.vertices;
            read[0] = new Vector3(9f, 9f, 9f);
            mesh.normals[1] = Vector3.down;
            MeshTestKit.Same(MeshTestKit.QuadPositions, mesh.vertices, "writing a read array changes no position");
            MeshTestKit.Same(normals, mesh.normals, "nor a normal");
            Assert.IsFalse(Object.ReferenceEquals(mesh.vertices, mesh.vertices), "every read is a new array");
            Assert.AreEqual(new Vector2(1f, 0f), mesh.uv[1], "uv read across the interleaved vertex");
        }

        [Test]
        public static void ColoursReadAsFloatsOrBytesOfWhatWasStored()
        {
            Mesh mesh = MeshTestKit.Quad("Colours");
            Assert.IsTrue(mesh.colors != null && mesh.colors.Length == 0, "no colours: empty");
            Assert.AreEqual(0, mesh.colors32.Length, "as bytes too");
            mesh.colors = new Color[] { new Color(1f, 0.5f, 0.25f, 0f), Color.white, new Color(2f, -1f, 0f, 1f), Color.black };
            Color32[] bytes = mesh.colors32;
            GraphicsTestKit.Same(new Color32(255, 128, 64, 0), bytes[0], "rounded to bytes");
            GraphicsTestKit.Same(new Color32(255, 0, 0, 255), bytes[2], "clamped");
            Color read = mesh.colors[0];
            Assert.IsTrue(Mathf.Abs(read.g - 128f / 255f) < 1e-6f, "floats are the stored bytes: " + read.g);
            mesh.colors32 = GraphicsTestKit.Filled(4, new Color32(10, 20, 30, 40));
            GraphicsTestKit.Same(new Color32(10, 20, 30, 40), mesh.colors32[3], "bytes round trip");
        }

        [Test]
        public static void SecondUVBonesAndBindPosesRoundTrip()
        {
            Mesh mesh = MeshTestKit.Quad("Skin");
            Vector2[] second = { new Vector2(0.5f, 0f), new Vector2(1f, 0.5f), Vector2.zero, Vector2.one };
            mesh.uv2Alias = second;
            MeshTestKit.Same(second, mesh.uv2, "uv2Alias sets uv2");
            MeshTestKit.Same(mesh.uv2, mesh.uv2Alias, "and reads it");

            Assert.AreEqual(0, mesh.boneWeights.Length, "no skin: empty");
            Assert.AreEqual(0, mesh.bindposes.Length, "no bind poses: empty");
            BoneWeight[] weights = new BoneWeight[4];
            for (int i = 0; i < 4; i++)
            {
                weights[i].weight0 = 0.75f;
                weights[i].weight1 = 0.25f;
                weights[i].boneIndex0 = i;
                weights[i].boneIndex1 = 3 - i;
                weights[i].boneIndex3 = -1;
            }
            mesh.boneWeights = weights;
            MeshTestKit.Same(weights, mesh.boneWeights, "the skin as it was given");
            Matrix4x4 pose = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.identity, new Vector3(2f, 2f, 2f));
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.identity, pose };
            Assert.AreEqual(2, mesh.bindposes.Length, "two poses");
            Assert.AreEqual(pose, mesh.bindposes[1], "as given");

            mesh.vertices = new Vector3[6];
            Assert.AreEqual(6, mesh.boneWeights.Length, "the skin follows the vertex count");
            Assert.AreEqual(0, mesh.boneWeights[5].boneIndex0, "new vertices get empty weights");
            mesh.boneWeights = null;
            Assert.AreEqual(0, mesh.boneWeights.Length, "null drops the skin");
            mesh.bindposes = null;
            Assert.AreEqual(0, mesh.bindposes.Length, "and the poses");
        }

        [Test]
        public static void ClearKeepsTheChannelsDeclaredAndRecalculationsFollowTheVertices()
        {
            Mesh mesh = MeshTestKit.Quad("Cleared");
            mesh.RecalculateNormals();
            MeshTestKit.Near(Vector3.back, mesh.normals[0], "normals from the triangles face the camera");
            mesh.Clear();
            Assert.AreEqual(0, mesh.vertexCount, "no vertices");
            Assert.AreEqual(0, mesh.triangles.Length, "no triangles");
            Assert.AreEqual(1, mesh.subMeshCount, "one empty submesh");
            mesh.vertices = new Vector3[] { Vector3.zero, Vector3.up, Vector3.right };
            Assert.AreEqual(3, mesh.uv.Length, "Clear() kept the uv channel: new vertices have it");
            Assert.AreEqual(3, mesh.normals.Length, "and the normals");
            mesh.Clear(false);
            mesh.vertices = new Vector3[] { Vector3.zero, Vector3.up, Vector3.right };
            Assert.AreEqual(0, mesh.uv.Length, "Clear(false) dropped the layout");
        }
    }
}
