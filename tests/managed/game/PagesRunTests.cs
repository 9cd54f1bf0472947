using System.IO;
using GameProgressTests;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace GamePagesTests
{
    // End to end over the game bundle from a first start (pages-run.sh runs
    // it with pages-run.txt): once the title is ready, French chosen in the
    // language panel is saved and shown by the title texts; then the
    // scripted tap on (160, 300) starts a game through the showcase page's
    // start button.
    public class PagesRunTests
    {
        // The tap's frame in pages-run.txt.
        const int TapFrame = 700;

        static bool Ready()
        {
            TitleScreen title = Title.Find<TitleScreen>(GameNames.Objects.TitleScreen);
            IntroDirector intro = Title.Find<IntroDirector>(GameNames.Objects.IntroDirector);
            return title != null && title.gameReady && intro != null && intro.saveEnabled;
        }

        static string SavedLanguage()
        {
            string path = Path.Combine(Application.persistentDataPath, "progress.sav");
            return File.Exists(path) ? ProgressFile.Payload(File.ReadAllBytes(path), "languageCode") : null;
        }

        [Test]
        public static void FrenchIsSavedAndShownAndTheTapOnTheStartButtonStartsAGame()
        {
            Title.Until(Ready, 60f, "the title ready and saving on");
            Assert.IsTrue(Time.frameCount < TapFrame - 200, "ready well before the tap, at frame " + Time.frameCount);
            TitleScreen title = Title.Find<TitleScreen>(GameNames.Objects.TitleScreen);
            LanguagePanel panel = Title.Find<LanguagePanel>(GameNames.Objects.LanguagePanel);
            ShowcasePage showcase = Title.Find<ShowcasePage>(GameNames.Objects.ShowcasePage);
            PlayManager play = Title.Find<PlayManager>(GameNames.Objects.PlayManager);
            Assert.IsTrue(panel != null && showcase != null && play != null, "the panel, the showcase and the play manager");

            // The title texts, English at a first start on an English device.
            TextLabel[] texts = title.titleTexts;
            Assert.AreEqual(2, texts.Length, "the title's two texts");
            Assert.AreEqual("Critter Garden", texts[0].text);
            Assert.AreEqual("Tap to play", texts[1].text);

            panel.SelectLanguage("FR");
            Assert.AreEqual(LanguageCode.FR, Localization.GetCurrentLanguage());
            NativeFixtures.PlayFrames(4);
            Assert.AreEqual("Le jardin des bestioles", texts[0].text, "the title in French");
            Assert.AreEqual("Touche pour jouer", texts[1].text, "the tap text in French");

            // Saved a few seconds later: the string record "FR".
            Title.Until(() => SavedLanguage() != null, 6f, "progress.sav with its language");
            Assert.AreEqual("01 02 46 52 7B", SavedLanguage(), "languageCode FR saved");

            Assert.IsTrue(Time.frameCount < TapFrame, "the tap still to come, at frame " + Time.frameCount);
            NativeFixtures.PlayUntilFrame(TapFrame);
            Assert.IsTrue(showcase.opened && !TitleScreen.menuBusy && !play.playing, "the showcase open, the menu free, no game");

            string[] log = NativeFixtures.CaptureLog(() => Title.Until(() => play.playing, 3f, "the game playing"));
            string lines = string.Join("\n", log);
            Assert.AreEqual(GameNames.Clips.ShowcasePressOpen, showcase.buttonSprite.clip, "the start button pressed while open");
            // The start button held the menus for the start; play, once handed
            // over, has them (its add button refuses while they are held).
            Assert.IsFalse(TitleScreen.menuBusy, "free once play is handed over");
            Assert.IsTrue(lines.Contains("TitleScreen: the game starts"), lines);
            Assert.IsFalse(lines.Contains("the first run is acknowledged"), "not the first-run button: " + lines);
            Assert.IsFalse(title.onTitle, "the title handed over");
        }
    }
}
