using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // StaticBatchingUtility.Combine over objects scripts made: which meshes
    // end up shared, what the renderers draw of them, and what is left alone.
    public class StaticBatchingTests
    {
        static GameObject Drawn(string name, Mesh mesh, Material material, GameObject parent, Vector3 position)
        {
            GameObject holder = new GameObject(name, typeof(MeshFilter));
            holder.AddComponent("MeshRenderer");
            if (parent != null)
                holder.transform.parent = parent.transform;
            holder.transform.position = position;
            holder.GetComponent<MeshFilter>().sharedMesh = mesh;
            holder.renderer.sharedMaterial = material;
            return holder;
        }

        static Mesh MeshOf(GameObject holder)
        {
            return holder.GetComponent<MeshFilter>().sharedMesh;
        }

        [Test]
        public static void TwoQuadsUnderARootShareOneMeshOfTheirVertices()
        {
            GameObject root = new GameObject("BatchRoot");
            root.transform.position = new Vector3(10f, 0f, 0f);
            Material material = GraphicsTestKit.NewMaterial("Shared");
            Mesh quad = MeshTestKit.Quad("BatchQuad");
            GameObject left = Drawn("Left", quad, material, root, new Vector3(7f, 0f, 0f));
            GameObject right = Drawn("Right", quad, material, root, new Vector3(13f, 0f, 0f));

            NativeFixtures.BeginLogCapture();
            StaticBatchingUtility.Combine(root);
            GraphicsTestKit.NothingLogged(NativeFixtures.EndLogCapture(), "combining logs nothing");

            Mesh combined = MeshOf(left);
            Assert.IsTrue(combined != quad && combined == MeshOf(right), "both filters hold one new mesh");
            Assert.AreEqual("Combined Mesh (root: BatchRoot)", combined.name);
            Assert.AreEqual(8, combined.vertexCount, "the vertices of both");
            Assert.AreEqual(2, combined.subMeshCount, "a submesh for each renderer");
            Vector3[] placed = combined.vertices;
            Vector3 leftCentre = (placed[0] + placed[3]) * 0.5f, rightCentre = (placed[4] + placed[7]) * 0.5f;
            bool leftFirst = leftCentre.x < rightCentre.x;
            MeshTestKit.Near(new Vector3(-3f, 0f, 0f), leftFirst ? leftCentre : rightCentre, "placed relative to the root");
            MeshTestKit.Near(new Vector3(3f, 0f, 0f), leftFirst ? rightCentre : leftCentre, "the other one too");
            MeshTestKit.Same(MeshTestKit.QuadTriangles, combined.GetTriangles(0), "the first renderer's submesh");
            MeshTestKit.Same(new int[] { 4, 6, 5, 5, 6, 7 }, combined.GetTriangles(1), "the second one's, offset");

            GameObject first = leftFirst ? left : right, second = leftFirst ? right : left;
            Assert.AreEqual(0, GraphicsFixtures.SubsetIndex(first.renderer, 0), "the first draws subset 0");
            Assert.AreEqual(1, GraphicsFixtures.SubsetIndex(second.renderer, 0), "the second subset 1");
            foreach (GameObject holder in new GameObject[] { left, right })
            {
                Assert.IsTrue(holder.renderer.staticBatchRootTransform == root.transform, holder.name + ": the root draws it");
                Assert.AreEqual(combined.GetInstanceID(), holder.renderer.staticBatchIndex, holder.name + ": batch index");
                Assert.IsTrue(holder.renderer.isPartOfStaticBatch, holder.name + ": batched");
                Assert.IsTrue(holder.renderer.enabled, holder.name + ": still enabled");
            }
            MeshTestKit.Same(MeshTestKit.QuadPositions, quad.vertices, "the quad itself is untouched");
            Object.DestroyImmediate(root);
        }

        [Test]
        public static void FewerThanTwoQualifyingObjectsCombineNothing()
        {
            GameObject root = new GameObject("LoneRoot");
            Mesh quad = MeshTestKit.Quad("LoneQuad");
            StaticBatchingUtility.Combine(root);
            StaticBatchingUtility.Combine(new GameObject[0], null);

            GameObject lone = Drawn("Lone", quad, GraphicsTestKit.NewMaterial("Lone"), root, Vector3.zero);
            new GameObject("Empty").transform.parent = root.transform;
            StaticBatchingUtility.Combine(root);
            Assert.IsTrue(MeshOf(lone) == quad, "a lone mesh keeps its mesh");
            Assert.AreEqual(0, lone.renderer.staticBatchIndex, "and is not batched");
            Assert.IsTrue(lone.renderer.staticBatchRootTransform == null, "nor drawn by the root");
            Object.DestroyImmediate(root);
        }

        // Meshes of the given vertex counts, each with its own material, in
        // the order the combiner sorts them (by their material's instance ID).
        static GameObject[] Sized(GameObject root, int[] vertexCounts)
        {
            Material[] materials = new Material[vertexCounts.Length];
            int[] ids = new int[vertexCounts.Length];
            for (int i = 0; i < materials.Length; i++)
            {
                materials[i] = GraphicsTestKit.NewMaterial("Sized" + i);
                ids[i] = materials[i].GetInstanceID();
            }
            Array.Sort(ids, materials);
            GameObject[] holders = new GameObject[vertexCounts.Length];
            for (int i = 0; i < vertexCounts.Length; i++)
                holders[i] = Drawn("Sized" + vertexCounts[i], MeshTestKit.Strip(vertexCounts[i]), materials[i], root, Vector3.zero);
            return holders;
        }

        [Test]
        public static void BatchesHoldAtMostSixtyFourThousandVertices()
        {
            // The vertex counts in batch order, and which of them share a mesh
            // afterwards (equal letters share, "-" keeps its own).
            object[][] cases = {
                new object[] { new int[] { 40000, 30000 }, "--" },
                new object[] { new int[] { 40000, 30000, 20000 }, "-aa" },
                new object[] { new int[] { 32000, 32000 }, "aa" },
                new object[] { new int[] { 32000, 32001 }, "--" },
                new object[] { new int[] { 30000, 30000, 4000, 100 }, "aaa-" },
            };
            foreach (object[] row in cases)
            {
                int[] counts = (int[])row[0];
                string shared = (string)row[1];
                string what = MeshTestKit.Show(counts);
                GameObject root = new GameObject("SizedRoot");
                GameObject[] holders = Sized(root, counts);
                Mesh[] before = new Mesh[holders.Length];
                for (int i = 0; i < holders.Length; i++)
                    before[i] = MeshOf(holders[i]);
                StaticBatchingUtility.Combine(root);
                for (int i = 0; i < holders.Length; i++)
                {
                    Mesh after = MeshOf(holders[i]);
                    if (shared[i] == '-')
                    {
                        Assert.IsTrue(after == before[i], what + ": " + i + " keeps its mesh");
                        continue;
                    }
                    int total = 0;
                    for (int j = 0; j < holders.Length; j++)
                        if (shared[j] == shared[i])
                        {
                            Assert.IsTrue(MeshOf(holders[j]) == after, what + ": " + i + " and " + j + " share");
                            total += counts[j];
                        }
                    Assert.AreEqual(total, after.vertexCount, what + ": the shared mesh holds its batch");
                }
                Object.DestroyImmediate(root);
            }
        }

        [Test]
        public static void ALaterBatchIsNumberedAndANullRootIsTheScene()
        {
            GameObject root = new GameObject("NumberedRoot");
            GameObject[] holders = Sized(root, new int[] { 40000, 30000, 20000 });
            StaticBatchingUtility.Combine(root);
            Assert.AreEqual("Combined Mesh (root: NumberedRoot) 2", MeshOf(holders[1]).name, "the second batch");
            Object.DestroyImmediate(root);

            Material material = GraphicsTestKit.NewMaterial("Rootless");
            Mesh quad = MeshTestKit.Quad("RootlessQuad");
            GameObject first = Drawn("RootlessA", quad, material, null, Vector3.zero);
            GameObject second = Drawn("RootlessB", quad, material, null, Vector3.one);
            StaticBatchingUtility.Combine(new GameObject[] { first, second }, null);
            Assert.AreEqual("Combined Mesh (root: scene)", MeshOf(first).name);
            Assert.IsTrue(first.renderer.staticBatchRootTransform == null, "no root draws it");
            MeshTestKit.Near(new Vector3(2f, 2f, 1f), MeshOf(second).bounds.max, "placed in the world");
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
        }

        [Test]
        public static void MaterialsBeyondTheSubmeshesAreDroppedWithOneWarning()
        {
            GameObject root = new GameObject("MaterialRoot");
            Mesh two = MeshTestKit.Quad("TwoParts");
            two.subMeshCount = 2;
            two.SetTriangles(new int[] { 0, 2, 1 }, 0);
            two.SetTriangles(new int[] { 1, 2, 3 }, 1);
            Material a = GraphicsTestKit.NewMaterial("A"), b = GraphicsTestKit.NewMaterial("B"), c = GraphicsTestKit.NewMaterial("C");
            GameObject many = Drawn("ThreeMaterials", two, a, root, Vector3.zero);
            many.renderer.sharedMaterials = new Material[] { a, b, c };
            GameObject other = Drawn("OneMaterial", MeshTestKit.Quad("Other"), a, root, Vector3.right);

            NativeFixtures.BeginLogCapture();
            StaticBatchingUtility.Combine(root);
            string[] log = NativeFixtures.EndLogCapture();
            Assert.AreEqual(
                "Static batching: the renderer has more materials than its mesh has submeshes (materials: 3, submeshes: 2)",
                GraphicsTestKit.Text(log), "one warning");
            Material[] kept = many.renderer.sharedMaterials;
            Assert.AreEqual(2, kept.Length, "two materials kept");
            Assert.IsTrue(kept[0] == a && kept[1] == b, "the first two");
            Mesh combined = MeshOf(many);
            Assert.IsTrue(combined == MeshOf(other), "still combined");
            Assert.AreEqual(3, combined.subMeshCount, "a submesh per material drawn");
            int firstSubset = GraphicsFixtures.SubsetIndex(many.renderer, 0);
            Assert.AreEqual(firstSubset + 1, GraphicsFixtures.SubsetIndex(many.renderer, 1), "its two subsets follow each other");
            Object.DestroyImmediate(root);
        }

        [Test]
        public static void SubmeshesWithoutAMaterialAreNotBatched()
        {
            GameObject root = new GameObject("SubmeshRoot");
            Mesh three = MeshTestKit.Quad("ThreeParts");
            three.subMeshCount = 3;
            three.SetTriangles(new int[] { 1, 2, 3 }, 1);
            three.SetTriangles(new int[] { 0, 1, 3 }, 2);
            Material material = GraphicsTestKit.NewMaterial("OnePart");
            GameObject one = Drawn("OneMaterialThreeParts", three, material, root, Vector3.zero);
            GameObject other = Drawn("PlainQuad", MeshTestKit.Quad("PlainQuad"), material, root, Vector3.right);

            NativeFixtures.BeginLogCapture();
            StaticBatchingUtility.Combine(root);
            GraphicsTestKit.NothingLogged(NativeFixtures.EndLogCapture(), "fewer materials than submeshes is no warning");
            Mesh combined = MeshOf(one);
            Assert.IsTrue(combined == MeshOf(other), "combined");
            Assert.AreEqual(2, combined.subMeshCount, "one submesh for each renderer");
            int subset = GraphicsFixtures.SubsetIndex(one.renderer, 0);
            int offset = subset == 0 ? 0 : 4;
            int[] expected = new int[6];
            for (int i = 0; i < 6; i++)
                expected[i] = offset + MeshTestKit.QuadTriangles[i];
            MeshTestKit.Same(expected, combined.GetTriangles(subset), "only its first submesh");
            Assert.AreEqual(1, one.renderer.sharedMaterials.Length, "its material is kept");
            Object.DestroyImmediate(root);
        }

        [Test]
        public static void AnOddNumberOfNegativeScalesReversesTheWinding()
        {
            object[][] cases = {
                new object[] { new Vector3(-1f, 1f, 1f), true },
                new object[] { new Vector3(-1f, -1f, -1f), true },
                new object[] { new Vector3(-1f, -1f, 1f), false },
                new object[] { new Vector3(2f, 1f, 1f), false },
            };
            int[] reversed = { 3, 2, 1, 1, 2, 0 };
            foreach (object[] row in cases)
            {
                Vector3 scale = (Vector3)row[0];
                bool mirrored = (bool)row[1];
                GameObject root = new GameObject("MirrorRoot");
                Material material = GraphicsTestKit.NewMaterial("Mirror");
                Mesh quad = MeshTestKit.Quad("MirrorQuad");
                GameObject plain = Drawn("Plain", quad, material, root, Vector3.zero);
                GameObject scaled = Drawn("Scaled", quad, material, root, Vector3.right * 5f);
                scaled.transform.localScale = scale;
                StaticBatchingUtility.Combine(new GameObject[] { plain, scaled }, root);

                Mesh combined = MeshOf(plain);
                int scaledSubset = GraphicsFixtures.SubsetIndex(scaled.renderer, 0);
                int offset = scaledSubset == 0 ? 0 : 4;
                int[] expected = new int[6];
                for (int i = 0; i < 6; i++)
                    expected[i] = offset + (mirrored ? reversed[i] : MeshTestKit.QuadTriangles[i]);
                MeshTestKit.Same(expected, combined.GetTriangles(scaledSubset), scale.ToString() + (mirrored ? " reversed" : " kept"));
                Object.DestroyImmediate(root);
            }
        }

        [Test]
        public static void BatchedDisabledAndMeshlessObjectsAreSkippedSilently()
        {
            GameObject root = new GameObject("SkipRoot");
            Material material = GraphicsTestKit.NewMaterial("Skip");
            Mesh quad = MeshTestKit.Quad("SkipQuad");
            GameObject a = Drawn("BatchedA", quad, material, root, Vector3.zero);
            GameObject b = Drawn("BatchedB", quad, material, root, Vector3.right);
            StaticBatchingUtility.Combine(root);
            Mesh firstBatch = MeshOf(a);

            GameObject disabled = Drawn("Disabled", quad, material, root, Vector3.up);
            disabled.renderer.enabled = false;
            GameObject meshless = Drawn("Meshless", null, material, root, Vector3.down);
            GameObject unrendered = new GameObject("Unrendered", typeof(MeshFilter));
            unrendered.transform.parent = root.transform;
            unrendered.GetComponent<MeshFilter>().sharedMesh = quad;
            GameObject fresh = Drawn("Fresh", quad, material, root, Vector3.left);

            NativeFixtures.BeginLogCapture();
            StaticBatchingUtility.Combine(root);
            GraphicsTestKit.NothingLogged(NativeFixtures.EndLogCapture(), "skipping logs nothing");
            Assert.IsTrue(MeshOf(a) == firstBatch && MeshOf(b) == firstBatch, "the batched keep their batch");
            Assert.IsTrue(MeshOf(disabled) == quad && !disabled.renderer.enabled, "the disabled one is left alone");
            Assert.IsTrue(MeshOf(meshless) == null, "the mesh-less one gets none");
            Assert.IsTrue(MeshOf(unrendered) == quad, "a filter without a renderer is left alone");
            Assert.IsTrue(MeshOf(fresh) == quad, "the one left qualifying alone keeps its mesh");
            Assert.AreEqual(0, fresh.renderer.staticBatchIndex, "and is not batched");
            Object.DestroyImmediate(root);
        }

        [Test]
        public static void NullAndDestroyedObjectsInTheArrayAreSkipped()
        {
            Material material = GraphicsTestKit.NewMaterial("Listed");
            Mesh quad = MeshTestKit.Quad("ListedQuad");
            GameObject first = Drawn("ListedA", quad, material, null, Vector3.zero);
            GameObject second = Drawn("ListedB", quad, material, null, Vector3.right);
            GameObject gone = Drawn("ListedGone", quad, material, null, Vector3.up);
            Object.DestroyImmediate(gone);
            GameObject[] listed = { null, first, gone, second, null };

            NativeFixtures.BeginLogCapture();
            StaticBatchingUtility.Combine(listed, null);
            GraphicsTestKit.NothingLogged(NativeFixtures.EndLogCapture(), "skipping logs nothing");
            Mesh combined = MeshOf(first);
            Assert.IsTrue(combined != quad && combined == MeshOf(second), "the live two are combined");
            Assert.AreEqual(8, combined.vertexCount, "of their vertices only");
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            Object.DestroyImmediate(combined);
        }
    }
}
