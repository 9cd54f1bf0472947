using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class ColorTests
    {
        [Test]
        public static void ChannelsAreNeverClamped()
        {
            Assert.AreEqual(1f, new Color(1f, 0f, 0f).a);
            Assert.AreEqual(0f, Color.clear.a);
            Assert.AreEqual(new Color(1f, 0.25f, -0.5f, 0.5f), new Color(2f, 0.5f, -1f, 1f) * 0.5f);
            Assert.AreEqual(new Color(1f, 0.25f, -0.5f, 0.5f), 0.5f * new Color(2f, 0.5f, -1f, 1f));
            Assert.AreEqual(new Color(1f, 0.25f, -0.5f, 0.5f), new Color(2f, 0.5f, -1f, 1f) / 2f);
            Assert.AreEqual(new Color(3f, 1f, 0f, 2f), new Color(2f, 0.5f, -1f, 1f) + new Color(1f, 0.5f, 1f, 1f));
            Assert.AreEqual(new Color(1f, 0f, -2f, 0f), new Color(2f, 0.5f, -1f, 1f) - new Color(1f, 0.5f, 1f, 1f));
            Assert.AreEqual(new Color(2f, 0.25f, -1f, 1f), new Color(2f, 0.5f, -1f, 1f) * new Color(1f, 0.5f, 1f, 1f));
            Assert.AreEqual(Color.white, Color.Lerp(Color.black, Color.white, 2f));
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0.5f), Color.Lerp(Color.clear, Color.white, 0.5f));
        }

        [Test]
        public static void NamedColoursGrayscaleAndColourSpaces()
        {
            float full = 255f, green = 235f, blue = 4f;
            Assert.AreEqual(new Color(1f, green / full, blue / full, 1f), Color.yellow);
            Assert.AreEqual(Color.gray, Color.grey);
            Assert.AreEqual(new Color(0f, 1f, 1f, 1f), Color.cyan);
            Assert.AreEqual(new Color(1f, 0f, 1f, 1f), Color.magenta);
            MathAssert.Near(1f, Color.white.grayscale, 1e-6f, "white");
            float r = 0.299f, g = 0.587f, b = 0.114f;
            Assert.AreEqual(r + g * Color.yellow.g + b * Color.yellow.b, Color.yellow.grayscale);
            Assert.AreEqual(0f, new Color(0f, 0f, 0f, 1f).grayscale);

            Color c = new Color(0.5f, 0.002f, 2f, 0.3f);
            Color gamma = c.gamma;
            Assert.AreEqual(Mathf.LinearToGammaSpace(0.5f), gamma.r);
            // The engine's encoding exponent, 0.41666.
            MathAssert.Near((float)(1.055 * Math.Pow(0.5, 0.41666) - 0.055), gamma.r, 1e-6f, "gamma r");
            float dark = 0.002f;
            Assert.AreEqual(dark * 12.92f, gamma.g);
            Assert.AreEqual(0.3f, gamma.a);
            Color linear = c.linear;
            Assert.AreEqual(Mathf.GammaToLinearSpace(0.5f), linear.r);
            MathAssert.Near((float)Math.Pow((0.5 + 0.055) / 1.055, 2.4), linear.r, 1e-6f, "linear r");
            Assert.AreEqual(0.3f, linear.a);
        }

        [Test]
        public static void ComparisonHashIndexerAndText()
        {
            Color c = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Color close = new Color(0.1f, 0.2f, 0.300001f, 0.4f);
            Assert.IsTrue(c == close, "==");
            Assert.IsFalse(c.Equals(close), "Equals is exact");
            Color nan = new Color(float.NaN, 0f, 0f, 0f), otherNaN = nan;
            Assert.IsFalse(nan == otherNaN, "NaN ==");
            Assert.IsFalse(nan != otherNaN, "NaN !=");
            Assert.AreEqual(((Vector4)c).GetHashCode(), c.GetHashCode());
            Vector4 v = c;
            Assert.AreEqual(new Vector4(0.1f, 0.2f, 0.3f, 0.4f), v);
            Color back = v;
            Assert.AreEqual(c, back);

            c[2] = 0.9f;
            Assert.AreEqual(0.9f, c.b);
            IndexOutOfRangeException e = Assert.Throws<IndexOutOfRangeException>(delegate { float unused = c[4]; });
            Assert.AreEqual("Invalid Vector3 index!", e.Message);
            Assert.AreEqual("RGBA(1.000, 0.500, 0.250, 1.000)", new Color(1f, 0.5f, 0.25f).ToString());
            Assert.AreEqual("RGBA(1.0, 0.5, 0.3, 1.0)", new Color(1f, 0.5f, 0.25f).ToString("F1"));
        }
    }
}
