using System;
using System.Collections;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineTerrainTests
{
    // The managed Terrain component: its settings, its registration, and the
    // culling passes run for a current camera, observed through the renderer
    // sets it keeps.
    public class TerrainCullingTests
    {
        const BindingFlags Private = BindingFlags.NonPublic | BindingFlags.Instance;

        static IList Sets(Terrain terrain)
        {
            return (IList)typeof(Terrain).GetField("m_CameraRenderers", Private).GetValue(terrain);
        }

        static int Pending(Terrain terrain)
        {
            return (int)typeof(Terrain).GetField("m_PendingChanges", Private).GetValue(terrain);
        }

        static Terrain NewTerrain(string name, Vector3 position, int layer)
        {
            TerrainData data = new TerrainData();
            data.size = new Vector3(32f, 8f, 32f);
            GameObject go = Terrain.CreateTerrainObject(data);
            go.name = name;
            go.layer = layer;
            go.transform.position = position;
            return (Terrain)go.GetComponent(typeof(Terrain));
        }

        static void Drop(Terrain terrain)
        {
            TerrainData data = terrain.terrainData;
            Object.DestroyImmediate(terrain.gameObject);
            Object.DestroyImmediate(data);
        }

        // One culling pass as the camera's cull runs it.
        static void Cull(Camera camera)
        {
            Camera.SetupCurrent(camera);
            try
            {
                Terrain.CullAllTerrains(camera.cullingMask);
            }
            finally
            {
                Camera.SetupCurrent(null);
            }
        }

        static Camera NewCamera(int cullingMask)
        {
            GameObject go = new GameObject("Terrain Test Camera");
            go.transform.position = new Vector3(16f, 30f, -20f);
            Camera camera = (Camera)go.AddComponent(typeof(Camera));
            camera.cullingMask = cullingMask;
            return camera;
        }

        [Test]
        public static void DefaultsAndTheSettingsThatClampOrShare()
        {
            Terrain terrain = NewTerrain("Defaults", Vector3.zero, 0);
            Assert.AreEqual(5000f, terrain.treeMaxDistance, "tree distance");
            Assert.AreEqual(50f, terrain.treeMeshDistance, "mesh distance");
            Assert.AreEqual(5f, terrain.treeCrossFadeLength, "cross-fade");
            Assert.AreEqual(50, terrain.treeMaxMeshCount, "mesh trees");
            Assert.AreEqual(80f, terrain.detailDistance, "detail distance");
            Assert.AreEqual(1f, terrain.detailDensity, "density");
            Assert.AreEqual(5f, terrain.pixelError, "pixel error");
            Assert.AreEqual(1000f, terrain.basemapSwitchDistance, "base-map distance");
            Assert.AreEqual(0, terrain.heightmapLodLimit, "lod limit");
            Assert.IsTrue(terrain.castShadows, "casts shadows");
            Assert.AreEqual(-1, terrain.lightmapIndex, "no lightmap");
            Assert.AreEqual(1024, terrain.lightmapSize, "lightmap size");
            Assert.IsTrue(terrain.drawTreesAndDetails, "trees and details");
            Assert.AreEqual(7, terrain.renderFlags, "everything drawn");

            terrain.detailDensity = 1.5f;
            Assert.AreEqual(1f, terrain.detailDensity, "1.5 keeps 1");
            terrain.detailDensity = -2f;
            Assert.AreEqual(0f, terrain.detailDensity, "-2 gives 0");
            terrain.lightmapSize = 0;
            Assert.AreEqual(1, terrain.lightmapSize, "0 gives 1");
            terrain.splatmapSwitchDistance = 250f;
            Assert.AreEqual(250f, terrain.basemapSwitchDistance, "one field");

            TerrainCollider collider = (TerrainCollider)terrain.GetComponent(typeof(TerrainCollider));
            Assert.IsTrue(collider.terrainData == terrain.terrainData, "both components share the data");
            Assert.IsTrue(terrain.terrainData.HasUser(terrain.gameObject), "the terrain is a user");
            Assert.IsTrue(Terrain.lastEnabledTerrain == terrain, "last enabled");
            terrain.enabled = false;
            Assert.IsTrue(Terrain.lastEnabledTerrain == null, "cleared on disable");
            Assert.IsFalse(terrain.terrainData.HasUser(terrain.gameObject), "no longer a user");
            terrain.enabled = true;
            Assert.IsTrue(Terrain.lastEnabledTerrain == terrain, "set again");
            Drop(terrain);
        }

        [Test]
        public static void SampledHeightsAreAboveTheTerrainsBase()
        {
            Terrain terrain = NewTerrain("Sampled", new Vector3(100f, 7f, 100f), 0);
            float[,] raised = new float[33, 33];
            for (int y = 0; y < 33; y++)
                for (int x = 0; x < 33; x++)
                    raised[y, x] = 0.5f;
            terrain.terrainData.SetHeights(0, 0, raised);
            Assert.AreEqual(4f, terrain.SampleHeightAt(new Vector3(116f, 0f, 116f)), "half of 8 m, the base's 7 not added");
            Drop(terrain);
        }

        [Test]
        public static void PassesKeepOneSetPerCameraAndTerrainInTheMask()
        {
            Terrain seen = NewTerrain("Seen", Vector3.zero, 0);
            Terrain hidden = NewTerrain("Hidden", new Vector3(32f, 0f, 0f), 9);
            seen.SetNeighbors(null, null, hidden, null);
            hidden.SetNeighbors(seen, null, null, null);
            Camera camera = NewCamera(1);
            Cull(camera);
            Assert.AreEqual(1, Sets(seen).Count, "a set for the camera");
            Assert.AreEqual(0, Sets(hidden).Count, "none outside the mask");
            object first = Sets(seen)[0];
            Cull(camera);
            Assert.AreEqual(1, Sets(seen).Count, "still one");
            Assert.IsTrue(Object.ReferenceEquals(first, Sets(seen)[0]), "the same set again");

            // Moved: disposed at the next pass and made again where it is now.
            seen.transform.position = new Vector3(0f, 0f, 5f);
            Cull(camera);
            Assert.AreEqual(1, Sets(seen).Count, "one again");
            Assert.IsFalse(Object.ReferenceEquals(first, Sets(seen)[0]), "a new set");

            // Age 100 stays, 101 goes.
            TerrainCameraRenderers set = (TerrainCameraRenderers)Sets(seen)[0];
            set.lastUsedFrame = Time.renderedFrameCount - 100;
            Cull(camera);
            Assert.IsTrue(Object.ReferenceEquals(set, Sets(seen)[0]), "age 100 stays");
            set.lastUsedFrame = Time.renderedFrameCount - 101;
            Cull(camera);
            Assert.IsFalse(Object.ReferenceEquals(set, Sets(seen)[0]), "age 101 released");
            Assert.AreEqual("TreeRenderer has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => set.treeRenderer.ReloadTrees()).Message, "its renderers freed");
            set = (TerrainCameraRenderers)Sets(seen)[0];
            set.lastUsedFrame = Time.renderedFrameCount + 1;
            Cull(camera);
            Assert.IsFalse(Object.ReferenceEquals(set, Sets(seen)[0]), "a counter that ran back releases");

            // A second camera gets its own set; a destroyed one loses it.
            Camera other = NewCamera(-1);
            Cull(other);
            Assert.AreEqual(2, Sets(seen).Count, "one per camera");
            Assert.AreEqual(1, Sets(hidden).Count, "the hidden terrain seen by the other camera");
            Object.DestroyImmediate(other.gameObject);
            Cull(camera);
            Assert.AreEqual(1, Sets(seen).Count, "the destroyed camera's set released");

            seen.renderFlags = 1;
            Cull(camera);

            GameObject lightObject = new GameObject("Terrain Shadow Light");
            Light light = (Light)lightObject.AddComponent(typeof(Light));
            seen.renderFlags = 5;
            Camera.SetupCurrent(camera);
            Terrain.CullAllTerrainsShadowCaster(light);
            Camera.SetupCurrent(null);

            seen.enabled = false;
            Assert.AreEqual(0, Sets(seen).Count, "disabling disposes");
            Object.DestroyImmediate(lightObject);
            Object.DestroyImmediate(camera.gameObject);
            Drop(seen);
            Drop(hidden);
        }

        // Trees are off at a distance of 0.001 and on just above, as the tree
        // renderer's last render shows.
        [Test]
        public static void TreesDrawOnlyBeyondTheOffDistance()
        {
            Terrain terrain = NewTerrain("Trees", Vector3.zero, 0);
            // A tree renderer draws only prototypes with materials.
            GameObject prefab = new GameObject("Tree Prefab");
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(-1f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 2f, 0f) };
            mesh.triangles = new int[] { 0, 2, 1 };
            ((MeshFilter)prefab.AddComponent(typeof(MeshFilter))).sharedMesh = mesh;
            Material material = new Material("Shader \"Test/Tree\" { SubShader { Pass { Color (0, 1, 0, 1) } } }");
            Renderer renderer = (Renderer)prefab.AddComponent("MeshRenderer");
            renderer.sharedMaterial = material;
            TreePrototype prototype = new TreePrototype();
            prototype.prefab = prefab;
            terrain.terrainData.treePrototypes = new TreePrototype[] { prototype };
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0f, 0.5f);
            tree.widthScale = 1f;
            tree.heightScale = 1f;
            tree.color = Color.white;
            tree.lightmapColor = Color.white;
            terrain.terrainData.treeInstances = new TreeInstance[] { tree };
            Camera camera = NewCamera(-1);

            terrain.treeMaxDistance = 0.001f;
            Cull(camera);
            TreeRenderer trees = ((TerrainCameraRenderers)Sets(terrain)[0]).treeRenderer;
            Assert.AreEqual(0f, TerrainFixtures.TreeRenderDistance(trees), "0.001: not rendered");
            terrain.treeMaxDistance = 0.0011f;
            Cull(camera);
            Assert.IsTrue(TerrainFixtures.TreeRenderDistance(trees) > 0f, "0.0011: rendered");

            // Renderers whose data is gone are released, and none are made.
            Object.DestroyImmediate(terrain.terrainData);
            Cull(camera);
            Assert.AreEqual(0, Sets(terrain).Count, "the data's loss releases the set");
            Assert.AreEqual("TreeRenderer has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => trees.ReloadTrees()).Message, "its renderers freed");

            Object.DestroyImmediate(camera.gameObject);
            Object.DestroyImmediate(terrain.gameObject);
            Object.DestroyImmediate(prefab);
            Object.DestroyImmediate(mesh);
            Object.DestroyImmediate(material);
        }

        [Test]
        public static void ChangesAreBatchedUntilThePassAndLightmapsFollow()
        {
            Terrain terrain = NewTerrain("Changed", Vector3.zero, 0);
            Camera camera = NewCamera(-1);
            Cull(camera);
            Assert.AreEqual(1, Sets(terrain).Count, "a set");

            terrain.OnTerrainChanged(TerrainChangedFlags.FlushNow | TerrainChangedFlags.TreesChanged);
            Assert.AreEqual(0, Sets(terrain).Count, "flushed at once");
            Assert.AreEqual(0, Pending(terrain), "nothing recorded");
            Cull(camera);
            terrain.OnTerrainChanged(TerrainChangedFlags.DetailsChanged | TerrainChangedFlags.TreesChanged);
            Assert.AreEqual(18, Pending(terrain), "16 | 2 recorded");
            Assert.AreEqual(1, Sets(terrain).Count, "kept");
            Cull(camera);
            Assert.AreEqual(0, Pending(terrain), "applied at the pass");

            // The data's notice reaches the component as the enum.
            terrain.terrainData.SetHeights(0, 0, new float[,] { { 0.5f } });
            Assert.AreEqual((int)TerrainChangedFlags.HeightsChanged, Pending(terrain) & (int)TerrainChangedFlags.HeightsChanged, "heard from the data");
            Cull(camera);

            TerrainCameraRenderers set = (TerrainCameraRenderers)Sets(terrain)[0];
            terrain.lightmapIndex = 1;
            Assert.AreEqual(1, set.terrainRenderer.lightmapIndex, "set on the renderers");
            Assert.AreEqual(1, set.detailRenderer.lightmapIndex, "details too");
            terrain.ShiftLightmapIndex(2);
            Assert.AreEqual(3, terrain.lightmapIndex, "1 shifted to 3");
            Assert.AreEqual(1, set.treeRenderer.lightmapIndex, "renderers already made keep theirs");

            // Adding to data without trees makes the tree renderers again.
            TreeRenderer before = set.treeRenderer;
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0f, 0.5f);
            tree.widthScale = 1f;
            tree.heightScale = 1f;
            terrain.AddTree(tree);
            Assert.IsFalse(Object.ReferenceEquals(before, set.treeRenderer), "replaced");
            TreeRenderer after = set.treeRenderer;
            terrain.AddTree(tree);
            Assert.IsTrue(Object.ReferenceEquals(after, set.treeRenderer), "with trees it injects");
            Assert.AreEqual(2, terrain.terrainData.treeInstances.Length, "two trees");
            terrain.RemoveTrees(new Vector2(0.5f, 0.5f), 0.1f, -1);
            Assert.AreEqual(0, terrain.terrainData.treeInstances.Length, "removed");
            terrain.ApplyDeferredHeightChanges();

            // Data that lost its user registers the terrain again.
            terrain.terrainData.RemoveUser(terrain.gameObject);
            Terrain.RebindAllTerrainData();
            Assert.IsTrue(terrain.terrainData.HasUser(terrain.gameObject), "rebound");

            Object.DestroyImmediate(camera.gameObject);
            Drop(terrain);
        }
    }
}
