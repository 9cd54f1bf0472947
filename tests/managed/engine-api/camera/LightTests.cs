using System;
using System.Collections.Generic;
using OrrexEngine;
using OrrexEngineGraphicsTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineLightingTests
{
    // Lights from script on the script lighting bundle: the values their
    // setters store, what marks the device record stale, cookies and flares,
    // and the scene's light list by kind and layer.
    public class LightTests
    {
        public static Light NewLight(string name, LightType type)
        {
            Light light = new GameObject(name).AddComponent<Light>();
            light.type = type;
            return light;
        }

        struct FloatCase
        {
            public string What;
            public Action<Light> Set;
            public Func<Light, float> Read;
            public float Expected;

            public FloatCase(string what, Action<Light> set, Func<Light, float> read, float expected)
            {
                What = what;
                Set = set;
                Read = read;
                Expected = expected;
            }
        }

        [Test]
        public static void SettersClampWhatTheEngineKeepsInRangeAndStoreTheRest()
        {
            Light light = NewLight("Values", LightType.Spot);
            FloatCase[] cases = {
                new FloatCase("intensity 12", l => l.intensity = 12f, l => l.intensity, 8f),
                new FloatCase("intensity -1", l => l.intensity = -1f, l => l.intensity, 0f),
                new FloatCase("range -5", l => l.range = -5f, l => l.range, 0f),
                new FloatCase("range NaN", l => l.range = float.NaN, l => l.range, 0f),
                new FloatCase("range 5", l => l.range = 5f, l => l.range, 5f),
                new FloatCase("spotAngle 200", l => l.spotAngle = 200f, l => l.spotAngle, 179f),
                new FloatCase("spotAngle 0", l => l.spotAngle = 0f, l => l.spotAngle, 1f),
                new FloatCase("shadowStrength -3", l => l.shadowStrength = -3f, l => l.shadowStrength, -3f),
                new FloatCase("legacyFloat1 5", l => l.legacyFloat1 = 5f, l => l.legacyFloat1, 0f),
                new FloatCase("legacyFloat2 5", l => l.legacyFloat2 = 5f, l => l.legacyFloat2, 0f),
            };
            foreach (FloatCase c in cases)
            {
                c.Set(light);
                Assert.AreEqual(c.Expected, c.Read(light), c.What);
            }
            light.color = new Color(2f, -1f, 0.5f, 1f);
            Assert.AreEqual(new Color(2f, -1f, 0.5f, 1f), light.color, "colour unclamped");
            light.legacyFlag = false;
            Assert.IsTrue(light.legacyFlag, "legacyFlag always reads true");
            light.shadows = LightShadows.Soft;
            Assert.AreEqual(LightShadows.Soft, light.shadows);
            light.renderMode = LightRenderMode.ForceVertex;
            Assert.AreEqual(LightRenderMode.ForceVertex, light.renderMode);
            light.cullingMask = -2;
            Assert.AreEqual(-2, light.cullingMask);
            light.type = (LightType)7;
            Assert.AreEqual(7, (int)light.type, "values outside the enum cross unchanged");
            Object.DestroyImmediate(light.gameObject);
        }

        [Test]
        public static void ShadowValuesStayAsSetUntilTheSpotAngleRunsTheCheck()
        {
            Light light = NewLight("Shadows", LightType.Spot);
            light.shadowBias = 20f;
            light.shadowSoftness = 0.5f;
            light.shadowSoftnessFade = 9f;
            Assert.AreEqual(20f, light.shadowBias, "stored directly");
            Assert.AreEqual(0.5f, light.shadowSoftness);
            Assert.AreEqual(9f, light.shadowSoftnessFade);
            light.range = 5f;
            Assert.AreEqual(20f, light.shadowBias, "the range setter runs no check");
            light.intensity = 2f;
            light.color = Color.red;
            Assert.AreEqual(20f, light.shadowBias, "nor do intensity and colour");
            light.spotAngle = 30f;
            Assert.AreEqual(10f, light.shadowBias, "the spot angle's check clamps it");
            Assert.AreEqual(1f, light.shadowSoftness);
            Assert.AreEqual(5f, light.shadowSoftnessFade);
            Object.DestroyImmediate(light.gameObject);
        }

        [Test]
        public static void TheLightingSettersMarkTheDeviceRecordStale()
        {
            // A directional light on the lit quad's layer, so drawing it builds the record.
            Light light = NewLight("Record", LightType.Directional);
            light.cullingMask = 1 << 8;
            Dictionary<string, Action> stale = new Dictionary<string, Action> {
                { "type", () => light.type = LightType.Directional },
                { "color", () => light.color = new Color(0.5f, 0.5f, 0.5f, 1f) },
                { "intensity", () => light.intensity = 0.5f },
                { "range", () => light.range = 3f },
                { "spotAngle", () => light.spotAngle = 45f },
                { "renderMode", () => light.renderMode = LightRenderMode.Auto },
            };
            Dictionary<string, Action> kept = new Dictionary<string, Action> {
                { "cullingMask", () => light.cullingMask = 1 << 8 },
                { "shadows", () => light.shadows = LightShadows.Hard },
                { "shadowBias", () => light.shadowBias = 0.5f },
            };
            foreach (KeyValuePair<string, Action> setter in stale)
            {
                NativeFixtures.PlayFrames(1);
                Assert.IsTrue(LightingFixtures.DeviceLightValid(light), "drawn: " + setter.Key);
                setter.Value();
                Assert.IsFalse(LightingFixtures.DeviceLightValid(light), setter.Key + " marks it stale");
            }
            foreach (KeyValuePair<string, Action> setter in kept)
            {
                NativeFixtures.PlayFrames(1);
                setter.Value();
                Assert.IsTrue(LightingFixtures.DeviceLightValid(light), setter.Key + " keeps it");
            }
            Object.DestroyImmediate(light.gameObject);
        }

        [Test]
        public static void CookiesOfTheWrongKindAreDroppedAndNullClears()
        {
            Light point = NewLight("Point", LightType.Point);
            Texture2D square = new Texture2D(4, 4);
            point.cookie = square;
            Assert.IsTrue(point.cookie == null, "a point light's cookie must be a cube map");
            Cubemap cube = new Cubemap(4, 5, false);
            point.cookie = cube;
            Assert.IsTrue(point.cookie == cube, "a cube map stays");
            point.cookie = null;
            Assert.IsTrue(point.cookie == null, "null clears");

            Light spot = NewLight("Spot", LightType.Spot);
            Texture2D tall = new Texture2D(4, 8);
            string[] log = NativeFixtures.CaptureLog(() => spot.cookie = tall);
            Assert.AreEqual(1, GraphicsTestKit.Count(log, "Spotlight cookies must be square (width and height must be equal)"), "logged once");
            Assert.IsTrue(spot.cookie == null, "and dropped");
            spot.cookie = square;
            Assert.IsTrue(spot.cookie == square, "a square texture stays on a spot light");
            Texture2D gone = new Texture2D(4, 4);
            Object.DestroyImmediate(gone);
            spot.cookie = gone;
            Assert.IsTrue(spot.cookie == null, "a destroyed texture clears it");

            foreach (Object made in new Object[] { point.gameObject, spot.gameObject, square, cube, tall })
                Object.DestroyImmediate(made);
        }

        [Test]
        public static void SettingTheStoredCookieAgainRecomputesNothing()
        {
            // The flare record holds the game object's layer from the last
            // recompute, so it shows whether one ran.
            Light spot = NewLight("Recomputed", LightType.Spot);
            Flare flare = LightingFixtures.NewFlare();
            spot.flare = flare;
            Texture2D first = new Texture2D(4, 4), second = new Texture2D(4, 4);
            spot.cookie = first;
            spot.gameObject.layer = 5;
            Assert.AreEqual(1 << 0, LightingFixtures.FlareRecordLayers(spot), "moving layers refreshes nothing");
            spot.cookie = first;
            Assert.AreEqual(1 << 0, LightingFixtures.FlareRecordLayers(spot), "the same cookie again recomputes nothing");
            spot.cookie = second;
            Assert.AreEqual(1 << 5, LightingFixtures.FlareRecordLayers(spot), "another cookie recomputes");
            foreach (Object made in new Object[] { spot.gameObject, first, second, flare })
                Object.DestroyImmediate(made);
        }

        [Test]
        public static void AFlareRoundTripsAndRefreshesTheRegisteredLightsEntry()
        {
            Light light = NewLight("Flared", LightType.Point);
            Assert.IsTrue(light.flare == null, "none at first");
            Assert.AreEqual(-1, LightingFixtures.FlareRecordFlare(light), "no entry without a flare");
            Flare flare = LightingFixtures.NewFlare();
            light.flare = flare;
            Assert.IsTrue(light.flare == flare, "round trip");
            Assert.AreEqual(flare.GetInstanceID(), LightingFixtures.FlareRecordFlare(light), "the entry shows it");
            light.flare = null;
            Assert.IsTrue(light.flare == null, "null clears");
            Assert.AreEqual(-1, LightingFixtures.FlareRecordFlare(light), "and removes the entry");
            Flare gone = LightingFixtures.NewFlare();
            light.flare = flare;
            Object.DestroyImmediate(gone);
            light.flare = gone;
            Assert.IsTrue(light.flare == null, "a destroyed flare clears the reference");
            light.enabled = false;
            light.flare = flare;
            Assert.IsTrue(light.flare == flare, "stored while disabled");
            Assert.AreEqual(-1, LightingFixtures.FlareRecordFlare(light), "with no entry");
            Object.DestroyImmediate(light.gameObject);
            Object.DestroyImmediate(flare);
        }

        [Test]
        public static void GetLightsFindsEnabledLightsByKindAndLayerInListOrder()
        {
            Light first = NewLight("First", LightType.Directional);
            Light second = NewLight("Second", LightType.Directional);
            Light point = NewLight("Lamp", LightType.Point);
            // Layer 10: the level's check script lights layer 8.
            foreach (Light light in new Light[] { first, second, point })
                light.cullingMask = 1 << 10;
            AssertLights(new Light[] { first, second }, Light.GetLights(LightType.Directional, 10), "layer 10");
            AssertLights(new Light[0], Light.GetLights(LightType.Directional, 11), "not in the mask");
            AssertLights(new Light[] { point }, Light.GetLights(LightType.Point, 10), "by kind");
            foreach (int layer in new int[] { 32, -1, 1000, int.MinValue })
                AssertLights(new Light[0], Light.GetLights(LightType.Directional, layer), "layer " + layer);
            first.enabled = false;
            AssertLights(new Light[] { second }, Light.GetLights(LightType.Directional, 10), "a disabled light is in none");
            first.enabled = true;
            AssertLights(new Light[] { second, first }, Light.GetLights(LightType.Directional, 10), "enabled again, it joins at the end");
            foreach (Light light in new Light[] { first, second, point })
                Object.DestroyImmediate(light.gameObject);
            AssertLights(new Light[0], Light.GetLights(LightType.Directional, 10), "gone");
        }

        [Test]
        public static void PixelLightCountIsTheCurrentQualityLevels()
        {
            QualitySettings.SetQualityLevel(1, false);
            Light.pixelLightCount = -4;
            Assert.AreEqual(-4, Light.pixelLightCount, "stored unchecked");
            Assert.AreEqual(-4, QualitySettings.pixelLightCount, "the level's");
            QualitySettings.pixelLightCount = 1;
            Assert.AreEqual(1, Light.pixelLightCount);
        }

        static void AssertLights(Light[] expected, Light[] actual, string what)
        {
            Assert.IsTrue(actual != null, what + ": never null");
            List<string> names = new List<string>();
            foreach (Light light in actual)
                names.Add(light.name);
            List<string> wanted = new List<string>();
            foreach (Light light in expected)
                wanted.Add(light.name);
            Assert.AreEqual(String.Join(",", wanted.ToArray()), String.Join(",", names.ToArray()), what);
            for (int i = 0; i < expected.Length; i++)
                Assert.IsTrue(actual[i] == expected[i], what + ": the same wrappers");
        }
    }
}
