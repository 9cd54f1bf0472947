using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace GameScreensTests
{
    // The screens on another device profile, without touches (their points
    // differ with the screen): the first-run title, each carousel page
    // stepped to by the carousel itself, and play once the first run is
    // acknowledged.
    public class GameScreensDeviceTests
    {
        static T Find<T>(string name) where T : Component
        {
            return GameObject.Find(name).GetComponent<T>();
        }

        static void Seconds(float seconds)
        {
            NativeFixtures.PlayFrames((int)(seconds * 30f));
        }

        [Test]
        public static void EveryScreenIsWholeAndApart()
        {
            NativeFixtures.PlayUntilFrame(450);
            Screens.Check("the first-run title " + Screen.width + " x " + Screen.height,
                          Screens.With(Screens.TitleTexts, Screens.With(Screens.TitleControls, "ShowcasePage/StartButton", "FirstRun/FirstRunButton", "TitleScreen/Panel/Face")));

            PageCarousel carousel = Find<PageCarousel>(GameNames.Objects.PageCarousel);
            string[] pages = { "AnimatedCardPage/Motif", "InfoList/Info0", "ScrollList/Scroll0", "ExtraList/Extra0",
                               "OptionsPage/Switch1", "ShowcasePage/StartButton" };
            foreach (string page in pages)
            {
                carousel.ShowNext();
                Seconds(1f);
                Screens.Check("the page with " + page, Screens.With(Screens.TitleTexts, page));
            }

            Find<TitleScreen>(GameNames.Objects.TitleScreen).AcknowledgeFirstRun();
            Seconds(3f);
            List<Drawn> drawn = Screens.Check("play", "Backdrop");
            foreach (Drawn item in drawn)
                Assert.IsFalse(item.path.StartsWith(GameNames.Objects.TitleScreen), "in play: " + item.path);
            Screens.NoStaleKnownFaults();
        }
    }
}
