using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineTerrainTests
{
    // The wind zone's values, the tree component and the terrain collider's data.
    public class TerrainComponentTests
    {
        [Test]
        public static void WindZoneValuesRoundTripWithoutClamping()
        {
            GameObject go = new GameObject("Wind");
            WindZone zone = (WindZone)go.AddComponent(typeof(WindZone));
            zone.mode = WindZoneMode.Spherical;
            zone.radius = -1f;
            zone.windMain = 1e6f;
            zone.windTurbulence = -3f;
            zone.windPulseMagnitude = 0.5f;
            zone.windPulseFrequency = 42f;
            Assert.AreEqual(WindZoneMode.Spherical, zone.mode, "mode");
            Assert.AreEqual(-1f, zone.radius, "radius -1 stays");
            Assert.AreEqual(1e6f, zone.windMain, "main");
            Assert.AreEqual(-3f, zone.windTurbulence, "turbulence");
            Assert.AreEqual(0.5f, zone.windPulseMagnitude, "magnitude");
            Assert.AreEqual(42f, zone.windPulseFrequency, "frequency");

            Tree tree = (Tree)go.AddComponent(typeof(Tree));
            tree.data = ScriptableObject.CreateInstance(typeof(ScriptableObject));
            Assert.IsTrue(tree.data == null, "this player keeps no tree data");

            Object.DestroyImmediate(go);
            Action[] calls =
            {
                () => { float f = zone.radius; }, () => zone.radius = 1f, () => { WindZoneMode m = zone.mode; },
                () => { float f = zone.windPulseFrequency; }, () => { ScriptableObject d = tree.data; }, () => tree.data = null,
            };
            for (int i = 0; i < calls.Length; i++)
                Assert.AreEqual("", Assert.Throws<NullReferenceException>(calls[i]).Message, "call " + i);
        }

        [Test]
        public static void TheColliderKeepsItsTerrainData()
        {
            TerrainData data = new TerrainData();
            data.size = new Vector3(32f, 4f, 32f);
            GameObject go = new GameObject("Terrain Collider");
            TerrainCollider collider = (TerrainCollider)go.AddComponent(typeof(TerrainCollider));
            Assert.IsTrue(collider.terrainData == null, "none at first");
            collider.terrainData = data;
            Assert.IsTrue(collider.terrainData == data, "round trip");
            Assert.IsTrue(collider.bounds.size.x > 31f, "built over the data (" + collider.bounds.size + ")");

            // A collider built joins the front of the heightmap's list, so a
            // rebuild of the first would put it before the second again.
            GameObject otherObject = new GameObject("Second Terrain Collider");
            TerrainCollider other = (TerrainCollider)otherObject.AddComponent(typeof(TerrainCollider));
            other.terrainData = data;
            Assert.IsTrue(TerrainFixtures.FirstHeightmapCollider(data) == other, "the second built last");
            collider.terrainData = data;
            Assert.IsTrue(collider.terrainData == data, "the same again");
            Assert.IsTrue(TerrainFixtures.FirstHeightmapCollider(data) == other, "the same data again builds nothing");
            Object.DestroyImmediate(otherObject);
            collider.terrainData = null;
            Assert.IsTrue(collider.terrainData == null, "cleared");

            // A destroyed data passes its instance ID and reads back as null.
            collider.terrainData = data;
            Object.DestroyImmediate(data);
            Assert.IsTrue(collider.terrainData == null, "destroyed data");
            Object.DestroyImmediate(go);
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => { TerrainData d = collider.terrainData; }).Message, "destroyed collider");
            Assert.AreEqual("", Assert.Throws<NullReferenceException>(() => collider.terrainData = null).Message, "destroyed collider set");
        }
    }
}
