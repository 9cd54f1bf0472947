using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GuiKitTests
{
    // GuiKitChecks' PanelRow: three panels, 400 apart, sliding in 0.5 s
    // (15 frames); no touches.
    public class GuiPanelTests
    {
        static void AssertAt(float x0, float x1, float x2, string what)
        {
            Containers.Near(x0, Containers.PanelX(0), what + ": Panel0");
            Containers.Near(x1, Containers.PanelX(1), what + ": Panel1");
            Containers.Near(x2, Containers.PanelX(2), what + ": Panel2");
        }

        [Test]
        public static void StepsSlideTheIncomingPanelInAndTheOutgoingOutAndACallMidSlideFinishesItFirst()
        {
            NativeFixtures.PlayUntilFrame(110);
            GuiPanelManager row = Containers.Panels;
            Assert.AreEqual(0, row.current, "panel 0 first");
            AssertAt(0f, 400f, 400f, "the others wait on the forward side");

            row.MoveForward();
            Assert.AreEqual(1, row.current, "forward from 0: the current one is set as the slide starts");
            NativeFixtures.PlayFrames(5);
            Assert.IsTrue(Containers.PanelX(1) > 0f && Containers.PanelX(1) < 400f, "Panel1 coming in: " + Containers.PanelX(1));
            Assert.IsTrue(Containers.PanelX(0) < 0f && Containers.PanelX(0) > -400f, "Panel0 going out: " + Containers.PanelX(0));
            // Quadratic ease-out: 1 - (1 - 1/3)^2 of the way after 5 of 15 frames.
            Containers.Near(400f - 400f * 5f / 9f, Containers.PanelX(1), "eased");

            row.BringIn(0);
            Assert.AreEqual(0, row.current, "panel 0 coming back");
            AssertAt(-400f, 0f, 400f, "the slide under way finished at once, Panel0 placed on the back side");
            NativeFixtures.PlayFrames(16);
            AssertAt(0f, 400f, 400f, "panel 0 in, Panel1 out forward");

            row.MoveBack();
            NativeFixtures.PlayFrames(16);
            Assert.AreEqual(0, row.current, "back from 0 without wraps: stays");
            AssertAt(0f, 400f, 400f, "nothing moved");

            row.wraps = true;
            try
            {
                row.MoveBack();
                Assert.AreEqual(2, row.current, "back from 0 with wraps: the last");
                NativeFixtures.PlayFrames(16);
                AssertAt(400f, 400f, 0f, "Panel2 in from the back side, Panel0 out forward");

                string[] logged = NativeFixtures.CaptureLog(() => row.BringIn(7));
                Assert.AreEqual(1, logged.Length, "one line");
                Assert.IsTrue(logged[0].Contains("no panel 7 in a row of 3"), "the warning: " + logged[0]);
                Assert.AreEqual(2, row.current, "unchanged");

                row.MoveForward();
                Assert.AreEqual(0, row.current, "forward from the last with wraps: the first");
                NativeFixtures.PlayFrames(16);
                AssertAt(0f, 400f, -400f, "Panel0 in");
            }
            finally
            {
                row.wraps = false;
            }
        }
    }
}
