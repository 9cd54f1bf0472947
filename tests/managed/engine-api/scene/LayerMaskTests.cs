using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineSceneTests
{
    public class LayerMaskTests
    {
        [Test]
        public static void LayerNamesConvertBothWaysAndOutOfRangeGivesEmpty()
        {
            Assert.AreEqual("Default", LayerMask.LayerToName(0));
            Assert.AreEqual(2, LayerMask.NameToLayer("Ignore Raycast"));
            Assert.AreEqual(-1, LayerMask.NameToLayer("ignore raycast"));
            Assert.AreEqual(-1, LayerMask.NameToLayer("No Such Layer"));
            foreach (int layer in new int[] { 32, -1, int.MinValue })
            {
                NativeFixtures.BeginLogCapture();
                string name = LayerMask.LayerToName(layer);
                string[] logged = NativeFixtures.EndLogCapture();
                Assert.AreEqual("", name);
                Assert.AreEqual(1, logged.Length);
                Assert.IsTrue(logged[0].EndsWith("|Layer index out of bounds"), logged[0]);
            }

            LayerMask mask = 1 << 2;
            Assert.AreEqual(4, mask.value);
            int back = mask;
            Assert.AreEqual(4, back);
        }
    }
}
