using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineLightingTests
{
    // The script lighting level's render settings from script: each fog
    // setter pushes the fog state to the device, the strengths refresh the
    // lights, and the skybox is kept only while its material lives.
    public class RenderSettingsTests
    {
        struct Setter
        {
            public string What;
            public Action Set;
            public Func<bool> RoundTrips;

            public Setter(string what, Action set, Func<bool> roundTrips)
            {
                What = what;
                Set = set;
                RoundTrips = roundTrips;
            }
        }

        [Test]
        public static void FogOffTurnsTheDevicesFogOffAndKeepsTheMode()
        {
            RenderSettings.fogMode = FogMode.ExponentialSquared;
            RenderSettings.fog = true;
            Assert.AreEqual(3, LightingFixtures.ActiveFogMode(), "on: the mode");
            RenderSettings.fog = false;
            Assert.IsFalse(RenderSettings.fog, "fog off");
            Assert.AreEqual(0, LightingFixtures.ActiveFogMode(), "off: 0");
            Assert.AreEqual(FogMode.ExponentialSquared, RenderSettings.fogMode, "the mode is kept");
            RenderSettings.fogMode = FogMode.Linear;
            Assert.AreEqual(0, LightingFixtures.ActiveFogMode(), "a mode set while off stays off");
            RenderSettings.fog = true;
            Assert.AreEqual(1, LightingFixtures.ActiveFogMode(), "and shows when it is on again");
            RenderSettings.fog = false;
        }

        [Test]
        public static void EveryFogSetterRoundTripsAndPushesTheFogState()
        {
            RenderSettings.fog = true;
            RenderSettings.fogMode = FogMode.Exponential;
            Color fogColour = new Color(0.25f, 0.5f, -1f, 2f), ambient = new Color(0.2f, 0.3f, 0.4f, 1f);
            Setter[] setters = {
                new Setter("fogMode", () => RenderSettings.fogMode = FogMode.Linear, () => RenderSettings.fogMode == FogMode.Linear),
                new Setter("fogDensity", () => RenderSettings.fogDensity = 0.125f, () => RenderSettings.fogDensity == 0.125f),
                new Setter("fogStartDistance", () => RenderSettings.fogStartDistance = -3f, () => RenderSettings.fogStartDistance == -3f),
                new Setter("fogEndDistance", () => RenderSettings.fogEndDistance = 250f, () => RenderSettings.fogEndDistance == 250f),
                new Setter("fogColor", () => RenderSettings.fogColor = fogColour, () => RenderSettings.fogColor == fogColour),
                new Setter("ambientLight", () => RenderSettings.ambientLight = ambient, () => RenderSettings.ambientLight == ambient),
            };
            foreach (Setter setter in setters)
            {
                LightingFixtures.SetActiveFogMode(99);
                setter.Set();
                Assert.IsTrue(setter.RoundTrips(), setter.What + " round trip");
                Assert.AreEqual((int)RenderSettings.fogMode, LightingFixtures.ActiveFogMode(), setter.What + " pushes the fog state");
            }
            Vector4 distances;
            Color colour;
            LightingFixtures.GetDeviceFog(out distances, out colour);
            Assert.AreEqual(new Vector4(-3f, 250f, 0.125f, 0f), distances, "start, end and density on the device");
            Assert.AreEqual(fogColour, colour, "the colour on the device, gamma space");
            RenderSettings.fog = false;
        }

        [Test]
        public static void TheStrengthsRefreshTheLightsFlares()
        {
            Light light = LightTests.NewLight("Strengths", LightType.Point);
            Flare flare = LightingFixtures.NewFlare();
            light.flare = flare;
            RenderSettings.flareStrength = 0.25f;
            Assert.AreEqual(0.25f, RenderSettings.flareStrength);
            Assert.AreEqual(0.25f, LightingFixtures.FlareRecordBrightness(light), "the flare shows the new strength");
            light.gameObject.layer = 8;
            Assert.AreEqual(1 << 0, LightingFixtures.FlareRecordLayers(light), "not refreshed yet");
            RenderSettings.haloStrength = 0.75f;
            Assert.AreEqual(0.75f, RenderSettings.haloStrength);
            Assert.AreEqual(1 << 8, LightingFixtures.FlareRecordLayers(light), "the halo strength refreshes every light");
            RenderSettings.flareStrength = 1f;
            RenderSettings.haloStrength = 0.5f;
            Object.DestroyImmediate(light.gameObject);
            Object.DestroyImmediate(flare);
        }

        [Test]
        public static void TheSkyboxIsKeptOnlyWhileItsMaterialLives()
        {
            Material sky = new Material(Shader.Find("RenderChecks/Color"));
            RenderSettings.skybox = sky;
            Assert.IsTrue(RenderSettings.skybox == sky, "round trip");
            RenderSettings.skybox = null;
            Assert.IsTrue(RenderSettings.skybox == null, "null clears");
            Material gone = new Material(sky);
            Object.DestroyImmediate(gone);
            RenderSettings.skybox = gone;
            Assert.IsTrue(RenderSettings.skybox == null, "a destroyed material stores none");
            RenderSettings.skybox = sky;
            Object.DestroyImmediate(sky);
            Assert.IsTrue(RenderSettings.skybox == null, "one destroyed later reads back as null");
        }
    }
}
