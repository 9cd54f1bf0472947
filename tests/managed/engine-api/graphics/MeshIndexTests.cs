using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Triangle lists and strips per submesh, as scripts set and read them.
    public class MeshIndexTests
    {
        const string NotMultipleOfThree = "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.";
        const string SubMeshOutOfBounds = "Failed setting triangles. Submesh index is out of bounds.";
        const string OutOfBoundsVertices = "Failed setting triangles. Some indices are referencing out of bounds vertices.";

        static Mesh ThreeSubMeshes()
        {
            Mesh mesh = MeshTestKit.Strip(8);
            mesh.subMeshCount = 3;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            mesh.SetTriangles(new int[] { 2, 3, 4, 4, 3, 5 }, 1);
            mesh.SetTriangleStrip(new int[] { 5, 6, 7 }, 2);
            return mesh;
        }

        [Test]
        public static void TrianglesAreEverySubmeshAndSettingThemLeavesOne()
        {
            Mesh mesh = ThreeSubMeshes();
            MeshTestKit.Same(new int[] { 0, 1, 2, 2, 3, 4, 4, 3, 5, 5, 6, 7 }, mesh.triangles, "all submeshes, the strip as a list");
            MeshTestKit.Same(new int[] { 2, 3, 4, 4, 3, 5 }, mesh.GetTriangles(1), "one submesh");
            Assert.AreEqual(0, mesh.GetTriangleStrip(1).Length, "a list has no strip");
            MeshTestKit.Same(new int[] { 5, 6, 7 }, mesh.GetTriangleStrip(2), "the strip");

            mesh.triangles = new int[] { 7, 6, 5 };
            Assert.AreEqual(1, mesh.subMeshCount, "one submesh left");
            MeshTestKit.Same(new int[] { 7, 6, 5 }, mesh.triangles, "holding the list");
            Assert.AreEqual(0, mesh.GetTriangleStrip(0).Length, "as a list");
        }

        [Test]
        public static void AStripReadsAsTheListItStandsFor()
        {
            Mesh mesh = MeshTestKit.Strip(4);
            mesh.SetTriangleStrip(new int[] { 0, 1, 2, 3 }, 0);
            MeshTestKit.Same(new int[] { 0, 1, 2, 2, 1, 3 }, mesh.triangles, "every second triangle turned");
            MeshTestKit.Same(new int[] { 0, 1, 2, 2, 1, 3 }, mesh.GetTriangles(0), "the submesh too");

            string[] log = NativeFixtures.CaptureLog(() => mesh.SetTriangleStrip(new int[] { 0, 1, 2, 3, 2, 1, 0 }, 0));
            GraphicsTestKit.NothingLogged(log, "a strip of 7 is no list of triangles");
            Assert.AreEqual(7, mesh.GetTriangleStrip(0).Length, "and is taken");
        }

        [Test]
        public static void RefusedIndicesLeaveEverySubmeshAsItWas()
        {
            Mesh mesh = ThreeSubMeshes();
            int[] before = mesh.triangles;
            var cases = new[] {
                new { what = "7 indices", message = NotMultipleOfThree, set = (Action)(() => mesh.SetTriangles(new int[7], 0)) },
                new { what = "submesh 5 of 3", message = SubMeshOutOfBounds, set = (Action)(() => mesh.SetTriangles(new int[3], 5)) },
                new { what = "submesh -1", message = SubMeshOutOfBounds, set = (Action)(() => mesh.SetTriangleStrip(new int[3], -1)) },
                new { what = "index 8 of 8 vertices", message = OutOfBoundsVertices, set = (Action)(() => mesh.SetTriangles(new int[] { 0, 1, 8 }, 1)) },
                new { what = "a negative index", message = OutOfBoundsVertices, set = (Action)(() => mesh.SetTriangleStrip(new int[] { 0, -1, 2 }, 2)) },
                new { what = "triangles past the vertices", message = OutOfBoundsVertices, set = (Action)(() => mesh.triangles = new int[] { 0, 1, 9 }) },
                new { what = "triangles of 4", message = NotMultipleOfThree, set = (Action)(() => mesh.triangles = new int[4]) },
                new { what = "kept collision of 5", message = NotMultipleOfThree, set = (Action)(() => mesh.SetTrianglesDontRebuildCollisionTriangles(new int[5], 0)) },
            };
            foreach (var c in cases)
            {
                string[] log = NativeFixtures.CaptureLog(c.set);
                Assert.AreEqual(c.message, GraphicsTestKit.Text(log), c.what);
                Assert.AreEqual(3, mesh.subMeshCount, c.what + ": three submeshes");
                MeshTestKit.Same(before, mesh.triangles, c.what + ": the triangles");
            }
            string[] getLog = null;
            int[] none = null;
            getLog = NativeFixtures.CaptureLog(() => none = mesh.GetTriangles(5));
            Assert.AreEqual("Failed getting triangles. Submesh index is out of bounds.", GraphicsTestKit.Text(getLog), "reading submesh 5");
            Assert.IsTrue(none != null && none.Length == 0, "reads empty");
        }

        [Test]
        public static void SubmeshCountCutsOrAddsEmptySubmeshes()
        {
            Mesh mesh = ThreeSubMeshes();
            mesh.subMeshCount = 2;
            MeshTestKit.Same(new int[] { 0, 1, 2, 2, 3, 4, 4, 3, 5 }, mesh.triangles, "the third went");
            mesh.subMeshCount = 4;
            Assert.AreEqual(0, mesh.GetTriangles(3).Length, "new submeshes are empty");
            mesh.SetTriangles(new int[] { 1, 2, 3 }, 3);
            MeshTestKit.Same(new int[] { 1, 2, 3 }, mesh.GetTriangles(3), "and take triangles");
            mesh.subMeshCount = 0;
            Assert.AreEqual(0, mesh.triangles.Length, "none left");
            mesh.triangles = new int[] { 0, 1, 2 };
            Assert.AreEqual(1, mesh.subMeshCount, "triangles make the first again");
        }

        [Test]
        public static void OptimizeKeepsTheTrianglesItTurnsIntoAStrip()
        {
            Mesh mesh = MeshTestKit.Strip(6);
            mesh.triangles = new int[] { 0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5 };
            mesh.Optimize();
            int[] strip = mesh.GetTriangleStrip(0);
            Assert.IsTrue(strip.Length > 0, "a strip now");
            Assert.AreEqual(12, mesh.triangles.Length, "of the four triangles");
        }

        // A ray through the half of a quad that its new triangles left out:
        // the kept collision data still has it, rebuilt data does not.
        [Test]
        public static void TrianglesSetWithoutRebuildingKeepTheCookedCollisionData()
        {
            var cases = new[] {
                new { rebuild = false, hits = true },
                new { rebuild = true, hits = false },
            };
            foreach (var c in cases)
            {
                Mesh mesh = MeshTestKit.Quad("Collision");
                GameObject holder = new GameObject("CollisionHolder", typeof(MeshCollider));
                holder.transform.position = new Vector3(600f, 0f, 0f);
                MeshCollider collider = holder.GetComponent<MeshCollider>();
                collider.sharedMesh = mesh;
                Vector3 upperRight = new Vector3(600.6f, 0.6f, -5f);
                Assert.IsTrue(Physics.Raycast(upperRight, Vector3.forward), "the whole quad first");

                // Only the lower-left triangle.
                if (c.rebuild)
                    mesh.SetTriangles(new int[] { 0, 2, 1 }, 0);
                else
                    mesh.SetTrianglesDontRebuildCollisionTriangles(new int[] { 0, 2, 1 }, 0);
                MeshTestKit.Same(new int[] { 0, 2, 1 }, mesh.triangles, "the new triangle either way");
                // The shape is made again only for another mesh.
                collider.sharedMesh = null;
                collider.sharedMesh = mesh;
                Assert.AreEqual(c.hits, Physics.Raycast(upperRight, Vector3.forward), "rebuild " + c.rebuild);
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(mesh);
            }
        }
    }
}
