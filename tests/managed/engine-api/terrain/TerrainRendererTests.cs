using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineTerrainTests
{
    // The renderer handles over a script's terrain data: what they own, the
    // render steps on a live camera, and what a freed handle or a missing
    // camera does.
    public class TerrainRendererTests
    {
        static Camera NewCamera(string name)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(16f, 20f, -10f);
            return (Camera)go.AddComponent(typeof(Camera));
        }

        static TerrainData NewData()
        {
            TerrainData data = new TerrainData();
            data.size = new Vector3(32f, 8f, 32f);
            return data;
        }

        [Test]
        public static void TheTerrainRendererStepsAndItsFields()
        {
            TerrainData data = NewData();
            Camera camera = NewCamera("Terrain Camera");
            TerrainRenderer renderer = new TerrainRenderer(0, data, Vector3.zero, 3);
            TerrainRenderer neighbour = new TerrainRenderer(0, data, new Vector3(32f, 0f, 0f), 3);
            Assert.IsTrue(renderer.terrainData == data, "data");
            Assert.AreEqual(3, renderer.lightmapIndex, "lightmap index");
            renderer.SetLightmapSize(4096);
            Assert.AreEqual(3, renderer.lightmapIndex, "the lightmap size changes nothing");
            renderer.lightmapIndex = 7;
            Assert.AreEqual(7, renderer.lightmapIndex, "index set");

            renderer.SetNeighbors(null, null, neighbour, null);
            neighbour.SetNeighbors(renderer, null, null, null);
            renderer.RenderStep1(camera, 10, 5f, 1000f, 0);
            neighbour.RenderStep1(camera, -1, 5f, 1000f, 0);
            renderer.RenderStep2();
            neighbour.RenderStep2();
            renderer.RenderStep3(camera, 0, true);
            neighbour.RenderStep3(camera, 0, false);
            renderer.ReloadBounds();
            renderer.ReloadPrecomputedError();
            renderer.ReloadAll();

            renderer.terrainData = null;
            Assert.IsTrue(renderer.terrainData == null, "cleared");
            renderer.terrainData = data;

            neighbour.Dispose();
            neighbour.Dispose();
            Assert.AreEqual("TerrainRenderer has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => neighbour.ReloadAll()).Message, "after Dispose");
            Assert.AreEqual("TerrainRenderer has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => { int i = neighbour.lightmapIndex; }).Message, "a field after Dispose");
            // A freed neighbour counts as none.
            renderer.SetNeighbors(neighbour, null, null, null);

            GameObject gone = camera.gameObject;
            Object.DestroyImmediate(gone);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => renderer.RenderStep1(camera, 10, 5f, 1000f, 0)).Message, "destroyed camera, step 1");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => renderer.RenderStep3(camera, 0, true)).Message, "destroyed camera, step 3");
            Assert.Throws<NullReferenceException>(() => renderer.RenderStep3(null, 0, true));
            renderer.Dispose();
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void TheDetailRendererOverADataThatGoes()
        {
            TerrainData data = NewData();
            data.SetDetailResolution(32, 8);
            DetailPrototype grass = new DetailPrototype();
            grass.prototypeTexture = new Texture2D(4, 4);
            data.detailPrototypes = new DetailPrototype[] { grass };
            data.SetDetailLayer(0, 0, 0, new int[,] { { 4, 4 }, { 4, 4 } });
            Camera camera = NewCamera("Detail Camera");
            DetailRenderer details = new DetailRenderer(data, Vector3.zero, -1);
            Assert.AreEqual(-1, details.lightmapIndex, "index");
            details.lightmapIndex = 2;
            Assert.AreEqual(2, details.lightmapIndex, "set");
            details.Render(camera, 80f, 0, 1f);
            details.ReloadDirtyDetails();
            details.ReloadAllDetails();
            details.Render(camera, 80f, 0, 1f);
            Object.DestroyImmediate(data);
            details.Render(camera, 80f, 0, 1f);
            Object.DestroyImmediate(camera.gameObject);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => details.Render(camera, 80f, 0, 1f)).Message, "destroyed camera");
            details.Dispose();
            details.Dispose();
            Assert.AreEqual("DetailRenderer has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => details.ReloadAllDetails()).Message, "after Dispose");
            Object.DestroyImmediate(grass.prototypeTexture);
        }

        [Test]
        public static void TheTreeRendererTakesSixteenLightsAndNeedsItsCamera()
        {
            TerrainData data = NewData();
            Camera camera = NewCamera("Tree Camera");
            TreeRenderer trees = new TreeRenderer(data, Vector3.zero, 5);
            Assert.AreEqual(5, trees.lightmapIndex, "index");
            Light[] lights = new Light[20];
            for (int i = 0; i < lights.Length; i++)
                lights[i] = (Light)new GameObject("Tree Light " + i).AddComponent(typeof(Light));
            Object.DestroyImmediate(lights[2].gameObject);
            trees.Render(camera, lights, 50f, 5000f, 5f, 50, 0);
            trees.Render(camera, null, 50f, 5000f, 5f, -1, 0);
            TreeInstance tree = new TreeInstance();
            tree.position = new Vector3(0.5f, 0f, 0.5f);
            tree.widthScale = 1f;
            tree.heightScale = 1f;
            trees.InjectTree(ref tree);
            trees.RemoveTrees(new Vector3(0.5f, 0f, 0.5f), 1f, -1);
            trees.ReloadTrees();
            trees.InvalidateImposters();
            trees.RenderShadowCasters(lights[0], camera, 100f, 50, 0);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => trees.RenderShadowCasters(lights[2], camera, 100f, 50, 0)).Message, "destroyed light");

            Object.DestroyImmediate(camera.gameObject);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => trees.Render(camera, lights, 50f, 5000f, 5f, 50, 0)).Message, "destroyed camera");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => trees.RenderShadowCasters(lights[0], camera, 100f, 50, 0)).Message, "shadow casters, destroyed camera");
            trees.Cleanup();
            trees.Cleanup();
            Assert.AreEqual("TreeRenderer has already been disposed.",
                            Assert.Throws<NullReferenceException>(() => trees.ReloadTrees()).Message, "after Cleanup");
            TerrainRenderer alone = new TerrainRenderer(0, data, Vector3.zero, 0);
            alone.SetNeighbors(null, null, null, null);
            alone.Dispose();

            Object.DestroyImmediate(data);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => new TreeRenderer(data, Vector3.zero, 0)).Message, "over destroyed data");
            foreach (Light light in lights)
                if (light != null)
                    Object.DestroyImmediate(light.gameObject);
        }
    }
}
