using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineTerrainTests
{
    // Hears what its terrain data changes.
    public class TerrainChangeListener : MonoBehaviour
    {
        public int heard;
        public int calls;

        void OnTerrainChanged(TerrainChangedFlags flags)
        {
            heard |= (int)flags;
            calls++;
        }
    }

    // Trees and their prototypes, the users of a terrain data and the
    // notices they hear, and destroyed data.
    public class TerrainTreeTests
    {
        static TreeInstance Tree(float x, float z, int index)
        {
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(x, 0f, z);
            tree.widthScale = 1f;
            tree.heightScale = 2f;
            tree.color = Color.white;
            tree.lightmapColor = Color.white;
            tree.index = index;
            return tree;
        }

        [Test]
        public static void TreeInstancesCopyAsRecordsAndColoursAsColor32()
        {
            TreeInstance tree = new TreeInstance();
            Color written = new Color(0.3f, 0.6f, 0.9f, 0.5f);
            tree.color = written;
            Color32 stored = written;
            Assert.AreEqual((Color)stored, tree.color, "the Color32 conversion");
            Assert.IsFalse(written == tree.color, "not the value written");
            tree.lightmapColor = Color.red;
            Assert.AreEqual(Color.red, tree.lightmapColor, "lightmap colour");

            TerrainData data = new TerrainData();
            GameObject prefab = new GameObject("Tree Prefab");
            TreePrototype prototype = new TreePrototype();
            Assert.IsTrue(prototype.prefab == null, "no prefab");
            Assert.AreEqual(0f, prototype.bendFactor, "bend 0");
            prototype.prefab = prefab;
            prototype.bendFactor = 0.25f;
            data.treePrototypes = new TreePrototype[] { prototype };
            TreePrototype[] prototypes = data.treePrototypes;
            Assert.AreEqual(1, prototypes.Length, "one prototype");
            Assert.IsTrue(prototypes[0].prefab == prefab, "prefab");
            Assert.AreEqual(0.25f, prototypes[0].bendFactor, "bend");

            Assert.IsFalse(data.HasTreeInstances(), "no trees yet");
            TreeInstance a = Tree(0.25f, 0.25f, 0);
            a.scratchValue = 7f;
            a.color = written;
            data.treeInstances = new TreeInstance[] { a, Tree(0.75f, 0.75f, 0) };
            TreeInstance[] back = data.treeInstances;
            Assert.AreEqual(2, back.Length, "two trees");
            Assert.IsTrue(data.HasTreeInstances(), "trees");
            Assert.AreEqual(0.25f, back[0].position.x, "x");
            Assert.AreEqual(2f, back[0].heightScale, "height scale");
            Assert.AreEqual(tree.color, back[0].color, "colour copied");
            Assert.AreEqual(7f, back[0].scratchValue, "the trailing word carried");

            TreeInstance added = Tree(0.5f, 0.5f, 0);
            data.AddTree(ref added);
            Assert.AreEqual(3, data.treeInstances.Length, "appended");
            Assert.AreEqual(1, data.RemoveTrees(new Vector2(0.25f, 0.25f), 0.01f, -1), "one near (0.25, 0.25)");
            Assert.AreEqual(0, data.RemoveTrees(new Vector2(0.75f, 0.75f), 0.01f, 5), "another prototype only");
            Assert.AreEqual(2, data.treeInstances.Length, "two left");
            data.RecalculateTreePositions();
            data.RefreshPrototypes();

            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => data.treePrototypes = new TreePrototype[] { prototype, null }).Message, "null element");
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => data.treePrototypes = null).Message, "null array");
            Assert.IsTrue(data.treePrototypes[0].prefab == prefab && data.treePrototypes.Length == 1, "prototypes kept");
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => data.treeInstances = null).Message, "null instances");
            Assert.AreEqual(2, data.treeInstances.Length, "instances kept");
            string[] log = NativeFixtures.CaptureLog(() => data.RemoveTreePrototype(0));
            Assert.IsTrue(TerrainDataTests.Logged(log, "only implemented in editor"), "tree prototype removal logs");
            Assert.AreEqual(1, data.treePrototypes.Length, "nothing removed");
            Object.DestroyImmediate(prefab);
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void UsersHearHeightAndTreeChanges()
        {
            TerrainData data = new TerrainData();
            GameObject user = new GameObject("Terrain User");
            TerrainChangeListener listener = (TerrainChangeListener)user.AddComponent(typeof(TerrainChangeListener));
            Assert.IsFalse(data.HasUser(user), "not yet");
            data.AddUser(user);
            data.AddUser(null);
            Assert.IsTrue(data.HasUser(user), "a user");

            data.SetHeights(0, 0, new float[,] { { 0.5f } });
            Assert.IsTrue((listener.heard & (int)TerrainChangedFlags.HeightsChanged) != 0, "the heights bit (heard " + listener.heard + ")");
            listener.heard = 0;
            data.treeInstances = new TreeInstance[0];
            Assert.AreEqual((int)TerrainChangedFlags.TreesChanged, listener.heard & (int)TerrainChangedFlags.TreesChanged, "the trees bit");

            data.RemoveUser(user);
            Assert.IsFalse(data.HasUser(user), "removed");
            int calls = listener.calls;
            data.SetHeights(0, 0, new float[,] { { 0.25f } });
            Assert.AreEqual(calls, listener.calls, "no longer told");
            Object.DestroyImmediate(user);
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void DestroyedDataRaisesWithAnEmptyMessage()
        {
            TerrainData data = new TerrainData();
            Object.DestroyImmediate(data);
            Action[] calls =
            {
                () => { int n = data.heightmapWidth; }, () => data.heightmapResolution = 65,
                () => data.GetHeights(0, 0, 1, 1), () => data.SetHeightsDelayLOD(0, 0, new float[1, 1]),
                () => data.GetAdjustedSize(10), () => { Vector3 s = data.size; }, () => data.size = Vector3.one,
                () => data.GetInterpolatedNormal(0.5f, 0.5f), () => data.GetSteepness(0.5f, 0.5f),
                () => data.GetAlphamaps(0, 0, 1, 1), () => data.GetAlphamapTexture(0),
                () => { SplatPrototype[] p = data.splatPrototypes; }, () => data.splatPrototypes = new SplatPrototype[0],
                () => data.GetDetailLayer(0, 0, 1, 1, 0), () => { DetailPrototype[] p = data.detailPrototypes; },
                () => { TreeInstance[] t = data.treeInstances; }, () => data.treeInstances = new TreeInstance[0],
                () => data.HasTreeInstances(), () => data.RemoveTrees(Vector2.zero, 1f, -1),
                () => data.AddUser(null), () => { float f = data.wavingGrassSpeed; },
            };
            for (int i = 0; i < calls.Length; i++)
            {
                NullReferenceException e = null;
                try
                {
                    calls[i]();
                }
                catch (NullReferenceException raised)
                {
                    e = raised;
                }
                Assert.IsTrue(e != null, "call " + i + " raises");
                Assert.AreEqual("", e.Message, "call " + i);
            }
        }
    }
}
