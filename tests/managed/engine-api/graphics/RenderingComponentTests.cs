using System;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineLightingTests
{
    // Projectors, lens flares and skyboxes from script: their fields, the
    // legacy aliases, and references to materials and flares that die.
    public class RenderingComponentTests
    {
        [Test]
        public static void EveryProjectorFieldIsStoredAsGiven()
        {
            Projector projector = new GameObject("Projector").AddComponent<Projector>();
            projector.nearClipPlane = -1f;
            projector.farClipPlane = -2f;
            projector.fieldOfView = -30f;
            projector.aspectRatio = -0.5f;
            projector.orthographicSize = -4f;
            projector.ignoreLayers = -8;
            projector.orthographic = true;
            Assert.AreEqual(-1f, projector.nearClipPlane);
            Assert.AreEqual(-2f, projector.farClipPlane);
            Assert.AreEqual(-30f, projector.fieldOfView);
            Assert.AreEqual(-0.5f, projector.aspectRatio);
            Assert.AreEqual(-4f, projector.orthographicSize);
            Assert.AreEqual(-8, projector.ignoreLayers);
            Assert.IsTrue(projector.orthographic, "orthographic");
            Assert.IsTrue(projector.legacyOrthographic, "the alias reads orthographic");
            projector.legacyOrthographic = false;
            Assert.IsFalse(projector.orthographic, "and writes it");
            projector.legacyOrthographicSize = 7f;
            Assert.AreEqual(7f, projector.orthographicSize, "legacyOrthographicSize writes orthographicSize");
            projector.orthographicSize = 9f;
            Assert.AreEqual(9f, projector.legacyOrthographicSize, "and reads it");
            Object.DestroyImmediate(projector.gameObject);
        }

        [Test]
        public static void AProjectorsMaterialReadsNullOnceItIsGone()
        {
            Projector projector = new GameObject("Projecting").AddComponent<Projector>();
            Material material = new Material(Shader.Find("RenderChecks/Color"));
            projector.material = material;
            Assert.IsTrue(projector.material == material, "round trip");
            Object.DestroyImmediate(material);
            Assert.IsTrue(projector.material == null, "destroyed afterwards");
            Material gone = new Material(Shader.Find("RenderChecks/Color"));
            Object.DestroyImmediate(gone);
            projector.material = gone;
            Assert.IsTrue(projector.material == null, "destroyed before");
            projector.material = null;
            Assert.IsTrue(projector.material == null, "null clears");
            Object.DestroyImmediate(projector.gameObject);
        }

        [Test]
        public static void ALensFlaresSettersRefreshItsEntry()
        {
            LensFlare lensFlare = new GameObject("Lens").AddComponent<LensFlare>();
            Flare flare = LightingFixtures.NewFlare();
            lensFlare.flare = flare;
            Assert.IsTrue(lensFlare.flare == flare, "round trip");
            Assert.AreEqual(flare.GetInstanceID(), LightingFixtures.FlareRecordFlare(lensFlare), "registered with it");
            lensFlare.brightness = 3.5f;
            Assert.AreEqual(3.5f, lensFlare.brightness);
            Assert.AreEqual(3.5f, LightingFixtures.FlareRecordBrightness(lensFlare), "the entry takes the brightness");
            Color colour = new Color(1.5f, -1f, 0.5f, 1f);
            lensFlare.color = colour;
            Assert.AreEqual(colour, lensFlare.color, "unclamped");
            Color entry;
            LightingFixtures.GetFlareRecordColor(lensFlare, out entry);
            Assert.AreEqual(colour, entry, "and so does its colour");
            lensFlare.flare = null;
            Assert.IsTrue(lensFlare.flare == null, "null clears");
            Assert.AreEqual(0, LightingFixtures.FlareRecordFlare(lensFlare), "the entry draws none");
            Flare gone = LightingFixtures.NewFlare();
            Object.DestroyImmediate(gone);
            lensFlare.flare = gone;
            Assert.IsTrue(lensFlare.flare == null, "a destroyed flare is none");
            Object.DestroyImmediate(lensFlare.gameObject);
            Object.DestroyImmediate(flare);
        }

        [Test]
        public static void ASkyboxKeepsOnlyALiveMaterial()
        {
            Skybox skybox = new GameObject("Sky box").AddComponent<Skybox>();
            Assert.IsTrue(skybox.material == null, "none at first");
            Material sky = new Material(Shader.Find("RenderChecks/Color"));
            skybox.material = sky;
            Assert.IsTrue(skybox.material == sky, "round trip");
            Material gone = new Material(sky);
            Object.DestroyImmediate(gone);
            skybox.material = gone;
            Assert.IsTrue(skybox.material == null, "a destroyed material stores none");
            skybox.material = sky;
            skybox.material = null;
            Assert.IsTrue(skybox.material == null, "null clears");
            Object.DestroyImmediate(skybox.gameObject);
            Object.DestroyImmediate(sky);
        }
    }
}
