using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineTerrainTests
{
    // A terrain data made by a script: its height grid, splat maps and
    // detail layers, with the block checks on every read and write.
    public class TerrainDataTests
    {
        const string HeightsOutside = "Trying to access out-of-bounds terrain height information.";

        [Test]
        public static void ANewDataIsThe33GridAndResolutionsRoundUp()
        {
            TerrainData data = new TerrainData();
            Assert.AreEqual(33, data.heightmapWidth, "width");
            Assert.AreEqual(33, data.heightmapHeight, "height");
            int[,] cases = { { 513, 513 }, { 100, 129 }, { 0, 33 }, { 50, 33 }, { 1000, 1025 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                Assert.AreEqual(cases[i, 1], data.GetAdjustedSize(cases[i, 0]), "adjusted " + cases[i, 0]);
                data.heightmapResolution = cases[i, 0];
                Assert.AreEqual(cases[i, 1], data.heightmapResolution, "resolution " + cases[i, 0]);
                Assert.AreEqual(cases[i, 1], data.heightmapWidth, "width after " + cases[i, 0]);
            }
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void SizeScalesAndHeightsClampAndRoundTrip()
        {
            TerrainData data = new TerrainData();
            data.size = new Vector3(64f, 10f, 64f);
            Assert.AreEqual(new Vector3(2f, 10f, 2f), data.heightmapScale, "scale");
            Assert.AreEqual(new Vector3(64f, 10f, 64f), data.size, "size");

            float[,] block = { { 1.5f, -0.2f, 0.5f } };
            data.SetHeights(4, 7, block);
            float[,] back = data.GetHeights(4, 7, 3, 1);
            Assert.AreEqual(1, back.GetLength(0), "rows");
            Assert.AreEqual(3, back.GetLength(1), "columns");
            Assert.AreEqual(1f, back[0, 0], "1.5 clamps to full height");
            Assert.AreEqual(0f, back[0, 1], "-0.2 clamps to 0");
            Assert.AreEqual(0.5f, back[0, 2], "0.5 exactly");
            Assert.AreEqual(5f, data.GetHeight(6, 7), "half of the 10 m height");
            Assert.AreEqual(10f, data.GetHeight(4, 7), "full height");

            // [y, x]: a column block lands in the rows.
            float[,] column = { { 0.25f }, { 0.75f } };
            data.SetHeightsDelayLOD(0, 0, column);
            float second = data.GetHeights(0, 0, 1, 2)[1, 0];
            Assert.IsTrue(Mathf.Abs(second - 0.75f) < 1f / 32766f, "second row (" + second + ")");
            Assert.AreEqual(0f, data.GetHeights(1, 0, 1, 1)[0, 0], "the next column untouched");
            data.ComputeDelayedLod();
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void HeightBlocksOutsideTheGridRaiseAndWriteNothing()
        {
            TerrainData data = new TerrainData();
            int w = data.heightmapWidth, h = data.heightmapHeight;
            Assert.AreEqual(w * h, data.GetHeights(0, 0, w, h).Length, "the full grid");
            int[,] reads = { { 0, 0, w + 1, h }, { 0, 0, w, h + 1 }, { -1, 0, 1, 1 }, { 0, -1, 1, 1 }, { 0, 0, -1, 1 },
                             { int.MaxValue, 0, 2, 1 } };
            for (int i = 0; i < reads.GetLength(0); i++)
            {
                OrrexException e = Assert.Throws<OrrexException>(() => data.GetHeights(reads[i, 0], reads[i, 1], reads[i, 2], reads[i, 3]));
                Assert.AreEqual(HeightsOutside, e.Message, "read " + i);
            }

            data.SetHeights(w - 1, h - 1, new float[,] { { 0.5f } });
            Assert.AreEqual(0.5f, data.GetHeights(w - 1, h - 1, 1, 1)[0, 0], "the last corner is accepted");
            ArgumentException edge = Assert.Throws<ArgumentException>(() => data.SetHeights(w, 0, new float[,] { { 1f } }));
            Assert.AreEqual("X or Y base out of bounds. Setting up to 34x1 while map size is 33x33", edge.Message, "reported");
            Assert.Throws<ArgumentException>(() => data.SetHeights(-1, 0, new float[,] { { 1f } }));
            Assert.Throws<ArgumentException>(() => data.SetHeights(0, h - 1, new float[2, 1]));
            Assert.Throws<NullReferenceException>(() => data.SetHeights(0, 0, null));
            // The delayed form checks natively.
            OrrexException delayed = Assert.Throws<OrrexException>(() => data.SetHeightsDelayLOD(w - 1, 0, new float[,] { { 1f, 1f } }));
            Assert.AreEqual(HeightsOutside, delayed.Message, "delayed");
            Assert.AreEqual(0f, data.GetHeights(0, 0, w, h)[0, w - 1], "nothing written by the refused blocks");
            Assert.AreEqual(0f, data.GetHeights(0, 0, 1, 1)[0, 0], "nor at the origin");
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void SplatResolutionsClampAndBlocksAreChecked()
        {
            TerrainData data = new TerrainData();
            int[,] cases = { { 5000, 2048 }, { 3, 16 }, { 64, 64 } };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                data.alphamapResolution = cases[i, 0];
                Assert.AreEqual(cases[i, 1], data.alphamapResolution, "alphamap " + cases[i, 0]);
                Assert.AreEqual(cases[i, 1], data.alphamapWidth, "width " + cases[i, 0]);
                Assert.AreEqual(cases[i, 1], data.alphamapHeight, "height " + cases[i, 0]);
                data.baseMapResolution = cases[i, 0];
                Assert.AreEqual(cases[i, 1], data.baseMapResolution, "base map " + cases[i, 0]);
            }
            Assert.AreEqual(0, data.alphamapLayers, "no layers");
            Assert.AreEqual(0, data.alphamapTextures.Length, "no alpha textures");
            Assert.IsTrue(data.GetAlphamapTexture(99) == null, "past the textures");
            Assert.IsTrue(data.GetAlphamapTexture(-1) == null, "before them");

            ArgumentException layers = Assert.Throws<ArgumentException>(() => data.SetAlphamaps(0, 0, new float[1, 1, 1]));
            Assert.AreEqual("Float array size wrong (layers should be 0)", layers.Message, "names the count");
            OrrexException outside = Assert.Throws<OrrexException>(() => data.SetAlphamaps(64, 0, new float[1, 1, 0]));
            Assert.AreEqual("Trying to access out-of-bounds terrain alphamap information.", outside.Message, "write");
            outside = Assert.Throws<OrrexException>(() => data.GetAlphamaps(0, 60, 4, 5));
            Assert.AreEqual("Trying to access out-of-bounds terrain alphamap information.", outside.Message, "read");
            float[,,] map = data.GetAlphamaps(0, 0, 4, 2);
            Assert.AreEqual(2, map.GetLength(0), "rows");
            Assert.AreEqual(4, map.GetLength(1), "columns");
            Assert.AreEqual(0, map.GetLength(2), "layers");
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void SplatLayersBlendThroughTheAlphamaps()
        {
            TerrainData data = new TerrainData();
            data.alphamapResolution = 16;
            SplatPrototype first = new SplatPrototype();
            Assert.AreEqual(new Vector2(15f, 15f), first.tileSize, "tile size");
            Assert.AreEqual(new Vector2(0f, 0f), first.tileOffset, "tile offset");
            first.texture = new Texture2D(4, 4);
            first.tileOffset = new Vector2(1f, 2f);
            SplatPrototype second = new SplatPrototype();
            second.tileSize = new Vector2(3f, 4f);
            data.splatPrototypes = new SplatPrototype[] { first, second };
            SplatPrototype[] back = data.splatPrototypes;
            Assert.AreEqual(2, back.Length, "two");
            Assert.IsFalse(Object.ReferenceEquals(back[0], first), "new managed objects");
            Assert.IsTrue(back[0].texture == first.texture, "texture");
            Assert.AreEqual(new Vector2(1f, 2f), back[0].tileOffset, "offset");
            Assert.IsTrue(back[1].texture == null, "no texture");
            Assert.AreEqual(new Vector2(3f, 4f), back[1].tileSize, "size");
            Assert.AreEqual(2, data.alphamapLayers, "layers");
            Assert.AreEqual(data.alphamapTextureCount, data.alphamapTextures.Length, "textures");
            Assert.IsTrue(data.alphamapTextureCount >= 1, "an alpha texture for the layers");

            float[,,] map = new float[2, 3, 2];
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++)
                {
                    map[y, x, 0] = 0.2f;
                    map[y, x, 1] = 0.8f;
                }
            data.SetAlphamaps(5, 6, map);
            float[,,] read = data.GetAlphamaps(5, 6, 3, 2);
            Assert.IsTrue(Mathf.Abs(read[1, 2, 1] - 0.8f) < 0.01f, "second layer read back (" + read[1, 2, 1] + ")");
            Assert.IsTrue(Mathf.Abs(read[0, 0, 0] - 0.2f) < 0.01f, "first layer read back (" + read[0, 0, 0] + ")");

            Assert.Throws<NullReferenceException>(() => data.splatPrototypes = null);
            NullReferenceException e = Assert.Throws<NullReferenceException>(() => data.splatPrototypes = new SplatPrototype[] { first, null });
            Assert.AreEqual("(null)", e.Message, "a null element");
            Assert.AreEqual(2, data.splatPrototypes.Length, "kept");
            Object.DestroyImmediate(first.texture);
            Object.DestroyImmediate(data);
        }

        [Test]
        public static void DetailLayersAndPrototypes()
        {
            TerrainData data = new TerrainData();
            DetailPrototype fresh = new DetailPrototype();
            Assert.AreEqual(new Color(67f / 255f, 249f / 255f, 42f / 255f, 1f), fresh.healthyColor, "healthy");
            Assert.AreEqual(new Color(205f / 255f, 188f / 255f, 26f / 255f, 1f), fresh.dryColor, "dry");
            Assert.AreEqual(1f, fresh.minWidth, "min width");
            Assert.AreEqual(2f, fresh.maxWidth, "max width");
            Assert.AreEqual(1f, fresh.minHeight, "min height");
            Assert.AreEqual(2f, fresh.maxHeight, "max height");
            Assert.AreEqual(0.1f, fresh.noiseSpread, "spread");
            Assert.AreEqual(0.1f, fresh.bendFactor, "bend");
            Assert.AreEqual(DetailRenderMode.Grass, fresh.renderMode, "mode 2");
            Assert.IsFalse(fresh.usePrototypeMesh, "no mesh");

            DetailPrototype grass = new DetailPrototype();
            grass.maxHeight = 3.5f;
            grass.dryColor = new Color(0.5f, 0.25f, 0.125f, 1f);
            grass.renderMode = DetailRenderMode.VertexLit;
            grass.prototypeTexture = new Texture2D(4, 4);
            DetailPrototype mesh = new DetailPrototype();
            mesh.usePrototypeMesh = true;
            mesh.prototype = new GameObject("Detail Mesh");
            data.detailPrototypes = new DetailPrototype[] { grass, mesh };
            DetailPrototype[] back = data.detailPrototypes;
            Assert.AreEqual(2, back.Length, "two");
            Assert.AreEqual(3.5f, back[0].maxHeight, "height");
            Assert.AreEqual(new Color(0.5f, 0.25f, 0.125f, 1f), back[0].dryColor, "colour");
            Assert.AreEqual(DetailRenderMode.VertexLit, back[0].renderMode, "mode");
            Assert.AreEqual(0.1f, back[0].noiseSpread, "spread kept");
            Assert.IsTrue(back[0].prototypeTexture == grass.prototypeTexture, "texture");
            Assert.IsTrue(back[1].usePrototypeMesh, "mesh flag");
            Assert.IsTrue(back[1].prototype == mesh.prototype, "prefab");

            data.SetDetailResolution(64, 16);
            Assert.AreEqual(64, data.detailResolution, "resolution");
            Assert.AreEqual(64, data.detailWidth, "width");
            Assert.AreEqual(64, data.detailHeight, "height");
            Assert.AreEqual(16, data.detailResolutionPerPatch, "per patch");
            int[,] counts = { { 3, 0, 7 }, { 300, 1, 0 } };
            data.SetDetailLayer(10, 20, 1, counts);
            int[,] read = data.GetDetailLayer(10, 20, 3, 2, 1);
            Assert.AreEqual(2, read.GetLength(0), "rows");
            Assert.AreEqual(7, read[0, 2], "a count");
            Assert.AreEqual(255, read[1, 0], "clamped to 255");
            Assert.AreEqual(0, data.GetDetailLayer(10, 20, 3, 2, 0)[0, 0], "the other layer empty");
            int[] supported = data.GetSupportedLayers(10, 20, 3, 2);
            Assert.AreEqual(1, supported.Length, "one layer there");
            Assert.AreEqual(1, supported[0], "layer 1");
            data.ResetDirtyDetails();

            const string DetailsOutside = "Trying to access out-of-bounds terrain detail information.";
            Assert.AreEqual(DetailsOutside, Assert.Throws<OrrexException>(() => data.GetDetailLayer(62, 0, 3, 1, 0)).Message, "read");
            Assert.AreEqual(DetailsOutside, Assert.Throws<OrrexException>(() => data.SetDetailLayer(0, -1, 0, new int[1, 1])).Message, "write");

            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => data.detailPrototypes = new DetailPrototype[] { null }).Message, "null element");
            Assert.AreEqual(2, data.detailPrototypes.Length, "kept");
            string[] log = NativeFixtures.CaptureLog(() => data.RemoveDetailPrototype(0));
            Assert.IsTrue(Logged(log, "only implemented in editor"), "detail removal logs");
            Assert.AreEqual(2, data.detailPrototypes.Length, "nothing removed");

            data.wavingGrassTint = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            data.wavingGrassStrength = 0.7f;
            data.wavingGrassAmount = 0.6f;
            data.wavingGrassSpeed = 0.3f;
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0.4f), data.wavingGrassTint, "tint");
            Assert.AreEqual(0.7f, data.wavingGrassStrength, "strength");
            Assert.AreEqual(0.6f, data.wavingGrassAmount, "amount");
            Assert.AreEqual(0.3f, data.wavingGrassSpeed, "speed");
            Object.DestroyImmediate(grass.prototypeTexture);
            Object.DestroyImmediate(mesh.prototype);
            Object.DestroyImmediate(data);
        }

        internal static bool Logged(string[] log, string text)
        {
            foreach (string line in log)
                if (line.Contains(text))
                    return true;
            return false;
        }
    }
}
