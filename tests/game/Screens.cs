using System.Collections.Generic;
using OrrexEngine;
using OrrexSpriteKit;
using OrrexTesting;

namespace GameScreensTests
{
    // The checks every screen step makes, and the names the steps expect.
    public static class Screens
    {
        public static readonly string[] TitleTexts = { "TitleScreen/TitleText", "TitleScreen/TapText" };
        public static readonly string[] TitleControls = { "PageCarousel/Previous", "PageCarousel/Next", "Choice1/Normal", "Choice4/Lock" };

        // Known failures: the layout faults today's content still has, each
        // as the check names it, on every screen size or on the one named
        // first ("320x480 ..."), at any step and in any language. The new art
        // takes them out; one that no longer happens on its screen fails the
        // run, so that it leaves the list with the change that fixes it.
        public static readonly string[] KnownLayoutFaults = {
            // The options page's top row sticks out past its card's edge.
            "off its card: TitleScreen/PageCarousel/OptionsPage/Switch1 / TitleScreen/PageCarousel/OptionsPage/Card",
            "off its card: TitleScreen/PageCarousel/OptionsPage/Switch4 / TitleScreen/PageCarousel/OptionsPage/Card",
            // The set-up panel's hint lies on the new item.
            "320x480 panels over each other: ItemScrollList/PlacedItem/Handle / ItemSetupPanel/Hint1",
            "320x480 panels over each other: ItemScrollList/PlacedItem/Marker / ItemSetupPanel/Hint1",
            "320x480 panels over each other: ItemScrollList/PlacedItem/PartA / ItemSetupPanel/Hint1",
            "320x480 panels over each other: ItemScrollList/PlacedItem/PartC / ItemSetupPanel/Hint1",
            "320x480 panels over each other: ItemScrollList/PlacedItem/Sprite / ItemSetupPanel/Hint1",
            "320x480 panels over each other: ItemScrollList/PlacedItem/Tint / ItemSetupPanel/Hint1",
            // The open language panel lays its flags, partly see-through, over
            // the logo and the sound switch.
            "320x480 panels over each other: LanguagePlace/LanguagePanel/EN / SoundSwitch/Switch",
            "320x480 see-through over: LanguagePlace/LanguagePanel/DE / TitleScreen/Logo",
            "320x480 see-through over: LanguagePlace/LanguagePanel/EN / SoundSwitch/Switch",
            "320x480 see-through over: LanguagePlace/LanguagePanel/EN / TitleScreen/Logo",
            "320x480 see-through over: LanguagePlace/LanguagePanel/FR / TitleScreen/Logo",
            // Play's quality props lie over each other and over the item list.
            "320x480 panels over each other: PropA/PropA0 / HighVariant",
            "640x1136 panels over each other: PropA/PropA1 / HighOnlyA",
            "1536x2048 panels over each other: PropA/PropA1 / HighOnlyA",
            "panels over each other: PropB/PropB0 / ItemScrollList/ListEntry0/Frame",
            // A drifting scroller passes over the sound switch.
            "320x480 panels over each other: TitleScreen/Drift/DriftA / SoundSwitch/Switch",
            // A first-run item lies on the first choice.
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / ChoiceList/Choice0/DecoA1",
            // The card and list pages lie over the first-run items.
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / TitleScreen/PageCarousel/AnimatedCardPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / TitleScreen/PageCarousel/ExtraListPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / TitleScreen/PageCarousel/InfoListPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / TitleScreen/PageCarousel/InfoListPage/LinkA",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / TitleScreen/PageCarousel/OptionsPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemA / TitleScreen/PageCarousel/ScrollingListPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemB / TitleScreen/PageCarousel/AnimatedCardPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemB / TitleScreen/PageCarousel/ExtraListPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemB / TitleScreen/PageCarousel/InfoListPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemB / TitleScreen/PageCarousel/InfoListPage/Mail",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemB / TitleScreen/PageCarousel/OptionsPage/Card",
            "panels over each other: TitleScreen/FirstRun/FirstRunItemB / TitleScreen/PageCarousel/ScrollingListPage/Card",
            // The quality props under the title lie among the choices.
            "panels over each other: TitleScreen/SwapA / ChoiceList/Choice1/Normal",
            "320x480 panels over each other: TitleScreen/SwapA / ChoiceList/Choice1/Selected",
            "panels over each other: TitleScreen/SwapB / ChoiceList/Choice3/Normal",
            "320x480 panels over each other: TitleScreen/SwapB / ChoiceList/Choice3/Selected",
            "640x1136 text past: ChoiceList/Choice1/Label0 / TitleScreen/SwapA",
            "1536x2048 text past: ChoiceList/Choice1/Label0 / TitleScreen/SwapA",
            "640x1136 text past: ChoiceList/Choice1/Label1 / TitleScreen/SwapA",
            "1536x2048 text past: ChoiceList/Choice1/Label1 / TitleScreen/SwapA",
            "640x1136 text past: ChoiceList/Choice1/Label2 / TitleScreen/SwapA",
            "1536x2048 text past: ChoiceList/Choice1/Label2 / TitleScreen/SwapA",
            "640x1136 text past: ChoiceList/Choice3/Label0 / TitleScreen/SwapB",
            "1536x2048 text past: ChoiceList/Choice3/Label0 / TitleScreen/SwapB",
            "640x1136 text past: ChoiceList/Choice3/Label1 / TitleScreen/SwapB",
            "1536x2048 text past: ChoiceList/Choice3/Label1 / TitleScreen/SwapB",
            "640x1136 text past: ChoiceList/Choice3/Label2 / TitleScreen/SwapB",
            "1536x2048 text past: ChoiceList/Choice3/Label2 / TitleScreen/SwapB",
            // The language note runs onto the title panel.
            "320x480 text past: TitleScreen/LanguageNote / TitleScreen/Panel/Face",
            // The tablet's slider step labels lie under the knobs.
            "1536x2048 text past: TitleScreen/PageCarousel/OptionsPage/CreatureSize/Step3 / TitleScreen/PageCarousel/OptionsPage/CreatureSize/Knob",
            "1536x2048 text past: TitleScreen/PageCarousel/OptionsPage/CritterSize/Step3 / TitleScreen/PageCarousel/OptionsPage/CritterSize/Knob",
            // "Désactivé" runs into the next switch.
            "320x480 text past: TitleScreen/PageCarousel/OptionsPage/Switch1/Off / TitleScreen/PageCarousel/OptionsPage/Switch4"
        };

        static readonly List<string> s_Seen = new List<string>();
        static readonly string[] Languages = { "EN", "FR", "DE" };

        static string ScreenName
        {
            get { return Screen.width + "x" + Screen.height; }
        }

        static bool Known(string key)
        {
            foreach (string known in KnownLayoutFaults)
            {
                if (Matches(known, key))
                {
                    if (!s_Seen.Contains(known))
                        s_Seen.Add(known);
                    return true;
                }
            }
            return false;
        }

        // key: "SCREEN STEP LANGUAGE: FAULT".
        static bool Matches(string known, string key)
        {
            string fault = key.Substring(key.IndexOf(": ") + 2);
            string screen = key.Substring(0, key.IndexOf(' '));
            return known == fault || known == screen + " " + fault;
        }

        // The known faults of this screen that did not happen along the run.
        public static void NoStaleKnownFaults()
        {
            List<string> stale = new List<string>();
            foreach (string known in KnownLayoutFaults)
            {
                if ((!char.IsDigit(known[0]) || known.StartsWith(ScreenName + " ")) && !s_Seen.Contains(known))
                    stale.Add(known);
            }
            Assert.IsTrue(stale.Count == 0, "known layout faults that no longer happen, take them out: " + string.Join("; ", stale.ToArray()));
        }

        // The layout in every language of the sheets: each keyed label shows
        // the language's text while the screen is read, then its own again.
        static List<string> LayoutInEveryLanguage(string step)
        {
            List<string> faults = new List<string>();
            string current = Localization.GetCurrentLanguage().ToString();
            foreach (string language in Languages)
            {
                Localization.SwitchLanguage(language);
                ShowTexts();
                foreach (KeyValuePair<string, string> fault in ScreenScan.LayoutFaults(ScreenScan.Scan()))
                {
                    string key = ScreenName + " " + step + " " + language + ": " + fault.Key;
                    if (!Known(key))
                        faults.Add(language + ": " + fault.Value);
                }
            }
            Localization.SwitchLanguage(current);
            ShowTexts();
            return faults;
        }

        static void ShowTexts()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(TextLabel)))
            {
                TextLabel label = (TextLabel)found;
                if (!string.IsNullOrEmpty(label.key))
                    label.text = Localization.GetText(label.key);
            }
        }

        // The screen as it is now: no faults, the loading text gone once the
        // title is loaded, every expected name drawn, and the layout whole in
        // every language. step names the screen in the known faults.
        public static List<Drawn> Check(string what, params string[] expected)
        {
            List<Drawn> drawn = ScreenScan.Scan();
            List<string> faults = ScreenScan.Faults(drawn);
            string step = what.Contains("(frame ") ? what.Substring(what.IndexOf("(frame ") + 7).TrimEnd(')') : what;
            faults.AddRange(LayoutInEveryLanguage(step.Replace(' ', '_')));
            if (IntroDone())
            {
                foreach (Drawn item in ScreenScan.Named(drawn, "IntroDirector/LabelA"))
                    faults.Add("the loading text shows after the load: \"" + item.text.text + "\"");
            }
            foreach (string name in expected)
            {
                if (ScreenScan.Named(drawn, name).Count == 0)
                    faults.Add(name + " not drawn");
            }
            Assert.IsTrue(faults.Count == 0, what + ": " + string.Join("; ", faults.ToArray()));
            return drawn;
        }

        static bool IntroDone()
        {
            GameObject found = GameObject.Find(GameNames.Objects.IntroDirector);
            IntroDirector intro = found != null ? found.GetComponent<IntroDirector>() : null;
            return intro != null && intro.loadOperation != null && intro.loadOperation.isDone;
        }

        public static string[] With(string[] a, params string[] b)
        {
            List<string> all = new List<string>(a);
            all.AddRange(b);
            return all.ToArray();
        }

        public static void Lacks(List<Drawn> drawn, string what, params string[] names)
        {
            foreach (string name in names)
                Assert.IsTrue(ScreenScan.Named(drawn, name).Count == 0, what + ": " + name + " drawn");
        }
    }
}
