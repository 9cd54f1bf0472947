using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineLightingTests
{
    // The quality levels "Low" (no anti-aliasing), "Medium" (2 samples) and
    // "High" (4 samples) of the script lighting bundle from script: choosing
    // one, what it saves and applies, and the settings of the current one.
    public class QualitySettingsTests
    {
        // Frames end any resolution request an earlier step queued.
        static void Settle()
        {
            NativeFixtures.PlayFrames(1);
            Assert.IsFalse(LightingFixtures.ResolutionRequested(), "nothing queued");
        }

        [Test]
        public static void LevelsAreClampedSavedAndSteppedWithinTheList()
        {
            Assert.AreEqual("Low,Medium,High", String.Join(",", QualitySettings.names), "in level order");
            int[][] cases = { new int[] { 99, 2 }, new int[] { -3, 0 }, new int[] { 1, 1 }, new int[] { int.MinValue, 0 } };
            foreach (int[] c in cases)
            {
                QualitySettings.SetQualityLevel(c[0], false);
                Assert.AreEqual(c[1], QualitySettings.GetQualityLevel(), "level " + c[0]);
                Assert.AreEqual(c[1], QualitySettings.currentLevel, "currentLevel " + c[0]);
                Assert.AreEqual(c[1], PlayerPrefs.GetInt("OrrexGraphicsQuality"), "saved for " + c[0]);
            }
            QualitySettings.DecreaseLevel();
            Assert.AreEqual(0, QualitySettings.GetQualityLevel(), "below the first stays at the first");
            QualitySettings.IncreaseLevel();
            QualitySettings.IncreaseLevel();
            QualitySettings.IncreaseLevel();
            Assert.AreEqual(2, QualitySettings.GetQualityLevel(), "above the last stays at the last");
            Assert.AreEqual(2, PlayerPrefs.GetInt("OrrexGraphicsQuality"));
            QualitySettings.currentLevel = 0;
            Assert.AreEqual(0, QualitySettings.currentLevel);
            Settle();
        }

        [Test]
        public static void OnlyExpensiveChangesBetweenLevelsThatDifferRebuildTheSurface()
        {
            QualitySettings.SetQualityLevel(0, false);
            Settle();
            QualitySettings.SetQualityLevel(1);
            Assert.IsTrue(LightingFixtures.ResolutionRequested(), "SetQualityLevel(index) applies expensive changes");
            Settle();
            QualitySettings.SetQualityLevel(2, false);
            Assert.IsFalse(LightingFixtures.ResolutionRequested(), "not with false");
            QualitySettings.DecreaseLevel();
            Assert.IsFalse(LightingFixtures.ResolutionRequested(), "DecreaseLevel() does not");
            QualitySettings.IncreaseLevel(true);
            Assert.IsTrue(LightingFixtures.ResolutionRequested(), "IncreaseLevel(true) does");
            Settle();
            QualitySettings.currentLevel = 0;
            Assert.IsTrue(LightingFixtures.ResolutionRequested(), "currentLevel applies expensive changes");
            Settle();
            QualitySettings.SetQualityLevel(0);
            Assert.IsFalse(LightingFixtures.ResolutionRequested(), "the same level changes nothing expensive");
        }

        [Test]
        public static void TheClampingSettersStoreTheNearestAllowedValue()
        {
            QualitySettings.SetQualityLevel(2, false);
            int[][] cascades = { new int[] { 3, 2 }, new int[] { 8, 4 }, new int[] { 0, 1 }, new int[] { -5, 1 }, new int[] { 2, 2 }, new int[] { 4, 4 } };
            foreach (int[] c in cascades)
            {
                QualitySettings.shadowCascades = c[0];
                Assert.AreEqual(c[1], QualitySettings.shadowCascades, "shadowCascades " + c[0]);
            }
            QualitySettings.shadowDistance = -10f;
            Assert.AreEqual(0f, QualitySettings.shadowDistance, "shadowDistance -10");
            QualitySettings.shadowDistance = 35.5f;
            Assert.AreEqual(35.5f, QualitySettings.shadowDistance);
            QualitySettings.shadowProjection = (ShadowProjection)5;
            Assert.AreEqual(ShadowProjection.StableFit, QualitySettings.shadowProjection, "shadowProjection 5");
            QualitySettings.shadowProjection = (ShadowProjection)(-2);
            Assert.AreEqual(ShadowProjection.CloseFit, QualitySettings.shadowProjection, "shadowProjection -2");
            QualitySettings.pixelLightCount = -4;
            Assert.AreEqual(-4, QualitySettings.pixelLightCount, "stored as given");
            Assert.AreEqual(-4, Light.pixelLightCount, "the lights read the same");
            QualitySettings.softVegetation = true;
            Assert.IsTrue(QualitySettings.softVegetation, "soft vegetation on");
            QualitySettings.softVegetation = false;
            Assert.IsFalse(QualitySettings.softVegetation, "off");
            QualitySettings.SetQualityLevel(0, false);
            Assert.AreEqual(1, QualitySettings.shadowCascades, "per level: Low keeps its own");
        }

        [Test]
        public static void SurfaceSettersRebuildOnlyOnAChangeAndReappliedOnesReachTheirTargets()
        {
            QualitySettings.SetQualityLevel(1, false);
            Settle();
            QualitySettings.antiAliasing = QualitySettings.antiAliasing;
            QualitySettings.vSyncCount = QualitySettings.vSyncCount;
            Assert.IsFalse(LightingFixtures.ResolutionRequested(), "current values queue nothing");
            QualitySettings.antiAliasing = 4;
            Assert.AreEqual(4, QualitySettings.antiAliasing);
            Assert.IsTrue(LightingFixtures.ResolutionRequested(), "a new sample count rebuilds the surface");
            Settle();
            QualitySettings.vSyncCount = 1;
            Assert.AreEqual(1, QualitySettings.vSyncCount);
            Assert.IsTrue(LightingFixtures.ResolutionRequested(), "so does vertical sync");
            QualitySettings.vSyncCount = 0;
            QualitySettings.antiAliasing = 2;
            Settle();

            QualitySettings.lodBias = 1.75f;
            Assert.AreEqual(1.75f, QualitySettings.lodBias);
            Assert.AreEqual(1.75f, LightingFixtures.LODBias(), "the LOD selection takes it");
            QualitySettings.SetQualityLevel(2, false);
            Assert.AreEqual(2f, LightingFixtures.LODBias(), "and the next level's");
            QualitySettings.SetQualityLevel(1, false);
            QualitySettings.lodBias = 1f;
            QualitySettings.blendWeights = BlendWeights.FourBones;
            Assert.AreEqual(BlendWeights.FourBones, QualitySettings.blendWeights);
            QualitySettings.maximumLODLevel = 2;
            Assert.AreEqual(2, QualitySettings.maximumLODLevel);
            QualitySettings.maximumLODLevel = 0;
            QualitySettings.blendWeights = BlendWeights.OneBone;
            Assert.IsFalse(LightingFixtures.ResolutionRequested(), "re-applied settings rebuild nothing");
        }

        [Test]
        public static void QueuedFramesAreClampedIntoTheDevice()
        {
            int[][] cases = { new int[] { 50, 10 }, new int[] { -7, -1 }, new int[] { 3, 3 }, new int[] { 10, 10 }, new int[] { -1, -1 } };
            foreach (int[] c in cases)
            {
                GraphicsFixtures.ClearDeviceCalls();
                QualitySettings.maxQueuedFrames = c[0];
                Assert.AreEqual(c[1], QualitySettings.maxQueuedFrames, "maxQueuedFrames " + c[0]);
                Assert.AreEqual(c[1].ToString(), GraphicsFixtures.LastDeviceCall("SetMaxBufferedFrames"), "the device call for " + c[0]);
            }
        }

        [Test]
        public static void TextureSettingsAreTheTexturesGlobalOnesAndColourSpacesAsStored()
        {
            int anisotropic = Texture.anisotropicFiltering, limit = Texture.masterTextureLimit;
            QualitySettings.anisotropicFiltering = 2;
            Assert.AreEqual(2, Texture.anisotropicFiltering, "one global mode");
            Texture.anisotropicFiltering = 1;
            Assert.AreEqual(1, QualitySettings.anisotropicFiltering);
            QualitySettings.masterTextureLimit = 1;
            Assert.AreEqual(1, Texture.masterTextureLimit, "one global limit");
            QualitySettings.anisotropicFiltering = anisotropic;
            QualitySettings.masterTextureLimit = limit;
            Assert.AreEqual(ColorSpace.Gamma, QualitySettings.desiredColorSpace, "the bundle's player settings");
            Assert.AreEqual(ColorSpace.Gamma, QualitySettings.activeColorSpace);
        }
    }
}
