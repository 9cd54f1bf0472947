using System;
using OrrexEngine;
using OrrexGuiKit;
using OrrexTesting;

namespace GamePagesTests
{
    public class ShowcasePageTests
    {
        static ShowcasePage Page { get { return Title.Find<ShowcasePage>(GameNames.Objects.ShowcasePage); } }

        static float QuartOut(float t, float d)
        {
            return t >= d ? 1f : 1f - Mathf.Pow(1f - t / d, 4f);
        }

        static bool Logged(string[] log, string line)
        {
            return Array.Exists(log, entry => entry.EndsWith(line));
        }

        static void AssertNear(float expected, float actual, float tolerance, string what)
        {
            Assert.IsTrue(Mathf.Abs(expected - actual) <= tolerance, what + ": " + actual + " for " + expected);
        }

        [Test]
        public static void ItIsTheFirstPageAndTakesTheDisplayUnderItself()
        {
            Title.Ready();
            ShowcasePage page = Page;
            PageCarousel carousel = Title.Find<PageCarousel>(GameNames.Objects.PageCarousel);
            Assert.IsTrue(carousel.pages[0] == (CarouselPage)page, "page 0");
            Assert.IsTrue(page.displayObject.transform.parent == page.transform, "the display under the page");
            Assert.IsTrue(page.secondCompanion != null && page.crossingMover != null && page.ambientAnimator != null,
                          "its companions found");
        }

        [Test]
        public static void ClosingAndOpeningTurnAndScaleWithQuartOut()
        {
            Title.Ready();
            ShowcasePage page = Page;
            Transform turned = page.animatedObject.transform;
            page.Select();
            Title.At(Time.time + 1.6f);
            Assert.IsTrue(page.opened, "open");
            AssertNear(1f, turned.localScale.x, 0.001f, "open scale");

            float start = Time.time;
            page.Deselect();
            Assert.IsFalse(page.opened, "closed at once");
            Title.At(start + 0.25f);
            float t = Time.time - start;
            AssertNear(1f - 0.5f * QuartOut(t, 0.5f), turned.localScale.x, 0.03f, "closing over 0.5 s at " + t);
            AssertNear(90f * QuartOut(t, 0.5f), turned.localEulerAngles.z, 4f, "turning over 0.5 s at " + t);
            Title.At(start + 0.6f);
            AssertNear(0.5f, turned.localScale.x, 0.001f, "closed scale");
            AssertNear(90f, turned.localEulerAngles.z, 0.01f, "closed turn");

            // Opened again before the close ends: the close stops first.
            page.Close();
            OrrexTweens.TweenHandle closing = page.scaleAnimation;
            NativeFixtures.PlayFrames(2);
            start = Time.time;
            page.Open();
            Assert.IsFalse(closing.running, "the close animation stopped");
            Title.At(start + 0.5f);
            t = Time.time - start;
            AssertNear(0.5f + 0.5f * QuartOut(t, 1f), turned.localScale.x, 0.03f, "growing over 1 s at " + t);
            Assert.IsTrue(page.scaleAnimation.running, "still growing at " + t);
            Title.At(start + 1.1f);
            Assert.IsTrue(!page.scaleAnimation.running && page.rotationAnimation.running, "the turn lasts 1.5 s");
            Title.At(start + 1.6f);
            Assert.IsFalse(page.rotationAnimation.running || page.scaleAnimation.running, "both done");
            AssertNear(0f, Mathf.DeltaAngle(0f, turned.localEulerAngles.z), 0.01f, "upright");
        }

        [Test]
        public static void TheCompanionsStopTwoSecondsAfterADeselectUnlessItCameBack()
        {
            Title.Ready();
            ShowcasePage page = Page;
            page.Select();
            Assert.IsTrue(!page.secondCompanion.blocked && page.crossingMover.soundOn && page.ambientAnimator.running,
                          "started");
            float start = Time.time;
            page.Deselect();
            Title.At(start + 1f);
            page.Select();
            Title.At(start + 2.2f);
            Assert.IsTrue(!page.secondCompanion.blocked && page.crossingMover.soundOn && page.ambientAnimator.running,
                          "reselected within 2 s: not stopped");

            start = Time.time;
            page.Deselect();
            Title.At(start + 1.9f);
            Assert.IsFalse(page.secondCompanion.blocked, "running until 2 s");
            Title.At(start + 2.1f);
            Assert.IsTrue(page.secondCompanion.blocked && !page.crossingMover.soundOn && !page.ambientAnimator.running,
                          "stopped 2 s later");
            page.Select();
        }

        [Test]
        public static void TheButtonStartsTheGameWhileOpenAndOtherwiseShowsTheFirstPage()
        {
            Title.Ready();
            ShowcasePage page = Page;
            TitleScreen title = page.titleScreen;
            PlayManager manager = title.playManager;
            // Without a play manager the start only logs, so the title stays.
            title.playManager = null;
            try
            {
                page.opened = true;
                TitleScreen.menuBusy = false;
                string[] log = NativeFixtures.CaptureLog(() => page.PressButton());
                Assert.IsTrue(Logged(log, "TitleScreen: the game starts"), string.Join("\n", log));
                Assert.AreEqual(GameNames.Clips.ShowcasePressOpen, page.buttonSprite.clip);
                Assert.IsTrue(TitleScreen.menuBusy, "held until the title comes back");

                log = NativeFixtures.CaptureLog(() => page.PressButton());
                Assert.IsTrue(Logged(log, "ShowcasePage: the menu is busy, the button waits") &&
                              !Logged(log, "TitleScreen: the game starts"), string.Join("\n", log));

                page.ResetShowcase();
                Assert.IsTrue(page.opened && !TitleScreen.menuBusy, "reset");
                Assert.AreEqual(GameNames.Clips.ShowcaseReset, page.buttonSprite.clip);

                page.opened = false;
                log = NativeFixtures.CaptureLog(() => page.PressButton());
                Assert.IsTrue(!Logged(log, "TitleScreen: the game starts"), "no start while closed");
                Assert.IsTrue(page.carousel.busy && page.carousel.currentIndex == 0, "back to the first page");
                Title.Until(() => !TitleScreen.menuBusy, 2f, "the carousel settles and clears the flag");

                // The kit's press shows which way the button will act.
                page.button.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, -1));
                Assert.AreEqual(GameNames.Clips.ShowcasePressClosed, page.buttonSprite.clip);
                page.opened = true;
                page.button.ProcessInput(new GuiInput(GuiInputCode.Press, Vector3.zero, -1));
                Assert.AreEqual(GameNames.Clips.ShowcasePressOpen, page.buttonSprite.clip);
            }
            finally
            {
                title.playManager = manager;
                TitleScreen.menuBusy = false;
            }
        }
    }
}
