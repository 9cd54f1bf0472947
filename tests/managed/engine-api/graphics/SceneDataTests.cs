using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineGraphicsTests
{
    // Lightmap settings, light probes, LOD and light-probe groups and the
    // occlusion components from script.
    public class SceneDataTests
    {
        [Test]
        public static void LightmapsReadBackAsNewPairs()
        {
            LightmapData[] saved = LightmapSettings.lightmaps;
            Texture2D far = new Texture2D(4, 4);
            Texture2D near = new Texture2D(4, 4);
            LightmapData both = new LightmapData();
            both.lightmap = far;
            both.indirectLightmap = near;
            LightmapData farOnly = new LightmapData();
            farOnly.primaryLightmap = far;
            Assert.AreEqual(far, farOnly.lightmap, "lightmap and primaryLightmap are one field");
            LightmapSettings.lightmaps = new LightmapData[] { both, farOnly, null };

            LightmapData[] read = LightmapSettings.lightmaps;
            Assert.AreEqual(3, read.Length);
            Assert.IsTrue(!Object.ReferenceEquals(both, read[0]), "new objects");
            Assert.AreEqual(far, read[0].lightmap, "the main texture");
            Assert.AreEqual(near, read[0].indirectLightmap, "the indirect texture");
            Assert.AreEqual(far, read[1].lightmap);
            Assert.IsTrue(read[1].indirectLightmap == null, "a null indirect texture reads back null");
            Assert.IsTrue(read[2].lightmap == null && read[2].indirectLightmap == null, "a null element: no textures");

            Object.DestroyImmediate(near);
            Assert.IsTrue(LightmapSettings.lightmaps[0].indirectLightmap == null, "a destroyed texture reads back null");
            LightmapSettings.lightmaps = null;
            Assert.AreEqual(0, LightmapSettings.lightmaps.Length, "a null array: no lightmaps");
            LightmapSettings.lightmaps = saved;

            ColorSpace baked = LightmapSettings.bakedColorSpace;
            LightmapSettings.bakedColorSpace = (ColorSpace)1;
            Assert.AreEqual(baked, LightmapSettings.bakedColorSpace, "the setter changes nothing");
            LightmapsMode mode = LightmapSettings.lightmapsMode;
            LightmapSettings.lightmapsMode = LightmapsMode.Directional;
            Assert.AreEqual(LightmapsMode.Directional, LightmapSettings.lightmapsMode, "round trip");
            LightmapSettings.lightmapsMode = mode;
        }

        [Test]
        public static void ProbesAnswerTheirDataAndCheckTheirArrays()
        {
            LightProbes saved = LightmapSettings.lightProbes;
            LightProbes probes = LightingFixtures.NewLightProbes();
            LightmapSettings.lightProbes = probes;
            Assert.AreEqual(probes, LightmapSettings.lightProbes, "the scene's probes");
            Assert.AreEqual(4, probes.count);
            Assert.IsTrue(probes.cellCount > 0, "cells");
            Vector3[] positions = probes.positions;
            float[] coefficients = probes.coefficients;
            Assert.AreEqual(4, positions.Length);
            Assert.AreEqual(4 * 27, coefficients.Length);
            Assert.AreEqual(2f * 100f + 5f, coefficients[2 * 27 + 5], "probe 2, coefficient 5");

            float[] at = new float[27];
            for (int p = 0; p < 4; p++)
            {
                probes.GetInterpolatedLightProbe(positions[p], null, at);
                for (int k = 0; k < 27; k++)
                    Assert.IsTrue(Math.Abs(p * 100f + k - at[k]) < 1e-3f, "at probe " + p + ", coefficient " + k + ": " + at[k]);
            }

            foreach (int length in new int[] { 4 * 27 - 1, 4 * 27 + 1, 0 })
            {
                ArgumentException raised = Assert.Throws<ArgumentException>(() => probes.coefficients = new float[length]);
                Assert.AreEqual("Coefficients array must have probeCount*9*3 elements", raised.Message, length + " floats");
            }
            Assert.Throws<ArgumentException>(() => probes.coefficients = null);
            Assert.AreEqual(2f * 100f + 5f, probes.coefficients[2 * 27 + 5], "nothing changed");
            float[] replaced = new float[4 * 27];
            replaced[27] = 7f;
            probes.coefficients = replaced;
            Assert.AreEqual(7f, probes.coefficients[27], "replaced");

            Assert.Throws<ArgumentException>(() => probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[26]));
            LightmapSettings.lightProbes = saved;
            Object.DestroyImmediate(probes);
            Assert.IsTrue(LightmapSettings.lightProbes == saved, "restored");
            ArgumentException shortFirst = Assert.Throws<ArgumentException>(
                () => probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[26]));
            Assert.AreEqual("Coefficients array must have 9*3 elements", shortFirst.Message, "checked before the probes");
            foreach (Action call in new Action[] {
                () => { int n = probes.count; },
                () => { int n = probes.cellCount; },
                () => { Vector3[] v = probes.positions; },
                () => { float[] c = probes.coefficients; },
                () => probes.coefficients = new float[0],
                () => probes.GetInterpolatedLightProbe(Vector3.zero, null, new float[27]) })
            {
                NullReferenceException gone = Assert.Throws<NullReferenceException>(call);
                Assert.AreEqual("", gone.Message, "the missing-object failure");
            }
        }

        [Test]
        public static void GroupsKeepTheirValuesUntilTheyRegister()
        {
            GameObject holder = new GameObject("LOD group");
            holder.active = false;
            LODGroup group = (LODGroup)holder.AddComponent(typeof(LODGroup));
            Assert.AreEqual(3, group.lodCount, "a new group's three levels");
            LightingFixtures.SetLODLevels(group, new float[0]);
            Assert.AreEqual(0, group.lodCount, "no levels");
            LightingFixtures.SetLODLevels(group, new float[] { 0.5f });
            Assert.AreEqual(1, group.lodCount);
            group.size = 4f;
            group.localReferencePoint = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(4f, group.size, "kept while unregistered");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), group.localReferencePoint);
            Assert.AreEqual(-1f, LightingFixtures.LODRecordDistance(group), "no record yet");
            holder.active = true;
            Assert.AreEqual(8f, LightingFixtures.LODRecordDistance(group), "the size set before, used on registering");
            group.size = 2f;
            Assert.AreEqual(4f, LightingFixtures.LODRecordDistance(group), "a registered group is refreshed");

            LightProbeGroup probeGroup = (LightProbeGroup)holder.AddComponent(typeof(LightProbeGroup));
            probeGroup.probePositions = new Vector3[] { Vector3.one };
            Vector3[] first = probeGroup.probePositions;
            Assert.AreEqual(0, first.Length, "empty whatever was set");
            Assert.IsTrue(!Object.ReferenceEquals(first, probeGroup.probePositions), "a new array each time");

            Object.DestroyImmediate(probeGroup);
            Assert.AreEqual(0, probeGroup.probePositions.Length, "not even resolved");
            Object.DestroyImmediate(group);
            foreach (Action call in new Action[] {
                () => { float s = group.size; }, () => group.size = 1f, () => { int n = group.lodCount; },
                () => { Vector3 p = group.localReferencePoint; }, () => group.localReferencePoint = Vector3.zero })
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(call).Message, "a destroyed group");
            Object.DestroyImmediate(holder);
        }

        [Test]
        public static void OcclusionComponentsStoreTheirValues()
        {
            GameObject holder = new GameObject("Occlusion");
            OcclusionArea area = (OcclusionArea)holder.AddComponent(typeof(OcclusionArea));
            area.size = new Vector3(4f, 5f, 6f);
            area.center = new Vector3(-1f, 0.5f, 2f);
            Assert.AreEqual(new Vector3(4f, 5f, 6f), area.size);
            Assert.AreEqual(new Vector3(-1f, 0.5f, 2f), area.center);

            OcclusionPortal portal = (OcclusionPortal)holder.AddComponent(typeof(OcclusionPortal));
            Assert.AreEqual(-1, LightingFixtures.PortalIndex(portal), "no occlusion data: not registered");
            string[] log = NativeFixtures.CaptureLog(() => portal.open = false);
            GraphicsTestKit.NothingLogged(log, "an unregistered portal only stores the flag");
            Assert.IsFalse(portal.open, "stored");

            Object.DestroyImmediate(area);
            Object.DestroyImmediate(portal);
            foreach (Action call in new Action[] {
                () => { Vector3 v = area.size; }, () => area.size = Vector3.one,
                () => { Vector3 v = area.center; }, () => area.center = Vector3.one,
                () => { bool o = portal.open; }, () => portal.open = true })
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(call).Message, "a destroyed component");
            Object.DestroyImmediate(holder);
        }
    }
}
