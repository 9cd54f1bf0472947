using System;
using OrrexEngine;
using OrrexTesting;

namespace OrrexEngineGUITests
{
    // Buttons, repeat buttons and toggles: capture on the press, the click
    // on the release inside.
    public class GUIButtonTests
    {
        static readonly Rect kButton = new Rect(10, 10, 100, 40);

        static Event Down(float x, float y)
        {
            return GUIRun.Mouse(EventType.MouseDown, x, y);
        }

        static Event Drag(float x, float y)
        {
            return GUIRun.Mouse(EventType.MouseDrag, x, y);
        }

        static Event Up(float x, float y)
        {
            return GUIRun.Mouse(EventType.MouseUp, x, y);
        }

        // Notes the button's answer on the pointer events only.
        static string Pointer(Event e, bool answer)
        {
            EventType t = e.rawType;
            if (t == EventType.Layout || t == EventType.Repaint)
                return null;
            return answer + " hot " + (GUIUtility.hotControlID != 0);
        }

        [Test]
        public static void ButtonsClickOnAReleaseInsideTheirCapture()
        {
            // the fed events; the notes of the pointer events.
            var cases = new[] {
                new { feed = new[] { Down(20, 20), Up(30, 30) },
                      seen = "MouseDown False hot True used, MouseUp True hot False used" },
                new { feed = new[] { Down(20, 20), Drag(200, 200), Up(200, 200) },
                      seen = "MouseDown False hot True used, MouseDrag False hot True used, MouseUp False hot False used" },
                new { feed = new[] { Down(200, 20), Up(20, 20) },
                      seen = "MouseDown False hot False, MouseUp False hot False" },
            };
            foreach (var c in cases)
            {
                string seen = GUIRun.Feed(e => Pointer(e, GUI.Button(kButton, "B")), c.feed);
                Assert.AreEqual(c.seen, seen);
                Assert.AreEqual(0, GUIUtility.hotControlID, "nothing left hot: " + c.seen);
            }
        }

        // Repaints see the pointer where the last pointer event left it.
        static Func<Event, string> WithPointer(Func<Event, string> control)
        {
            Vector2 pointer = new Vector2(-100, -100);
            return e => {
                if (e.rawType == EventType.Repaint)
                    e.mousePosition = pointer;
                else if (e.rawType != EventType.Layout)
                    pointer = e.mousePosition;
                return control(e);
            };
        }

        [Test]
        public static void RepeatButtonsAnswerOnEachRepaintWhileHeldInside()
        {
            var cases = new[] {
                new { feed = new[] { Down(20, 20), Drag(20, 200), Up(20, 200) },
                      seen = "Repaint False, MouseDown False used, Repaint True, MouseDrag False, Repaint False, " +
                             "MouseUp False used, Repaint False" },
                new { feed = new[] { Down(20, 20), Drag(30, 30), Up(30, 30) },
                      seen = "Repaint False, MouseDown False used, Repaint True, MouseDrag False, Repaint True, " +
                             "MouseUp True used, Repaint False" },
            };
            foreach (var c in cases)
            {
                string seen = GUIRun.Feed(WithPointer(e => {
                    bool answer = GUI.RepeatButton(kButton, "R");
                    return e.rawType == EventType.Layout ? null : answer.ToString();
                }), c.feed);
                Assert.AreEqual(c.seen, seen);
            }
        }

        [Test]
        public static void TogglesFlipOnAReleaseInside()
        {
            var cases = new[] {
                new { feed = new[] { Down(20, 20), Up(30, 30) },
                      seen = "MouseDown False changed False used, MouseUp True changed True used" },
                new { feed = new[] { Down(20, 20), Up(300, 30) },
                      seen = "MouseDown False changed False used, MouseUp False changed False used" },
            };
            foreach (var c in cases)
            {
                string seen = GUIRun.Feed(e => {
                    GUI.changed = false;
                    bool value = GUI.Toggle(kButton, false, "T");
                    EventType t = e.rawType;
                    if (t == EventType.Layout || t == EventType.Repaint)
                        return null;
                    return value + " changed " + GUI.changed;
                }, c.feed);
                Assert.AreEqual(c.seen, seen);
            }
            GUIRun.In(EventType.Repaint, e => Assert.IsTrue(GUI.Toggle(kButton, true, "T"), "a repaint keeps the value"));
        }

        [Test]
        public static void ADisabledGUICapturesNothingButStillDraws()
        {
            int draws = 0;
            string seen = GUIRun.Feed(e => {
                GUI.enabled = false;
                GraphicsFixtures.ClearDeviceCalls();
                bool button = GUI.Button(kButton, "B");
                bool repeat = GUI.RepeatButton(new Rect(10, 60, 100, 40), "R");
                bool toggle = GUI.Toggle(new Rect(10, 110, 100, 40), false, "T");
                if (e.rawType == EventType.Repaint)
                    draws = Math.Max(draws, GraphicsFixtures.DeviceCallCount("DynamicVBO::DrawChunk") +
                                             GraphicsFixtures.DeviceCallCount("ImmediateEnd") +
                                             GraphicsFixtures.DeviceCallCount("VBO::DrawIndexed"));
                EventType t = e.rawType;
                if (t == EventType.Layout || t == EventType.Repaint)
                    return null;
                return button + " " + repeat + " " + toggle + " hot " + GUIUtility.hotControlID;
            }, Down(20, 20), Up(20, 20), Down(20, 70), Up(20, 70), Down(20, 120), Up(20, 120));
            Assert.AreEqual("MouseDown False False False hot 0, MouseUp False False False hot 0, " +
                            "MouseDown False False False hot 0, MouseUp False False False hot 0, " +
                            "MouseDown False False False hot 0, MouseUp False False False hot 0", seen);
            Assert.IsTrue(draws > 0, "still drawn");
        }
    }
}
