using System;
using System.Collections.Generic;
using System.Reflection;
using OrrexEngine;
using OrrexTesting;
using Object = OrrexEngine.Object;

namespace GameLocalizationTests
{
    // The localization manager over the game bundle: its three languages,
    // their sheets, the system-language table and the localized textures.
    public class LocalizationTests
    {
        static string Joined(string[] lines)
        {
            return string.Join("\n", lines);
        }

        static int Count(string[] lines, string text)
        {
            int count = 0;
            foreach (string line in lines)
            {
                if (line.Contains(text))
                    ++count;
            }
            return count;
        }

        // Every key the scripts ask for, from the names class.
        static List<string> Keys()
        {
            List<string> keys = new List<string>();
            foreach (FieldInfo field in typeof(GameNames.Text).GetFields(BindingFlags.Public | BindingFlags.Static))
            {
                if (field.Name != "LanguageChanged" && field.Name != "MissingPrefix")
                    keys.Add((string)field.GetRawConstantValue());
            }
            return keys;
        }

        [Test]
        public static void TheGameHasThreeLanguagesAndEachHasItsTitle()
        {
            Assert.AreEqual("DE EN FR", string.Join(" ", Localization.GetLanguages()), "the languages with a first sheet");
            Assert.AreEqual(LanguageCode.EN, Localization.GetCurrentLanguage(), "the runner's system language is English");
            string[][] titles =
            {
                new[] { "fr", "FR", "Le jardin des bestioles" },
                new[] { "De", "DE", "Der Krabbelgarten" },
                new[] { "EN", "EN", "Critter Garden" },
            };
            HashSet<string> seen = new HashSet<string>();
            foreach (string[] row in titles)
            {
                Assert.IsTrue(Localization.SwitchLanguage(row[0]), row[0]);
                Assert.AreEqual(row[1], Localization.GetCurrentLanguage().ToString(), row[0]);
                Assert.AreEqual(row[1], PlayerPrefs.GetString(GameNames.Keys.Language), "the preference after " + row[0]);
                Assert.AreEqual(row[2], Localization.GetText(GameNames.Text.Title), "the title in " + row[1]);
                // Every key in both sheets: nothing shows the missing-key prefix.
                foreach (string sheet in new[] { "Main", "Menus" })
                {
                    foreach (string key in Keys())
                    {
                        string text = Localization.GetText(key, sheet);
                        Assert.IsFalse(text.StartsWith(GameNames.Text.MissingPrefix), row[1] + " " + sheet + " " + key);
                        Assert.IsTrue(text.Length > 0 && text.Trim() == text, row[1] + " " + sheet + " " + key + ": \"" + text + "\"");
                        Assert.IsFalse(text.Contains("&amp;") || text.Contains("&lt;") || text.Contains("&apos;"),
                                       "decoded: " + text);
                    }
                }
                Assert.IsTrue(seen.Add(Localization.GetText(GameNames.Text.Title)), "each title differs");
            }
            Assert.AreEqual("Secoue l'appareil pour faire tomber les bestioles <doucement>.",
                            SwitchedText("FR", GameNames.Text.PageInfoText), "entities decoded");
            Assert.AreEqual("Größe", SwitchedText("DE", GameNames.Text.OptionsSize, "Menus"), "the second sheet, accents kept");
            Localization.SwitchLanguage(LanguageCode.EN);
        }

        static string SwitchedText(string language, string key, string sheet = null)
        {
            Localization.SwitchLanguage(language);
            return sheet == null ? Localization.GetText(key) : Localization.GetText(key, sheet);
        }

        [Test]
        public static void AMissingKeyShowsItselfAndAMissingSheetIsEmptyAndLogged()
        {
            Assert.AreEqual(13, GameNames.Text.MissingPrefix.Length, "the prefix");
            string[] logged = NativeFixtures.CaptureLog(() =>
                Assert.AreEqual(GameNames.Text.MissingPrefix + "noSuchKey", Localization.GetText("noSuchKey"), "a missing key"));
            Assert.AreEqual(0, logged.Length, "a missing key is not logged: " + Joined(logged));
            string text = null;
            logged = NativeFixtures.CaptureLog(() => text = Localization.GetText(GameNames.Text.Title, "Credits"));
            Assert.AreEqual("", text, "a missing sheet");
            Assert.AreEqual(1, logged.Length, Joined(logged));
            Assert.IsTrue(logged[0].Contains("Localization: no sheet Credits is loaded"), logged[0]);
        }

        [Test]
        public static void AnUnknownLanguageIsRefusedAndTheOldOneStays()
        {
            Localization.SwitchLanguage("FR");
            bool switched = true;
            string[] logged = NativeFixtures.CaptureLog(() => switched = Localization.SwitchLanguage("xx"));
            Assert.IsFalse(switched, "xx");
            Assert.AreEqual(2, logged.Length, Joined(logged));
            Assert.IsTrue(logged[0].Contains("Localization: no language is [XX]"), "parsed to English: " + logged[0]);
            logged = NativeFixtures.CaptureLog(() => switched = Localization.SwitchLanguage(LanguageCode.JA));
            Assert.IsFalse(switched, "a code without sheets");
            Assert.AreEqual(1, logged.Length, Joined(logged));
            Assert.IsTrue(logged[0].Contains("Localization: staying with FR, there is no sheet for JA"), logged[0]);
            Assert.AreEqual(LanguageCode.FR, Localization.GetCurrentLanguage(), "unchanged");
            Assert.AreEqual("FR", PlayerPrefs.GetString(GameNames.Keys.Language), "the preference unchanged");
            Assert.AreEqual("Le jardin des bestioles", Localization.GetText(GameNames.Text.Title), "still French");
            Assert.AreEqual(LanguageCode.EN, LocalizationSettings.ParseCode("english"), "a name that is no code");
            Assert.AreEqual(LanguageCode.EN, LocalizationSettings.ParseCode("None"), "no language is no code either");
            Localization.SwitchLanguage(LanguageCode.EN);
        }

        [Test]
        public static void SystemLanguagesMapThroughTheTable()
        {
            int[] codes =
            {
                3, 5, 9, 10, 11, 17, 141, 19, 21, 85, 25, 28, 30, 31, 34, 22, 24, 43, 45, 52,
                48, 53, 56, 64, 68, 71, 86, 91, 93, 97, 98, 103, 105, 106, 27, 116, 120, 126, 131, 134,
            };
            for (int value = 0; value < codes.Length; ++value)
                Assert.AreEqual(codes[value], (int)Localization.FromSystemLanguage(value), "system language " + value);
            Assert.AreEqual(LanguageCode.None, Localization.FromSystemLanguage(40), "the engine's unknown language");
            Assert.AreEqual(LanguageCode.None, Localization.FromSystemLanguage(-1), "below the table");
            Assert.AreEqual("EN FR DE ES ZH", Localization.FromSystemLanguage(10) + " " + Localization.FromSystemLanguage(14) + " " +
                            Localization.FromSystemLanguage(15) + " " + Localization.FromSystemLanguage(34) + " " +
                            Localization.FromSystemLanguage(6), "the names of a few");
            Assert.AreEqual(25, (int)LanguageCode.EN, "English");
        }

        static Texture Flag(string code)
        {
            Texture flag = Resources.Load(GameNames.Resources.LocalizedAssets + code + "/flag") as Texture;
            Assert.IsTrue(flag != null, "the " + code + " flag");
            Assert.AreEqual("flag", flag.name, "its name");
            return flag;
        }

        [Test]
        public static void LocalizedAssetsTakeTheLanguagesTexture()
        {
            Localization.SwitchLanguage(LanguageCode.EN);
            Texture english = Flag("EN");
            Assert.IsTrue(Flag("FR") != english && Flag("DE") != english, "one texture per language");

            GameObject onGui = new GameObject("FlagOnGui");
            GUITexture gui = onGui.AddComponent<GUITexture>();
            gui.texture = english;
            onGui.AddComponent<LocalizedAsset>().target = gui;

            Renderer source = GameObject.Find(GameNames.Objects.IntroDirector).GetComponentInChildren<Renderer>();
            Assert.IsTrue(source != null && source.GetType() == typeof(Renderer), "a quad's mesh renderer");
            Material material = new Material(source.sharedMaterial);
            material.mainTexture = english;
            GameObject onMaterial = new GameObject("FlagOnMaterial");
            onMaterial.AddComponent<LocalizedAsset>().target = material;

            Material rendererMaterial = source.material;
            Texture before = rendererMaterial.mainTexture;
            rendererMaterial.mainTexture = english;
            GameObject onRenderer = new GameObject("FlagOnRenderer");
            onRenderer.AddComponent<LocalizedAsset>().target = source;

            GameObject skinned = new GameObject("FlagOnSkinned");
            SkinnedMeshRenderer skin = skinned.AddComponent<SkinnedMeshRenderer>();
            LocalizedAsset onSkin = skinned.AddComponent<LocalizedAsset>();
            onSkin.target = skin;
            new GameObject("FlagOnNothing").AddComponent<LocalizedAsset>();
            try
            {
                string[] logged = NativeFixtures.CaptureLog(() => Localization.SwitchLanguage("FR"));
                Assert.AreEqual(Flag("FR"), gui.texture, "the GUI texture's");
                Assert.AreEqual(Flag("FR"), material.mainTexture, "the material's main texture");
                Assert.AreEqual(Flag("FR"), source.material.mainTexture, "the renderer's material");
                Assert.AreEqual(1, Count(logged, "LocalizedAsset: cannot localize a OrrexEngine.SkinnedMeshRenderer"), Joined(logged));
                Assert.AreEqual(1, Count(logged, "LocalizedAsset: no target to localize"), Joined(logged));

                Localization.SwitchLanguage("DE");
                Assert.AreEqual(Flag("DE"), gui.texture, "again, in German");

                // A texture with no language's version is left alone.
                gui.texture = before;
                onGui.GetComponent<LocalizedAsset>().Refresh();
                Assert.AreEqual(before, gui.texture, "the atlas has no German version");
            }
            finally
            {
                rendererMaterial.mainTexture = before;
                foreach (string name in new[] { "FlagOnGui", "FlagOnMaterial", "FlagOnRenderer", "FlagOnSkinned", "FlagOnNothing" })
                    Object.DestroyImmediate(GameObject.Find(name));
                Localization.SwitchLanguage(LanguageCode.EN);
            }
        }
    }
}
