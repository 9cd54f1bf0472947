using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameTitleScreenTests
{
    // The title screen of the game bundle on a first run (fresh documents),
    // reached through the intro; the cases run in order along one start.
    public class TitleScreenTests
    {
        static TitleScreen Title()
        {
            GameObject found = GameObject.Find(GameNames.Objects.TitleScreen);
            return found != null ? found.GetComponent<TitleScreen>() : null;
        }

        static TitleScreen WaitForTitle()
        {
            for (int frame = 0; frame < 1000 && Title() == null; ++frame)
                NativeFixtures.PlayFrames(1);
            TitleScreen title = Title();
            Assert.IsTrue(title != null, "the intro loaded a title");
            return title;
        }

        static void PlayUntil(float time)
        {
            while (Time.time < time)
                NativeFixtures.PlayFrames(1);
        }

        static bool FirstRunShown(TitleScreen title)
        {
            foreach (GameObject item in title.firstRunItems)
            {
                if (!item.renderer.enabled)
                    return false;
            }
            return title.firstRunButton.collider.enabled;
        }

        [Test]
        public static void ASecondSetUpRestartsOnlyTheClipAndTheFirstRunDisplay()
        {
            TitleScreen title = WaitForTitle();
            NativeFixtures.PlayFrames(2);
            Assert.IsTrue(title.progress.firstRun, "a first run");
            Assert.IsTrue(FirstRunShown(title), "the first-run items shown");

            TextLabel text = title.titleTexts[0];
            string kept = text.text;
            text.text = "changed";
            title.transform.position = new Vector3(5f, 6f, 7f);
            title.titleAnimation.Stop();
            title.HideFirstRunItems();
            Assert.IsFalse(FirstRunShown(title), "hidden for the case");

            title.SetUp();
            Assert.IsTrue(title.titleAnimation.IsPlaying(GameNames.Clips.TitleIntro), "the clip restarted");
            Assert.IsTrue(FirstRunShown(title), "the first-run display restarted");
            Assert.AreEqual("changed", text.text, "the texts not set from their keys again");
            Assert.AreEqual(new Vector3(5f, 6f, 7f), title.transform.position, "not moved home again");
            text.text = kept;
            title.transform.position = title.homePosition;
        }

        // The title loads Play 3 s after its set-up; until the manager there
        // is set up, WaitForManager looks again each second.
        [Test]
        public static void WaitForManagerLooksEachSecondUntilThePlayManagerIsSetUp()
        {
            TitleScreen title = WaitForTitle();
            Assert.IsTrue(GameObject.Find(GameNames.Objects.PlayManager) == null, "Play not loaded yet");
            int polls = title.managerPolls;
            float start = Time.time;
            title.WaitForManager();
            Assert.AreEqual(polls + 1, title.managerPolls);
            PlayUntil(start + 0.9f);
            Assert.AreEqual(polls + 1, title.managerPolls, "no look before a second");
            PlayUntil(start + 1.1f);
            Assert.AreEqual(polls + 2, title.managerPolls, "a look after a second");
            Assert.IsFalse(title.gameReady, "not ready without the manager");

            for (int frame = 0; frame < 1000 && !title.gameReady; ++frame)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(title.gameReady, "ready once Play's manager is set up");
            PlayManager manager = GameObject.Find(GameNames.Objects.PlayManager).GetComponent<PlayManager>();
            Assert.IsTrue(manager.setUpDone, "the manager's flag");
            int settled = title.managerPolls;
            PlayUntil(Time.time + 2.5f);
            Assert.AreEqual(settled, title.managerPolls, "no more looks once ready");

            // A manager found but not set up yet is waited for.
            manager.setUpDone = false;
            title.gameReady = false;
            start = Time.time;
            title.WaitForManager();
            PlayUntil(start + 1.5f);
            Assert.IsFalse(title.gameReady, "the flag still clear");
            manager.setUpDone = true;
            PlayUntil(start + 2.1f);
            Assert.IsTrue(title.gameReady, "ready at the next look after the flag");
        }

        // "Tap to play" sits on the first-run button in the start button's
        // place, which draws nothing meanwhile. Neither control starts a game
        // before the title is ready or while a menu moves; a refused tap
        // keeps the first run to acknowledge.
        [Test]
        public static void TheStartControlsWaitForTheReadyTitleAndAFreeMenu()
        {
            TitleScreen title = WaitForTitle();
            Assert.IsTrue(title.gameReady && FirstRunShown(title), "ready, the first run shown");
            Assert.IsFalse(title.firstButton.renderer.enabled || title.firstButtonGlow.renderer.enabled,
                           "the start button hidden under the first-run button");
            bool[,] cases = { { false, false }, { true, true } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                title.gameReady = cases[i, 0];
                TitleScreen.menuBusy = cases[i, 1];
                title.AcknowledgeFirstRun();
                title.PressStart();
                NativeFixtures.PlayFrames(30);
                string what = cases[i, 0] ? "while a menu moves" : "before the title is ready";
                Assert.IsTrue(title.progress.firstRun && title.onTitle && !title.playManager.playing, "refused " + what);
                Assert.AreEqual(cases[i, 1], TitleScreen.menuBusy, "the busy flag left as it was " + what);
            }
            title.gameReady = true;
            TitleScreen.menuBusy = false;
        }

        // Saving is on after the intro's 11 s, so the acknowledgement's save
        // request is written; the title texts then fade in from clear.
        [Test]
        public static void AcknowledgingTheFirstRunSavesStartsTheGameAndFadesTheTitleTexts()
        {
            TitleScreen title = WaitForTitle();
            IntroDirector intro = GameObject.Find(GameNames.Objects.IntroDirector).GetComponent<IntroDirector>();
            for (int frame = 0; frame < 2000 && !(intro.saveEnabled && title.gameReady); ++frame)
                NativeFixtures.PlayFrames(1);
            Assert.IsTrue(intro.saveEnabled && title.gameReady, "saving on and the game ready");
            ProgressStore progress = title.progress;
            float savedBefore = progress.lastSaveTime;
            title.fadeTitleTexts = true;
            // The manager's start stops the fade when the source allows it.
            title.fadeStopSource.enabled = false;
            TextLabel text = title.titleTexts[0];

            float start = Time.time;
            title.AcknowledgeFirstRun();
            Assert.IsFalse(progress.firstRun, "the first run acknowledged");
            Assert.IsFalse(title.onTitle, "the game starting");
            PlayUntil(start + 1.4f);
            Assert.IsTrue(title.firstRunObject.active, "the first-run object still on");
            Assert.IsTrue(title.playManager.playing, "the game started");
            Assert.IsFalse(TitleScreen.menuBusy, "the menus of play free once it is handed over");
            PlayUntil(start + 1.6f);
            Assert.IsFalse(title.firstRunObject.active, "the first-run object off 1.5 s later");

            // Half the fade time, then 1.5 s before the first step of 0.025.
            PlayUntil(start + 0.5f + 1.45f);
            Assert.AreEqual(0f, text.color.a, "clear before the fade");
            Assert.IsTrue(text.renderer.enabled, "shown for the fade");
            PlayUntil(start + 0.5f + 1.5f + 1.05f);
            float alpha = text.color.a;
            Assert.IsTrue(alpha > 0.025f * 10.5f && alpha < 0.025f * 12.5f, "eleven or twelve steps after 1 s: " + alpha);
            Assert.AreEqual(0.5f, text.color.r, "the fade's grey");

            title.fadeStopSource.enabled = true;
            title.StopTitleFade();
            PlayUntil(Time.time + 0.3f);
            Assert.AreEqual(0f, text.color.a, "stopped and cleared");

            PlayUntil(start + progress.minSaveInterval + 1f);
            Assert.IsTrue(progress.lastSaveTime > savedBefore, "the save asked for was written");
        }
    }
}
