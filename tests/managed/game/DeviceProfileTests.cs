using OrrexEngine;
using OrrexTesting;

namespace GameDeviceProfileTests
{
    // Run once per device profile (tests/managed/game/CMakeLists.txt): the
    // device's row of the table below, found by its screen and generation.
    public class DeviceProfileTests
    {
        struct Row
        {
            public int width, height, generation;
            public int kind, tier, budget, maxItems;
            public float photoScale;
            public bool old, small;
        }

        // generation -1: any; budget and maxItems -1: not checked.
        static readonly Row[] Rows = {
            new Row { width = 768, height = 1024, generation = 7, kind = 0, tier = 3, budget = 4, maxItems = 5, photoScale = 0.3f },
            new Row { width = 768, height = 1024, generation = 15, kind = 0, tier = 3, budget = 4, maxItems = 5, photoScale = 0.3f },
            new Row { width = 1536, height = 2048, generation = 16, kind = 0, tier = 1, budget = 6, maxItems = 7, photoScale = 0.8f },
            new Row { width = 640, height = 960, generation = 8, kind = 2, tier = 2, budget = 4, maxItems = 5, photoScale = 0.4f },
            new Row { width = 320, height = 480, generation = 3, kind = 2, tier = 3, budget = 4, maxItems = 4, photoScale = 0.3f, old = true },
            new Row { width = 640, height = 1136, generation = 13, kind = 1, tier = 1, budget = 6, maxItems = 7, photoScale = 0.8f },
            new Row { width = 600, height = 1000, generation = -1, kind = 1, tier = 1, budget = 6, maxItems = 7, photoScale = 0.8f },
            new Row { width = 700, height = 1000, generation = 13, kind = 0, tier = 1, budget = 6, maxItems = 7, photoScale = 0.8f, small = true },
        };

        [Test]
        public static void TheDeviceIsClassifiedAsItsRowSays()
        {
            NativeFixtures.PlayFrames(1);
            int generation = (int)iPhone.generation;
            string device = Screen.width + " x " + Screen.height + " generation " + generation;
            Row? found = null;
            foreach (Row row in Rows)
            {
                if (row.width == Screen.width && row.height == Screen.height &&
                    (row.generation == -1 || row.generation == generation))
                    found = row;
            }
            Assert.IsTrue(found.HasValue, "a row for " + device);
            Row expected = found.Value;
            DeviceProfile profile = GameObject.Find(GameNames.Objects.DeviceProfile).GetComponent<DeviceProfile>();
            ProgressStore store = GameObject.Find(GameNames.Objects.ProgressStore).GetComponent<ProgressStore>();
            Assert.IsTrue(profile.ready, device + ": ready");
            Assert.AreEqual(expected.kind, profile.GetScreenKind(), device + ": screen kind");
            Assert.AreEqual(expected.tier, profile.qualityTier, device + ": quality tier");
            Assert.AreEqual(expected.budget, profile.itemBudget, device + ": item budget");
            Assert.AreEqual(expected.maxItems, store.maxItems, device + ": maxItems");
            Assert.AreEqual(expected.photoScale, store.photoScale, device + ": photo scale");
            Assert.AreEqual(expected.old, profile.oldDevice, device + ": old device");
            Assert.AreEqual(expected.small, profile.smallScreen, device + ": small screen");
            string tierName = expected.tier == 1 ? GameNames.Quality.Tier1
                              : expected.tier == 2 ? GameNames.Quality.Tier2 : GameNames.Quality.Tier3;
            Assert.AreEqual(tierName, QualitySettings.names[QualitySettings.GetQualityLevel()], device + ": the tier's level");
        }

        [Test]
        public static void TheLastLevelOfTheTiersNameIsTakenAndLevelZeroWithoutOne()
        {
            Assert.AreEqual(3, DeviceProfile.QualityIndex(new[] { "Low", "High", "Medium", "High", "Low2" }, "High"),
                            "named twice: the last");
            Assert.AreEqual(0, DeviceProfile.QualityIndex(new[] { "Fast", "Good" }, "High"), "not named: level 0");
            Assert.AreEqual(0, DeviceProfile.QualityIndex(new string[0], "High"), "no levels: level 0");
        }
    }
}
