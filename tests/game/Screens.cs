using System.Collections.Generic;
using OrrexEngine;
using OrrexTesting;

namespace GameScreensTests
{
    // The checks every screen step makes, and the names the steps expect.
    public static class Screens
    {
        public static readonly string[] TitleTexts = { "TitleScreen/TitleText", "TitleScreen/TapText" };
        public static readonly string[] TitleControls = { "PageCarousel/Previous", "PageCarousel/Next", "Choice1/Normal", "Choice4/Lock" };

        // The screen as it is now: no faults, the loading text gone once the
        // title is loaded, and every expected name drawn.
        public static List<Drawn> Check(string what, params string[] expected)
        {
            List<Drawn> drawn = ScreenScan.Scan();
            List<string> faults = ScreenScan.Faults(drawn);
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
