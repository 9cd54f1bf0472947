using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Bounds, and meshes combined from script.
    public class MeshCombineTests
    {
        static CombineInstance Piece(Mesh mesh, Vector3 offset)
        {
            CombineInstance piece = new CombineInstance();
            piece.mesh = mesh;
            piece.subMeshIndex = 0;
            piece.transform = Matrix4x4.TRS(offset, Quaternion.identity, Vector3.one);
            return piece;
        }

        [Test]
        public static void BoundsRoundTripAndFollowTheVerticesWhenRecalculated()
        {
            Mesh mesh = MeshTestKit.Quad("Bounds");
            Assert.AreEqual(new Bounds(Vector3.zero, new Vector3(2f, 2f, 0f)), mesh.bounds, "computed with the first vertices");
            Bounds given = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(4f, 6f, 8f));
            mesh.bounds = given;
            Assert.AreEqual(given, mesh.bounds, "round trip");

            Vector3[] moved = mesh.vertices;
            for (int i = 0; i < moved.Length; i++)
                moved[i] += new Vector3(10f, 0f, 1f);
            mesh.vertices = moved;
            Assert.AreEqual(given, mesh.bounds, "as many vertices as before: the bounds stay");
            mesh.RecalculateBounds();
            Assert.AreEqual(new Bounds(new Vector3(10f, 0f, 1f), new Vector3(2f, 2f, 0f)), mesh.bounds, "recalculated");
        }

        [Test]
        public static void CombiningMovesTheMeshesAndMergesOrKeepsTheirSubmeshes()
        {
            Mesh quad = MeshTestKit.Quad("Piece");
            CombineInstance[] pieces = { Piece(quad, new Vector3(-3f, 0f, 0f)), Piece(quad, new Vector3(3f, 0f, 0f)) };
            Mesh merged = new Mesh();
            merged.CombineMeshes(pieces);
            Assert.AreEqual(8, merged.vertexCount, "eight vertices");
            Assert.AreEqual(1, merged.subMeshCount, "merged by default");
            MeshTestKit.Same(new int[] { 0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7 }, merged.triangles, "the second's indices follow");
            Assert.AreEqual(new Vector3(-4f, -1f, 0f), merged.vertices[0], "moved by its matrix");
            Assert.AreEqual(new Vector3(4f, 1f, 0f), merged.vertices[7], "and the other");
            Assert.AreEqual(new Bounds(Vector3.zero, new Vector3(8f, 2f, 0f)), merged.bounds, "bounds of both");

            Mesh kept = new Mesh();
            kept.CombineMeshes(pieces, false);
            Assert.AreEqual(2, kept.subMeshCount, "one submesh each");
            MeshTestKit.Same(new int[] { 4, 6, 5, 5, 6, 7 }, kept.GetTriangles(1), "the second's");
            Assert.AreEqual(new Vector3(4f, 1f, 0f), kept.vertices[7], "matrices applied by default");

            Mesh unmoved = new Mesh();
            unmoved.CombineMeshes(pieces, true, false);
            Assert.AreEqual(new Vector3(1f, 1f, 0f), unmoved.vertices[7], "without the matrices");
            Assert.AreEqual(8, unmoved.uv.Length, "the channels come along");
        }

        [Test]
        public static void RecordsWithoutAMeshAreLeftOutAndTheTargetMayNotBeAnInput()
        {
            Mesh quad = MeshTestKit.Quad("Input");
            Mesh gone = MeshTestKit.Quad("Gone");
            Object.DestroyImmediate(gone);
            CombineInstance[] pieces = { Piece(null, Vector3.zero), Piece(quad, Vector3.zero), Piece(gone, Vector3.zero) };
            Mesh combined = new Mesh();
            string[] log = NativeFixtures.CaptureLog(() => combined.CombineMeshes(pieces, false));
            GraphicsTestKit.NothingLogged(log, "a null or destroyed mesh is no error");
            Assert.AreEqual(4, combined.vertexCount, "the one mesh");
            Assert.AreEqual(1, combined.subMeshCount, "one submesh");

            CombineInstance[] itself = { Piece(quad, Vector3.zero), Piece(combined, Vector3.zero) };
            log = NativeFixtures.CaptureLog(() => combined.CombineMeshes(itself));
            Assert.AreEqual("Output mesh can't be the same as one of the input meshes!", GraphicsTestKit.Text(log));
            Assert.AreEqual(4, combined.vertexCount, "the target is as it was");

            Mesh target = new Mesh();
            Object.DestroyImmediate(target);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => target.CombineMeshes(pieces)).Message);
            Mesh empty = new Mesh();
            empty.CombineMeshes(null);
            Assert.AreEqual(0, empty.vertexCount, "nothing to combine");
        }
    }
}
