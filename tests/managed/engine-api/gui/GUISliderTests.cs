using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Sliders and scrollbars: the thumb, the trough, the arrow buttons with
    // their repeat timing, the clamps.
    public class GUISliderTests
    {
        static GUIStyle Fixed(float width, float height)
        {
            GUIStyle style = new GUIStyle();
            style.fixedWidth = width;
            style.fixedHeight = height;
            return style;
        }

        static readonly GUIStyle kTrough = new GUIStyle();
        static readonly GUIStyle kThumb = new GUIStyle();
        static readonly GUIStyle kButton = Fixed(15, 15);
        static readonly Rect kBar = new Rect(0, 0, 100, 15);

        static float Scrollbar(float value, float size, float left, float right)
        {
            return (float)Internals.Call(typeof(GUI), "ScrollbarControl", kBar, value, size, left, right, kTrough, kThumb,
                                         kButton, kButton, true);
        }

        // Repaints see the pointer where the last pointer event left it; the
        // value the control returns is kept as the script would.
        static string Drive(float value, Func<float, float> control, params Event[] feed)
        {
            Vector2 pointer = new Vector2(-100, -100);
            return GUIRun.Feed(e => {
                EventType t = e.rawType;
                if (t == EventType.Repaint)
                    e.mousePosition = pointer;
                else if (t != EventType.Layout)
                    pointer = e.mousePosition;
                value = control(value);
                return t == EventType.Layout ? null : value.ToString(System.Globalization.CultureInfo.InvariantCulture);
            }, feed);
        }

        static Event Down(float x, float y)
        {
            return GUIRun.Mouse(EventType.MouseDown, x, y);
        }

        static Event Up(float x, float y)
        {
            return GUIRun.Mouse(EventType.MouseUp, x, y);
        }

        static Event Drag(float x, float y)
        {
            return GUIRun.Mouse(EventType.MouseDrag, x, y);
        }

        [Test]
        public static void ScrollbarsClampOnEveryCall()
        {
            GUIRun.In(EventType.Layout, e => {
                // value, size, left, right; the result.
                float[,] cases = {
                    { 95, 10, 0, 100, 90 }, { -5, 10, 0, 100, 0 }, { 95, 10, 100, 0, 90 }, { -5, 10, 100, 0, 0 },
                    { 50, 10, 0, 100, 50 }, { 3, 0, 5, 5, 5 },
                };
                for (int i = 0; i < cases.GetLength(0); i++)
                    Assert.AreEqual(cases[i, 4], Scrollbar(cases[i, 0], cases[i, 1], cases[i, 2], cases[i, 3]), "case " + i);
            });
        }

        [Test]
        public static void PressesFindTheButtonsTheTroughAndTheThumb()
        {
            // The trough is (15, 0, 70, 15): 0.7 pixels a unit, the thumb of
            // size 10 at value 50 from x 50 to 57.
            var cases = new[] {
                new { at = Down(14, 7), seen = "Repaint 50, MouseDown 50 used, Repaint 40, MouseUp 40 used, Repaint 40" },
                new { at = Down(86, 7), seen = "Repaint 50, MouseDown 50 used, Repaint 60, MouseUp 60 used, Repaint 60" },
                new { at = Down(30, 7), seen = "Repaint 50, MouseDown 41 used, Repaint 41, MouseUp 41 used, Repaint 41" },
                new { at = Down(53, 7), seen = "Repaint 50, MouseDown 50 used, Repaint 50, MouseUp 50 used, Repaint 50" },
            };
            foreach (var c in cases)
            {
                string seen = Drive(50, v => Scrollbar(v, 10, 0, 100), c.at, Up(c.at.mousePosition.x, 7));
                Assert.AreEqual(c.seen, seen, "press at " + c.at.mousePosition.x);
            }
            string reversed = Drive(50, v => Scrollbar(v, 10, 100, 0), Down(14, 7), Up(14, 7));
            Assert.AreEqual("Repaint 50, MouseDown 50 used, Repaint 60, MouseUp 60 used, Repaint 60", reversed,
                            "a reversed range's first button adds");
        }

        [Test]
        public static void AHeldButtonStepsAtOnceThenAfter250ThenEvery30Milliseconds()
        {
            int repaints = 0;
            // Each time a call moves the next step: how far past the call's
            // start it lies, and how long the call took (a busy machine may
            // stall inside it, so the bound allows for that, not a fixed slack).
            var steps = new System.Collections.Generic.List<double[]>();
            string seen = Drive(50, v => {
                bool repaint = Event.current.rawType == EventType.Repaint;
                if (repaint)
                {
                    repaints++;
                    // The third repaint is not yet due, the fourth is.
                    if (repaints == 3)
                        Internals.Set(typeof(GUI), "nextRepeatStepTime", DateTime.Now.AddHours(1));
                    if (repaints == 4)
                        Internals.Set(typeof(GUI), "nextRepeatStepTime", DateTime.Now.AddMilliseconds(-1));
                }
                var due = (DateTime)Internals.Get(typeof(GUI), "nextRepeatStepTime");
                DateTime before = DateTime.Now;
                float result = Scrollbar(v, 10, 0, 100);
                DateTime after = DateTime.Now;
                var next = (DateTime)Internals.Get(typeof(GUI), "nextRepeatStepTime");
                if (next != due)
                    steps.Add(new[] { (next - before).TotalMilliseconds, (after - before).TotalMilliseconds });
                return result;
            }, new Event[] { Down(7, 7), null, null, Up(7, 7) });
            Assert.AreEqual("Repaint 50, MouseDown 50 used, Repaint 40, Repaint 40, Repaint 30, MouseUp 30 used, Repaint 30", seen);
            Assert.AreEqual(2, steps.Count, "the press and the fourth repaint set the next step");
            Assert.IsTrue(steps[0][0] >= 249 && steps[0][0] <= 251 + steps[0][1], "the second step waits 250 ms, " + steps[0][0]);
            Assert.IsTrue(steps[1][0] >= 29 && steps[1][0] <= 31 + steps[1][1], "later steps 30 ms, " + steps[1][0]);
            Assert.AreEqual(0, (int)Internals.Get(typeof(GUI), "scrollControlID"), "the release ends the hold");
        }

        [Test]
        public static void SlidersDragToTheirEndsAndEmptyOnesIgnorePresses()
        {
            Rect bar = new Rect(0, 0, 100, 20);
            GUIStyle thumb = Fixed(12, 0);
            var cases = new[] {
                new { start = 0f, end = 10f, feed = new[] { Down(5, 10), Drag(500, 10), Up(500, 10) },
                      seen = "Repaint 0, MouseDown 0 used, Repaint 0, MouseDrag 10 used, Repaint 10, MouseUp 10 used, Repaint 10" },
                new { start = 0f, end = 10f, feed = new[] { Down(5, 10), Drag(-500, 10), Up(-500, 10) },
                      seen = "Repaint 0, MouseDown 0 used, Repaint 0, MouseDrag 0 used, Repaint 0, MouseUp 0 used, Repaint 0" },
                new { start = 10f, end = 0f, feed = new[] { Down(95, 10), Drag(-500, 10), Up(-500, 10) },
                      seen = "Repaint 0, MouseDown 0 used, Repaint 0, MouseDrag 10 used, Repaint 10, MouseUp 10 used, Repaint 10" },
                new { start = 3f, end = 3f, feed = new[] { Down(5, 10), Drag(500, 10), Up(500, 10) },
                      seen = "Repaint 0, MouseDown 0, Repaint 0, MouseDrag 0, Repaint 0, MouseUp 0, Repaint 0" },
            };
            foreach (var c in cases)
            {
                string seen = Drive(0, v => GUI.HorizontalSlider(bar, v, c.start, c.end, kTrough, thumb), c.feed);
                Assert.AreEqual(c.seen, seen, "from " + c.start + " to " + c.end);
            }
        }

        static Rect HandlerRect(string which, Rect position, float value, float size, float start, float end,
                                GUIStyle slider, GUIStyle thumb, bool horiz)
        {
            Type type = typeof(GUI).Assembly.GetType("OrrexEngine.SliderHandler");
            object handler = Activator.CreateInstance(type, position, value, size, start, end, slider, thumb, horiz, 1);
            return (Rect)Internals.CallOn(handler, which);
        }

        [Test]
        public static void ThumbRectanglesInBothOrientationsAndRanges()
        {
            GUIStyle padded = new GUIStyle();
            padded.padding = new RectOffset(2, 2, 3, 3);
            GUIStyle thumb = Fixed(4, 4);
            Rect h = new Rect(10, 10, 104, 20);
            Rect v = new Rect(10, 10, 20, 110);
            var cases = new[] {
                // 96 pixels for 100 units less the thumb: 0.96 a unit.
                new { which = "ThumbRect", at = h, start = 0f, end = 100f, horiz = true, rect = new Rect(50.4f, 13, 13.6f, 14) },
                new { which = "ThumbRect", at = h, start = 100f, end = 0f, horiz = true, rect = new Rect(60, 10, 13.6f, 20) },
                new { which = "ThumbRect", at = v, start = 0f, end = 100f, horiz = false, rect = new Rect(12, 53, 16, 14) },
                new { which = "ThumbRect", at = h, start = 7f, end = 7f, horiz = true, rect = new Rect(12, 10, 4, 20) },
            };
            GUIRun.In(EventType.Layout, e => {
                foreach (var c in cases)
                {
                    Rect r = HandlerRect(c.which, c.at, 40, 10, c.start, c.end, padded, thumb, c.horiz);
                    string at = c.start + " to " + c.end + (c.horiz ? " horizontal" : " vertical");
                    Assert.IsTrue(Math.Abs(c.rect.x - r.x) < 1e-3f, at + ": x " + r.x);
                    Assert.IsTrue(Math.Abs(c.rect.y - r.y) < 1e-3f, at + ": y " + r.y);
                    Assert.IsTrue(Math.Abs(c.rect.width - r.width) < 1e-3f, at + ": width " + r.width);
                    Assert.IsTrue(Math.Abs(c.rect.height - r.height) < 1e-3f, at + ": height " + r.height);
                }
                Rect grab = HandlerRect("ThumbSelectionRect", new Rect(0, 0, 100, 20), 0, 0, 0, 10, new GUIStyle(), thumb, true);
                Assert.AreEqual(new Rect(-4, 0, 12, 20), grab, "a 4-pixel thumb is grabbed within 12");
            });
        }
    }
}
