using System;
using System.IO;
using OrrexEngine;
using OrrexGuiKit;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameCarouselTests
{
    // The carousel check: three logging pages in the carousel, the options
    // page and its sliders below them. The touch tests come first, in the
    // frame order of carousel-touches.txt; the rest call the entries.
    public class CarouselTests
    {
        static T Find<T>(string name) where T : Component
        {
            GameObject found = GameObject.Find(name);
            return found != null ? found.GetComponent<T>() : null;
        }

        static PageCarousel Carousel { get { return Find<PageCarousel>(GameNames.Objects.PageCarousel); } }
        static OptionsPage Options { get { return Find<OptionsPage>(GameNames.Objects.OptionsPage); } }
        static ProgressStore Progress { get { return Find<ProgressStore>(GameNames.Objects.ProgressStore); } }

        static CarouselPageProbe Page(int i)
        {
            return Find<CarouselPageProbe>("Page" + i);
        }

        static void Frames(float seconds)
        {
            NativeFixtures.PlayFrames((int)Math.Ceiling(seconds * 30f) + 1);
        }

        static string Calls()
        {
            return Page(0).calls + "|" + Page(1).calls + "|" + Page(2).calls;
        }

        static void ClearCalls()
        {
            for (int i = 0; i < 3; ++i)
                Page(i).calls = "";
        }

        static GuiInput Input(int code, float x)
        {
            return new GuiInput(code, new Vector3(x, 100f, 0f), -1);
        }

        [Test]
        public static void TheButtonsStepForwardAndBack()
        {
            // The check leaves the screenshot switch on for the player's run.
            NativeFixtures.PlayFrames(1);
            Carousel.screenshotSwitch.enabled = false;
            NativeFixtures.PlayUntilFrame(59);
            PageCarousel carousel = Carousel;
            Assert.AreEqual(3, carousel.pages.Length);
            Assert.IsTrue(carousel.pages[1] == (CarouselPage)Page(1), "pages found through the interface");
            ClearCalls();
            NativeFixtures.PlayUntilFrame(66);
            Assert.AreEqual(1, carousel.currentIndex);
            Assert.AreEqual("D|S|", Calls());
            Assert.IsFalse(TitleScreen.menuBusy || carousel.busy, "settled");
            Assert.AreEqual(1, carousel.panelManager.current);
            NativeFixtures.PlayUntilFrame(76);
            Assert.AreEqual(0, carousel.currentIndex);
            Assert.AreEqual("DS|SD|", Calls());
        }

        [Test]
        public static void DragsFlipOncePerGestureAndOnlyTowardTheOtherSide()
        {
            ProgressStore progress = Progress;
            OptionsPage options = Options;
            Assert.IsTrue(progress.option4 && progress.option3, "switches 2 and 5 start on");
            NativeFixtures.PlayUntilFrame(105);
            Assert.IsTrue(progress.option4, "a drag the wrong way flips nothing");
            Assert.IsFalse(options.tracking[1], "ending off the switch stops tracking");

            NativeFixtures.PlayUntilFrame(113);
            Assert.IsFalse(progress.option3, "the drag right flipped switch 5");
            Assert.IsTrue(options.handled[4], "the gesture has flipped it");
            NativeFixtures.PlayUntilFrame(118);
            Assert.IsFalse(progress.option3, "no second flip in the gesture");
            Assert.AreEqual(GameNames.Clips.SwitchOff, options.switchSprites[4].clip);
            Assert.AreEqual(0f, options.firstLabels[4].color.a);
            Assert.AreEqual(1f, options.secondLabels[4].color.a);
            NativeFixtures.PlayUntilFrame(139);
            Assert.IsFalse(options.handled[4], "released after 0.5 s");
            NativeFixtures.PlayUntilFrame(145);
            Assert.IsTrue(progress.option3, "a later drag flips it back");
        }

        [Test]
        public static void TheBusyFlagStopsAFlipAndItsSound()
        {
            ProgressStore progress = Progress;
            OptionsPage options = Options;
            bool before = progress.option2;
            TitleScreen.menuBusy = true;
            NativeFixtures.PlayUntilFrame(163);
            Assert.AreEqual(before, progress.option2);
            Assert.IsFalse(options.switchClicks[2].isPlaying, "no click while busy");
            TitleScreen.menuBusy = false;
            NativeFixtures.PlayUntilFrame(183);
            Assert.AreEqual(!before, progress.option2);
            Assert.IsTrue(options.switchClicks[2].isPlaying, "a click");
        }

        [Test]
        public static void SoundOffShowsAtOnceAndSilencesLater()
        {
            ProgressStore progress = Progress;
            OptionsPage options = Options;
            Assert.IsTrue(progress.soundOn, "sound starts on");
            Assert.AreEqual(1f, AudioListener.volume);
            NativeFixtures.PlayUntilFrame(203);
            Assert.IsFalse(progress.soundOn, "the option is off");
            Assert.AreEqual(GameNames.Clips.SwitchOff, options.switchSprites[3].clip);
            Assert.AreEqual(1f, AudioListener.volume, "still audible");
            Frames(0.5f);
            Assert.AreEqual(0f, AudioListener.volume, "silent 0.5 s later");
        }

        [Test]
        public static void ADraggedKnobIsFollowedOneStepAFrame()
        {
            ProgressStore progress = Progress;
            CreatureSizeSlider size = Find<CreatureSizeSlider>("CreatureSize");
            Assert.AreEqual(3, size.current);
            int[] steps = { 4, 5, 6, 6 };
            for (int i = 0; i < steps.Length; ++i)
            {
                NativeFixtures.PlayUntilFrame(222 + i);
                Assert.AreEqual(steps[i], size.current, "frame " + (221 + i));
                Assert.AreEqual(steps[i], progress.counter5, "stored at frame " + (221 + i));
                Assert.AreEqual(1f, size.valueLabels[steps[i]].color.a, "its label shown");
                Assert.IsFalse(size.click.isPlaying, "no click: the options page is not selected");
            }
            NativeFixtures.PlayUntilFrame(230);
            Assert.AreEqual(6, progress.counter5);
        }

        [Test]
        public static void StepsWrapAndWaitForTheSettle()
        {
            PageCarousel carousel = Carousel;
            Assert.AreEqual(0, carousel.currentIndex);
            ClearCalls();
            carousel.ShowPrevious();
            Assert.AreEqual(2, carousel.currentIndex);
            Assert.AreEqual("D||S", Calls());
            carousel.ShowNext();
            Assert.AreEqual(2, carousel.currentIndex);
            // ShowFirst does not wait for the busy flag, but for the step.
            carousel.ShowFirst();
            Assert.AreEqual(2, carousel.currentIndex);
            Frames(0.1f);
            carousel.ShowNext();
            Assert.AreEqual(0, carousel.currentIndex);
            // Another behaviour clearing the flag mid-step does not let a
            // second step in.
            TitleScreen.menuBusy = false;
            carousel.ShowNext();
            Frames(0.1f);
            Assert.AreEqual(0, carousel.currentIndex);
            Assert.AreEqual("DS||SD", Calls());
        }

        [Test]
        public static void ShowFirstIgnoresTheBusyFlagThatStopsTheOtherSteps()
        {
            PageCarousel carousel = Carousel;
            ClearCalls();
            carousel.ShowFirst();
            Assert.AreEqual("SD||", Calls());
            Frames(0.1f);
            Assert.IsTrue(Page(0).card.color.a == 0.5f, "page 0 ends deselected");

            TitleScreen.menuBusy = true;
            string[] log = NativeFixtures.CaptureLog(() => carousel.ShowNext());
            Assert.AreEqual(0, carousel.currentIndex);
            Assert.IsTrue(Array.Exists(log, l => l.Contains("PageCarousel: the menu is busy")), "logged");
            carousel.ShowFirst();
            Assert.IsTrue(carousel.busy, "ShowFirst steps while the flag is held");
            Frames(0.1f);
            Assert.IsFalse(TitleScreen.menuBusy, "the settle clears the flag");

            carousel.titleScreen.onTitle = false;
            carousel.ShowNext();
            carousel.ShowFirst();
            Assert.IsFalse(carousel.busy, "no step off the title");
            carousel.titleScreen.onTitle = true;
        }

        [Test]
        public static void TheCardPressesAndRestsAndRebuildsOnlyOnChange()
        {
            CarouselPageProbe page = Page(1);
            KitSprite card = page.card;
            Vector3 rest = card.transform.localPosition;
            page.Select();
            Vector3 pressed = card.transform.localPosition;
            Assert.IsTrue(Mathf.Abs(rest.x - 0.008f - pressed.x) < 1e-6f && Mathf.Abs(rest.y - 0.013f - pressed.y) < 1e-6f,
                          "pressed by (-0.008, -0.013)");
            Assert.AreEqual(0.1f, card.scale.x);
            Assert.AreEqual(1f, card.color.a);
            page.Deselect();
            Assert.IsTrue(card.transform.localPosition == rest, "back at rest");
            Assert.AreEqual(0.06f, card.scale.x);
            Assert.AreEqual(0.5f, card.color.a);
            int rebuilds = card.rebuildCount;
            page.Deselect();
            Assert.AreEqual(rebuilds, card.rebuildCount);
            page.SpareOperation1();
            page.SpareOperation2();
            Assert.AreEqual(rebuilds, card.rebuildCount);
        }

        // The runner draws no frames, so the file itself is checked by the
        // player's run (CarouselRunTests); here the request's timing.
        [Test]
        public static void TheScreenshotSwitchAsksForOneShotAfterTheSettle()
        {
            PageCarousel carousel = Carousel;
            carousel.screenshotSwitch.enabled = true;
            carousel.ShowNext();
            string[] early = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(46));
            string[] late = NativeFixtures.CaptureLog(() => NativeFixtures.PlayFrames(6));
            carousel.screenshotSwitch.enabled = false;
            Assert.IsFalse(Array.Exists(early, l => l.Contains("PageCarousel: saving the screenshot")), "not before 1.5 s");
            Assert.AreEqual(1, Array.FindAll(late, l => l.Contains("PageCarousel: saving the screenshot carousel-1.png")).Length);
            carousel.ShowFirst();
            Frames(0.1f);
        }

        [Test]
        public static void SwitchThreeTracksFromTheOriginAndTheTierHidesSwitchSix()
        {
            OptionsPage options = Options;
            // The touch tests used switch 3 by taps only, which clear tracking.
            Assert.IsFalse(options.tracking[2], "taps cleared it");
            OptionsPage fresh = new GameObject("FreshOptions").AddComponent<OptionsPage>();
            Assert.IsTrue(fresh.tracking[2] && !fresh.tracking[0] && !fresh.tracking[5], "switch 3 tracks at creation");
            Assert.IsTrue(fresh.startPoints[2] == Vector3.zero, "from (0, 0, 0)");
            UnityDestroy(fresh.gameObject);
            Assert.IsTrue(Find<DeviceProfile>(GameNames.Objects.DeviceProfile).qualityTier > 1, "the runner's phone is tier 2 or 3");
            Assert.IsFalse(options.switch6Row.active, "the switch-6 row hidden");
        }

        static void UnityDestroy(GameObject target)
        {
            OrrexEngine.Object.DestroyImmediate(target);
        }

        static void PlaceKnob(OptionSlider member, float x)
        {
            Transform knob = member.slider.knob.transform;
            knob.localPosition = new Vector3(x, knob.localPosition.y, knob.localPosition.z);
        }

        [Test]
        public static void EachSliderCountsOneStepPerFrameAndStoresItsValue()
        {
            ProgressStore progress = Progress;
            CreatureSizeSlider size = Find<CreatureSizeSlider>("CreatureSize");
            Assert.IsTrue(size.ready, "built");
            progress.counter5 = 3;
            size.Build();
            Assert.AreEqual(3, size.current);
            Assert.AreEqual(1f, size.valueLabels[3].color.a);
            Assert.AreEqual(0f, size.valueLabels[2].color.a);
            // Between steps 5 and 6: counted one a frame, no snap.
            PlaceKnob(size, 80f);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(4, size.current);
            Assert.AreEqual(4, progress.counter5);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(4, size.current, "a knob at rest counts nothing");
            // On a recorded step (within 0.005): snapped to it.
            PlaceKnob(size, 100.004f);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(6, size.current);
            Assert.AreEqual(6, progress.counter5);
            Assert.IsFalse(size.click.isPlaying, "no click while the page is not selected");
            Options.Select();
            PlaceKnob(size, -100f);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0, size.current);
            Assert.IsTrue(size.click.isPlaying, "a click while selected");
            Options.Deselect();

            AppearDelaySlider delay = Find<AppearDelaySlider>("AppearDelay");
            Assert.AreEqual(14, delay.stepCount);
            int start = delay.current;
            Assert.AreEqual(progress.counter2, delay.stepValues[start]);
            PlaceKnob(delay, delay.stepKnobX[13]);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(13, delay.current);
            Assert.AreEqual(delay.stepValues[13], progress.counter2);
            Assert.AreEqual(delay.stepValues[13].ToString(), delay.valueText.text);

            TitleScreen.menuBusy = true;
            PlaceKnob(delay, delay.stepKnobX[0]);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(13, delay.current, "nothing followed while the menu is busy");
            TitleScreen.menuBusy = false;
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(0, delay.current);
        }

        [Test]
        public static void TheCountSliderHasAStepEvenWithoutItems()
        {
            ProgressStore progress = Progress;
            CritterCountSlider count = Find<CritterCountSlider>("CritterCount");
            int[] items = { 0, 1, 4 };
            int[] steps = { 1, 1, 4 };
            for (int i = 0; i < items.Length; ++i)
            {
                progress.itemCount = items[i];
                progress.counter1 = 1;
                count.Build();
                Assert.AreEqual(steps[i], count.stepCount, items[i] + " items");
                Assert.AreEqual(0, count.current, items[i] + " items: step 0");
                Assert.AreEqual(0f, count.stepPositions[0], items[i] + " items: position 0");
                Assert.AreEqual(count.stepValues[count.stepCount - 1], Math.Max(1, items[i]));
            }
            progress.counter1 = 9;
            string[] log = NativeFixtures.CaptureLog(() => count.Build());
            Assert.AreEqual(0, count.current);
            Assert.IsTrue(Array.Exists(log, l => l.Contains("on no step")), "a value on no step is logged");
        }

        [Test]
        public static void TheSizeSliderOpensPanelBOnceAndTakesThreeForAValueOutOfRange()
        {
            ProgressStore progress = Progress;
            OptionsPage options = Options;
            CritterSizeSlider size = Find<CritterSizeSlider>("CritterSize");
            progress.counter4 = 9;
            string[] log = NativeFixtures.CaptureLog(() => size.Build());
            Assert.AreEqual(3, size.current);
            Assert.IsTrue(Array.Exists(log, l => l.Contains("out of range")), "logged");

            Assert.IsFalse(progress.option7, "option7 clear after the load");
            PlaceKnob(size, size.stepKnobX[6]);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(6, progress.counter4);
            Assert.IsTrue(progress.option7, "option7 set");
            Assert.IsTrue(options.panelBClose.collider.enabled && TitleScreen.menuBusy, "panel B open");
            options.ClosePanelB();
            PlaceKnob(size, size.stepKnobX[0]);
            NativeFixtures.PlayFrames(1);
            PlaceKnob(size, size.stepKnobX[6]);
            NativeFixtures.PlayFrames(1);
            Assert.AreEqual(6, progress.counter4);
            Assert.IsFalse(options.panelBClose.collider.enabled || TitleScreen.menuBusy, "not opened twice");
        }

        [Test]
        public static void ShowSwitch1LanguageAndHintChangeOnlyTheLook()
        {
            ProgressStore progress = Progress;
            OptionsPage options = Options;
            bool option1 = progress.option1;
            options.ShowSwitch1(!option1);
            Assert.AreEqual(option1, progress.option1);
            Assert.AreEqual(option1 ? GameNames.Clips.SwitchOff : GameNames.Clips.SwitchOn, options.switchSprites[0].clip);
            progress.languageCode = "FR";
            options.ShowLanguage();
            Assert.AreEqual("FR", options.languageSprite.clip);
            options.ShowHint(true);
            Assert.AreEqual(1f, options.hintText.color.a);
            options.ShowHint(false);
            Assert.AreEqual(0f, options.hintText.color.a);
            // Without a creature the click plays and nothing flips.
            string[] log = NativeFixtures.CaptureLog(() => options.HandleInput(0, Input(GuiInputCode.Release, 0f)));
            Assert.AreEqual(option1, progress.option1);
            Assert.IsTrue(Array.Exists(log, l => l.Contains("no creature")), "logged");
        }
    }
}
