using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineTests
{
    public class RayTests
    {
        [Test]
        public static void EveryStoreNormalisesTheDirection()
        {
            Ray ray = new Ray(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 5f));
            Assert.AreEqual(new Vector3(0f, 0f, 1f), ray.direction);
            Assert.AreEqual(new Vector3(1f, 2f, 3f), ray.origin);
            Assert.AreEqual(Vector3.zero, new Ray(Vector3.zero, new Vector3(0f, 0f, 0.000001f)).direction);
            ray.direction = new Vector3(0f, -3f, 0f);
            Assert.AreEqual(new Vector3(0f, -1f, 0f), ray.direction);
            Assert.AreEqual(new Vector3(1f, -2f, 3f), ray.GetPoint(4f));
            ray.origin = Vector3.zero;
            Assert.AreEqual(new Vector3(0f, 2f, 0f), ray.GetPoint(-2f));
        }

        [Test]
        public static void TextShowsOriginAndDirection()
        {
            Ray ray = new Ray(new Vector3(1f, 2f, 3f), Vector3.up);
            Assert.AreEqual("Origin: (1.0, 2.0, 3.0), Dir: (0.0, 1.0, 0.0)", ray.ToString());
            Assert.AreEqual("Origin: (1, 2, 3), Dir: (0, 1, 0)", ray.ToString("F0"));
        }
    }
}
