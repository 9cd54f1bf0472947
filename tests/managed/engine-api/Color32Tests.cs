using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class Color32Tests
    {
        [Test]
        public static void ConversionsTruncate()
        {
            Assert.AreEqual(new Color32(127, 255, 0, 255), (Color32)new Color(0.5f, 1.2f, -0.3f, 1f));
            Assert.AreEqual(new Color32(254, 255, 0, 0), (Color32)new Color(0.999f, 1f, 0f, 0f));
            // A NaN channel passes the clamp; the runtime's conversion makes it 0.
            Assert.AreEqual(new Color32(0, 0, 0, 255), (Color32)new Color(float.NaN, 0f, 0f, 1f));
            Color back = new Color32(255, 128, 0, 255);
            Assert.AreEqual(new Color(1f, 0.501960814f, 0f, 1f), back);
        }

        [Test]
        public static void LerpRoundsTowardsTheLowerChannel()
        {
            Color32 black = new Color32(0, 0, 0, 0), white = new Color32(255, 255, 255, 255);
            Assert.AreEqual(new Color32(127, 127, 127, 127), Color32.Lerp(black, white, 0.5f));
            Assert.AreEqual(new Color32(127, 127, 127, 127), Color32.Lerp(white, black, 0.5f));
            Assert.AreEqual(white, Color32.Lerp(black, white, 3f));
            Assert.AreEqual(black, Color32.Lerp(black, white, -1f));
            Assert.AreEqual(new Color32(10, 200, 30, 40), Color32.Lerp(new Color32(10, 200, 30, 40), new Color32(90, 0, 30, 240), 0f));
            Assert.AreEqual(new Color32(50, 100, 30, 140), Color32.Lerp(new Color32(10, 200, 30, 40), new Color32(90, 0, 30, 240), 0.5f));
        }

        [Test]
        public static void TextUsesTheColoursSecondTemplate()
        {
            Color32 c = new Color32(255, 128, 0, 7);
            Assert.AreEqual("RGBA(255, 128, 0, 7)", c.ToString());
            Assert.AreEqual("RGBA(FF, 80, 00, 07)", c.ToString("X2"));
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f).ToString("F0"), new Color32(1, 0, 0, 1).ToString());
            Assert.IsTrue(c.Equals(new Color32(255, 128, 0, 7)), "the runtime's value equality");
        }
    }
}
