using System;
using OrrexEngine;
using OrrexTesting;

namespace GameLocalizationTests
{
    // The manager over the LocalizationChecks bundle: the game's sheets plus
    // an Italian one that does not parse and a Menus sheet that uses every
    // form of the markup; Spanish has only a Menus sheet.
    public class LocalizationCheckTests
    {
        static string Joined(string[] lines)
        {
            return string.Join("\n", lines);
        }

        const string MarkupSheet = "Languages/IT_Menus";

        // The check sheet's tree, key for key.
        const string MarkupTree =
            "{_text: \"\\n\\n\", strings: [{@draft: \"\", @lang: \"it\", _name: \"strings\", " +
            "_text: \"\\n  \\n  \\n  \\n  \\n  \\n  \\n\", entry: [" +
            "{@name: \"title\", _name: \"entry\", _text: \"Il <giardino> & co\"}, " +
            "{@name: \"quoted\", _name: \"entry\", _text: \"&quot;Ciao&quot; &amp; &apos;arrivederci&apos; &lt;3 &gt;\"}, " +
            "{@name: \"mixed\", _name: \"entry\", _text: \"uno due tre\"}, " +
            "{@hidden: \"\", @name: \"empty\", _name: \"entry\", _text: \"\"}, " +
            "{@flag: true, @name: \"bare\", _name: \"entry\", _text: \"\"}, " +
            "{@colour: \"red\", @name: \"unquoted\", @size: \"\", _name: \"entry\", _text: \"  padded  \"}]}]}";

        [Test]
        public static void TheMarkupCheckSheetGivesItsGoldenTree()
        {
            TextAsset sheet = Resources.Load(MarkupSheet, typeof(TextAsset)) as TextAsset;
            Assert.IsTrue(sheet != null, MarkupSheet);
            Assert.AreEqual(MarkupTree, MarkupDump.Of(new MarkupReader().Parse(sheet.text)));
        }

        [Test]
        public static void OnlyLanguagesWithAFirstSheetAreOffered()
        {
            Assert.AreEqual("DE EN FR IT", string.Join(" ", Localization.GetLanguages()), "Spanish has no Main sheet");
            Assert.IsFalse(Localization.SwitchLanguage("ES"), "Spanish");
            Assert.AreEqual(LanguageCode.EN, Localization.GetCurrentLanguage(), "unchanged");
        }

        [Test]
        public static void ASheetThatDoesNotParseLeavesItsKeysMissingAndTheOthersLoad()
        {
            bool switched = false;
            string[] logged = NativeFixtures.CaptureLog(() => switched = Localization.SwitchLanguage("it"));
            try
            {
                Assert.IsTrue(switched, "Italian has a first sheet");
                Assert.AreEqual(1, logged.Length, Joined(logged));
                Assert.IsTrue(logged[0].Contains("Localization: the IT sheet Main does not parse, its texts are missing"), logged[0]);
                Assert.AreEqual(LanguageCode.IT, Localization.GetCurrentLanguage(), "the language switched");
                Assert.AreEqual("IT", PlayerPrefs.GetString(GameNames.Keys.Language), "and is saved");
                logged = NativeFixtures.CaptureLog(() =>
                    Assert.AreEqual(GameNames.Text.MissingPrefix + "title", Localization.GetText(GameNames.Text.Title), "the broken sheet"));
                Assert.AreEqual(0, logged.Length, Joined(logged));

                string[,] menus =
                {
                    { "title", "Il <giardino> & co" },
                    { "quoted", "\"Ciao\" & 'arrivederci' <3 >" },
                    { "mixed", "uno due tre" },
                    { "empty", "" },
                    { "bare", "" },
                    { "unquoted", "padded" },
                };
                for (int i = 0; i < menus.GetLength(0); ++i)
                    Assert.AreEqual(menus[i, 1], Localization.GetText(menus[i, 0], "Menus"), menus[i, 0]);
            }
            finally
            {
                Localization.SwitchLanguage(LanguageCode.EN);
            }
        }

        [Test]
        public static void EveryRootAndItsChildrenHearTheNewLanguageOnce()
        {
            LanguageListener[] listeners =
            {
                GameObject.Find("CheckCamera").GetComponent<LanguageListener>(),
                GameObject.Find("ListenerRoot/Near").GetComponent<LanguageListener>(),
                GameObject.Find("ListenerRoot/Near/Deep").GetComponent<LanguageListener>(),
            };
            Localization.GetCurrentLanguage();
            foreach (LanguageListener listener in listeners)
                listener.heard.Clear();
            string[] logged = NativeFixtures.CaptureLog(() => Localization.SwitchLanguage(LanguageCode.DE));
            Assert.AreEqual(0, logged.Length, "no receiver is no error: " + Joined(logged));
            foreach (LanguageListener listener in listeners)
                Assert.AreEqual("DE", string.Join(" ", listener.heard.ConvertAll(c => c.ToString()).ToArray()), listener.name);

            // More than one argument is logged and the message goes without one.
            logged = NativeFixtures.CaptureLog(() => Localization.BroadcastToRoots("NoOneHasThis", 1, 2));
            Assert.AreEqual(1, logged.Length, Joined(logged));
            Assert.IsTrue(logged[0].Contains("Localization: a broadcast takes one argument at most"), logged[0]);
            Localization.SwitchLanguage(LanguageCode.EN);
        }
    }
}
