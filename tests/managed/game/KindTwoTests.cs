using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GameChoiceTests
{
    // Kind 2's decoration sets by tier, in the runs under each device profile.
    public class KindTwoTests
    {
        [Test]
        public static void KindTwoKeepsTheFirstSetOnTierOneAndTheSecondAbove()
        {
            ChoiceMenu menu = Menu.Ready();
            ChoiceItem two = menu.items[1];
            Assert.AreEqual(2, two.kind);
            DeviceProfile profile = Menu.Find<DeviceProfile>(GameNames.Objects.DeviceProfile);
            bool second = profile.qualityTier > 1;
            GameObject[] kept = second ? two.variantB : two.variantA;
            GameObject[] gone = second ? two.variantA : two.variantB;
            Assert.IsTrue(two.shown == kept && two.variantChosen, "set " + (second ? "B" : "A") + " on tier " + profile.qualityTier);
            foreach (GameObject o in kept)
                Assert.IsTrue(o != null, "kept");
            foreach (GameObject o in gone)
                Assert.IsTrue(o == null, "destroyed");
            GuiScrollList list = Menu.Find<GuiScrollList>(GameNames.Objects.ChoiceList);
            two.Select();
            Assert.IsTrue(list.content == (profile.qualityTier < 2 ? two.contentA : two.contentB), "its content to the list");
        }
    }
}
