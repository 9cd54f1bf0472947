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

        // Known failures: layout faults the content still has, each as the
        // check names it ("panels over each other: A / B"), on every screen
        // size or on the one named first ("320x480 ..."), at any step and in
        // any language. Today there are none; one that no longer happens on
        // its screen fails the run, so that it leaves the list with the change
        // that fixes it.
        public static readonly string[] KnownLayoutFaults = {};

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
