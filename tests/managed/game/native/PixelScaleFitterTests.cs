using OrrexEngine;
using OrrexTesting;

namespace GameNativeTests
{
    public static class PixelScaleFitterTests
    {
        [Test]
        public static void TheFitterFollowsItsCamerasSizeAndPixels()
        {
            PixelScaleFitter fitter = GameObject.Find("FitQuad").GetComponent<PixelScaleFitter>();
            Camera camera = fitter.targetCamera;
            Assert.IsTrue(camera != null && camera.name == "CheckCamera", "the level's camera");
            Transform t = fitter.transform;
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual("0.75 0.75 1", Lines.Format(t.localScale), "size 240 over 640 pixels");
            t.localScale = new Vector3(t.localScale.x, t.localScale.y, 7f);
            object[][] cases =
            {
                // orthographic size, viewport width, the scale after a frame
                new object[] { "the 960 x 640 screen", 5f, 1f, "0.015 0.015 7" },
                new object[] { "a new size", 3f, 1f, "0.009 0.009 7" },
                new object[] { "half the width", 3f, 0.5f, "0.009 0.009 7" },
                new object[] { "an empty viewport keeps the scale", 8f, 0f, "0.009 0.009 7" },
                new object[] { "back to the level's", 240f, 1f, "0.75 0.75 7" },
            };
            try
            {
                foreach (object[] c in cases)
                {
                    camera.orthographicSize = (float)c[1];
                    camera.rect = new Rect(0f, 0f, (float)c[2], 1f);
                    NativeFixtures.PlayFrames(1);
                    Assert.AreEqual(c[3], Lines.Format(t.localScale), (string)c[0] + ", aspect " + camera.aspect);
                }
            }
            finally
            {
                camera.orthographicSize = 240f;
                camera.rect = new Rect(0f, 0f, 1f, 1f);
                t.localScale = new Vector3(t.localScale.x, t.localScale.y, 1f);
            }
        }

        [Test]
        public static void WithoutACameraTheObjectKeepsItsScale()
        {
            Assert.IsTrue(Camera.main == null, "no main camera in the level");
            GameObject lone = new GameObject("LoneFitter");
            try
            {
                lone.transform.localScale = new Vector3(2f, 3f, 4f);
                PixelScaleFitter fitter = lone.AddComponent<PixelScaleFitter>();
                NativeFixtures.PlayFrames(2);
                Assert.AreEqual("2 3 4", Lines.Format(lone.transform.localScale), "unchanged");
                Assert.IsTrue(fitter.targetCamera == null, "no camera stored");
            }
            finally
            {
                OrrexEngine.Object.DestroyImmediate(lone);
            }
        }
    }
}
