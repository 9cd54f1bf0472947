using GamePlayTests;
using OrrexEngine;
using OrrexTesting;

namespace GameChoiceTests
{
    // The middle look by tier, in the runs under each device profile.
    public class VariantTierTests
    {
        [Test]
        public static void TheMiddleLookSuitsTheTierAndSelectLookTwoUsesIt()
        {
            PlayManager manager = Play.Ready();
            CritterVariant variant = Play.Find<CritterVariant>("CrowdCritter0");
            bool small = manager.deviceProfile.qualityTier < 2;
            GameObject kept = small ? variant.middleSmallLook : variant.middleLargeLook;
            GameObject gone = small ? variant.middleLargeLook : variant.middleSmallLook;
            Assert.IsTrue(kept != null, "the " + (small ? "small" : "large") + " middle kept on tier " + manager.deviceProfile.qualityTier);
            Assert.IsTrue(gone == null, "the other destroyed");
            variant.SelectLook(2);
            Assert.IsTrue(variant.looks[2] == kept && kept.active, "look 2 is the kept middle, shown");
            Assert.IsFalse(variant.looks[0].active || variant.looks[4].active, "the others hidden");
            CritterController crowd = variant.GetComponent<CritterController>();
            Assert.IsTrue(crowd.animation == (small ? variant.middleSmallAnimation : variant.middleLargeAnimation), "its animation");
            Assert.IsTrue(crowd.parts == variant.lookParts[2], "its parts");
            variant.ResetCreature();
        }
    }
}
