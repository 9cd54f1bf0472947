using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class LabelAttributeTests
    {
        private enum Speed { Slow, Fast }

        [Test]
        public static void ALabelIsItsTextOrItsValuesName()
        {
            Assert.AreEqual("Fast", new LabelAttribute(Speed.Fast).ToString());
            Assert.AreEqual("Walk speed", new LabelAttribute("Walk speed").ToString());
        }
    }
}
