using System;
using OrrexEngine;
using OrrexTesting;

namespace GamePagesTests
{
    public class LanguagePanelTests
    {
        static LanguagePanel Panel { get { return Title.Find<LanguagePanel>(GameNames.Objects.LanguagePanel); } }

        static LanguageButton Button(string code)
        {
            return Title.Find<LanguageButton>(GameNames.Objects.LanguagePanel + "/" + code);
        }

        static readonly string[] s_Codes = { "EN", "FR", "DE" };

        static void AssertSelected(string code)
        {
            foreach (string each in s_Codes)
            {
                LanguageButton button = Button(each);
                Color expected = each == code ? button.selectedColor : button.unselectedColor;
                Assert.AreEqual(expected, button.buttonSprite.color, each + " with " + code + " chosen");
            }
        }

        [Test]
        public static void ThreeSecondsAfterStartEveryButtonShowsTheSavedLanguage()
        {
            Title.Ready();
            LanguagePanel panel = Panel;
            Assert.IsTrue(panel.progress == null, "the store is found only after the wait");
            Title.Until(() => panel.progress != null, 4f, "the initial language");
            Assert.AreEqual(new Vector3(0.521249f, 1.7f, -12.95f), panel.transform.localPosition, "hidden at start");
            string saved = panel.progress.languageCode;
            Assert.IsFalse(string.IsNullOrEmpty(saved), "a saved language");
            AssertSelected(saved);
            Assert.AreEqual(saved, Localization.GetCurrentLanguage().ToString());
        }

        [Test]
        public static void APressedButtonSavesSwitchesAndBroadcastsItsLanguage()
        {
            Title.Ready();
            LanguagePanel panel = Panel;
            Title.Until(() => panel.progress != null, 4f, "the initial language");
            string heard = null;
            Action<string> listener = code => heard = code;
            GameEvents.LanguageChosen += listener;
            try
            {
                Button("FR").GetComponent<OrrexGuiKit.GuiControl>().ProcessInput(
                    new OrrexGuiKit.GuiInput(OrrexGuiKit.GuiInputCode.Release, Vector3.zero, -1));
                Assert.AreEqual("FR", heard, "broadcast");
                Assert.AreEqual("FR", panel.progress.languageCode);
                Assert.AreEqual("FR", Localization.GetCurrentLanguage().ToString());
                Assert.AreEqual("FR", Title.Find<OptionsPage>(GameNames.Objects.OptionsPage).languageSprite.clip,
                                "the options page shows it");
                AssertSelected("FR");

                // An unknown code changes nothing, saved or shown.
                heard = null;
                panel.SelectLanguage("XX");
                Assert.IsTrue(heard == null, "no broadcast");
                AssertSelected("FR");
                Assert.AreEqual("FR", panel.progress.languageCode);
                Assert.AreEqual("FR", Localization.GetCurrentLanguage().ToString());
            }
            finally
            {
                GameEvents.LanguageChosen -= listener;
                panel.SelectLanguage("EN");
            }
            AssertSelected("EN");
        }

        [Test]
        public static void OnlyOneTransitionRunsAtATime()
        {
            Title.Ready();
            LanguagePanel panel = Panel;
            SpinningProp spinner = panel.spinner;
            Vector3 hidden = panel.hiddenPosition;
            TitleScreen.menuBusy = true;
            panel.OpenB();
            Assert.IsFalse(panel.openB, "OpenB while busy does nothing");
            NativeFixtures.PlayFrames(5);
            Assert.AreEqual(hidden, panel.transform.localPosition);
            TitleScreen.menuBusy = false;

            float start = Time.time;
            panel.OpenB();
            Assert.IsTrue(panel.openB && TitleScreen.menuBusy, "opening holds the flag");
            Assert.IsFalse(spinner.blocked, "the prop resumes");
            panel.OpenA();
            Assert.IsFalse(panel.openA, "a second opening is ignored");
            Title.At(start + 0.9f);
            Assert.IsTrue(TitleScreen.menuBusy, "held during the slide");
            Title.At(start + 1.1f);
            Assert.IsFalse(TitleScreen.menuBusy, "cleared after 1 s");
            Assert.AreEqual(panel.positionB, panel.transform.localPosition);

            start = Time.time;
            panel.CloseB();
            Assert.IsFalse(panel.openB, "shut");
            Assert.IsTrue(TitleScreen.menuBusy, "closing holds the flag");
            panel.CloseC();
            Title.At(start + 1.1f);
            Assert.IsFalse(TitleScreen.menuBusy, "cleared after 1 s");
            Assert.AreEqual(hidden, panel.transform.localPosition);
            Assert.IsTrue(spinner.blocked, "the prop halted with the panel shut");

            // Closing A has no guard.
            panel.openA = true;
            TitleScreen.menuBusy = true;
            panel.CloseA();
            Assert.IsFalse(panel.openA, "A shut");
            Title.At(Time.time + 1.1f);
            Assert.IsFalse(TitleScreen.menuBusy, "its end clears the flag");
        }
    }
}
