using OrrexEngine;
using OrrexTesting;

namespace GamePlayTests
{
    // The PlayChecks scene under a device of each tier: the look the play
    // manager keeps, and the critter's size on a wide (kind 0) screen.
    public class PlayTierTests
    {
        [Test]
        public static void TheTierKeepsOneVariantAndSwapsTheMaterialsOnTierOne()
        {
            PlayManager manager = Play.Ready();
            int tier = manager.deviceProfile.qualityTier;
            Material swapped = GameObject.Find("SwapA").renderer.sharedMaterial;
            Material second = GameObject.Find("SwapB").renderer.sharedMaterial;
            if (tier < 2)
            {
                Assert.IsTrue(manager.variantSlots[2] == GameObject.Find("LowVariant"), "the low variant kept");
                Assert.IsTrue(GameObject.Find("HighVariant") == null, "the high one destroyed");
                Assert.IsTrue(GameObject.Find("HighOnlyA") != null && GameObject.Find("HighOnlyB") != null, "the high-only objects stay");
                Assert.AreEqual("propLowA", swapped.name);
                Assert.AreEqual("propLowB", second.name);
            }
            else
            {
                Assert.IsTrue(manager.variantSlots[2] == GameObject.Find("HighVariant"), "the high variant kept");
                Assert.IsTrue(GameObject.Find("LowVariant") == null, "the low one destroyed");
                Assert.IsTrue(GameObject.Find("HighOnlyA") == null && GameObject.Find("HighOnlyB") == null, "the high-only objects destroyed");
                Assert.AreEqual(GameNames.Materials.SwapHighA, swapped.name);
                Assert.AreEqual(GameNames.Materials.SwapHighB, second.name);
            }
        }

        [Test]
        public static void ACritterOnAWideScreenIsSmallerAndSlower()
        {
            PlayManager manager = Play.Ready();
            CritterController critter = Play.Critter;
            Assert.AreEqual(GameNames.Layers.Critters, critter.gameObject.layer);
            // The prefab's boxes: 40 x 32 x 10 and 30 x 24 x 10.
            float factor = manager.deviceProfile.screenKind == 0 ? 0.6f : 1f;
            Play.Near(new Vector3(40f, 32f, 10f) * factor, critter.baseMainSize, 1e-4f, "the main box");
            Play.Near(new Vector3(30f, 24f, 10f) * factor, critter.baseSecondSize, 1e-4f, "the second box");
            Play.Near(5f * factor, critter.edgeStep, 1e-5f, "edgeStep");
            Play.Near(2f * factor, critter.edgeMargin, 1e-5f, "edgeMargin");
            Play.Near(manager.crawlSpeedFast * factor, critter.speeds[0], 1e-5f, "fast crawl");
            Play.Near(manager.crawlSpeedMedium * factor, critter.speeds[1], 1e-5f, "medium crawl");
            Play.Near(manager.crawlSpeedSlow * factor, critter.speeds[2], 1e-5f, "slow crawl");
            Play.Near(manager.turnSpeedFast, critter.speeds[3], 1e-5f, "the turns unchanged");
        }
    }
}
