using OrrexEngine;
using OrrexEngineGraphicsTests;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace OrrexEngineLightingTests
{
    // Line and trail renderers from script: the line's points, colours,
    // widths and whether it is drawn, and the trail's stored values.
    public class LineAndTrailTests
    {
        const string OutOfBounds = "LineRenderer.SetPosition index out of bounds!";

        static LineRenderer NewLine(string name)
        {
            return new GameObject(name).AddComponent<LineRenderer>();
        }

        static Vector3 Point(LineRenderer line, int index)
        {
            Vector3 position;
            LightingFixtures.GetLinePosition(line, index, out position);
            return position;
        }

        static Color32 Stored(LineRenderer line, bool end)
        {
            Color32 colour;
            LightingFixtures.GetLineColor(line, end, out colour);
            return colour;
        }

        [Test]
        public static void TheVertexCountDecidesWhetherTheLineIsDrawn()
        {
            LineRenderer line = NewLine("Counted");
            line.SetVertexCount(1);
            Assert.IsFalse(LightingFixtures.InScene(line), "one point: out of drawing");
            line.SetVertexCount(2);
            // The scene takes renderers in with the frame's renderer update.
            NativeFixtures.PlayFrames(1);
            Assert.IsTrue(LightingFixtures.InScene(line), "two: drawn again");
            Assert.AreEqual(Vector3.zero, Point(line, 0), "new points at the origin");
            Assert.AreEqual(Vector3.zero, Point(line, 1));
            line.SetVertexCount(-3);
            Assert.AreEqual(0, LightingFixtures.LineVertexCount(line), "a negative count keeps none");
            Assert.IsFalse(LightingFixtures.InScene(line), "none: out of drawing");
            Object.DestroyImmediate(line.gameObject);
        }

        [Test]
        public static void PositionsOutsideTheLineAreRefusedWithOneErrorEach()
        {
            LineRenderer line = NewLine("Placed");
            line.SetVertexCount(2);
            line.SetPosition(1, new Vector3(1f, 2f, 3f));
            foreach (int index in new int[] { -1, 2, int.MaxValue, int.MinValue })
            {
                string[] log = NativeFixtures.CaptureLog(() => line.SetPosition(index, new Vector3(9f, 9f, 9f)));
                Assert.AreEqual(1, log.Length, "one entry for " + index);
                Assert.AreEqual(1, GraphicsTestKit.Count(log, OutOfBounds), "the message for " + index);
                Assert.IsTrue(log[0].StartsWith("1|"), "an error");
            }
            Assert.AreEqual(2, LightingFixtures.LineVertexCount(line), "nothing added");
            Assert.AreEqual(Vector3.zero, Point(line, 0), "nothing changed");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), Point(line, 1));
            Object.DestroyImmediate(line.gameObject);
        }

        [Test]
        public static void ColoursAreStoredAsBytesAndOnlyTheWidthsMarkTheBoundsChanged()
        {
            LineRenderer line = NewLine("Coloured");
            line.useWorldSpace = true;
            Assert.IsTrue(line.useWorldSpace, "round trip");
            line.SetVertexCount(2);
            line.SetPosition(1, new Vector3(10f, 0f, 0f));
            Assert.AreEqual(new Vector3(10f, 0f, 0f), line.bounds.size, "the points' box");
            Assert.IsFalse(LightingFixtures.BoundsChanged(line), "computed");
            line.SetColors(new Color(1.2f, 0.5f, -1f, 1f), new Color(0f, 0.25f, 1f, 0.5f));
            Assert.AreEqual(new Color32(255, 128, 0, 255).ToString(), Stored(line, false).ToString(), "clamped, rounded");
            Assert.AreEqual(new Color32(0, 64, 255, 128).ToString(), Stored(line, true).ToString());
            Assert.IsFalse(LightingFixtures.BoundsChanged(line), "colours change nothing else");
            line.SetWidth(4f, 6f);
            Assert.IsTrue(LightingFixtures.BoundsChanged(line), "widths mark the bounds changed");
            Assert.AreEqual(new Vector3(10f, 0f, 0f), line.bounds.size, "computed again");
            Assert.IsFalse(LightingFixtures.BoundsChanged(line), "on reading");
            line.useWorldSpace = false;
            Assert.IsFalse(line.useWorldSpace, "local again");
            Object.DestroyImmediate(line.gameObject);
        }

        [Test]
        public static void TrailValuesAreStoredAsGiven()
        {
            TrailRenderer trail = new GameObject("Trail").AddComponent<TrailRenderer>();
            trail.time = -2f;
            trail.startWidth = -1f;
            trail.endWidth = 3f;
            Assert.AreEqual(-2f, trail.time);
            Assert.AreEqual(-1f, trail.startWidth, "the end width keeps the start");
            Assert.AreEqual(3f, trail.endWidth);
            trail.startWidth = 0.5f;
            Assert.AreEqual(3f, trail.endWidth, "and the start keeps the end");
            trail.autodestruct = true;
            Assert.IsTrue(trail.autodestruct, "on");
            trail.autodestruct = false;
            Assert.IsFalse(trail.autodestruct, "off");
            Object.DestroyImmediate(trail.gameObject);
        }
    }
}
