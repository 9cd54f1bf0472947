using OrrexEngine;
using OrrexTesting;

namespace GameLocalizationTests
{
    // The language picked at first use, one run per device profile (the
    // runner's preferences are fresh each run): the saved choice when its
    // first sheet exists, else the system's when a sheet exists, else the
    // default. The profile's system language says which case this run is.
    public class LocalizationStartTests
    {
        [Test]
        public static void TheFirstUsePicksTheSavedTheSystemOrTheDefaultLanguage()
        {
            int system = Application.systemLanguage;
            string saved, expected;
            switch (system)
            {
            case 10: saved = "ES"; expected = "EN"; break;  // saved Spanish has no first sheet
            case 14: saved = ""; expected = "FR"; break;    // the system's French
            case 15: saved = "FR"; expected = "FR"; break;  // saved over the system's German
            case 21: saved = ""; expected = "EN"; break;    // Italian has no sheet: the default
            case 40: saved = ""; expected = "EN"; break;    // unknown: the culture's, else the default
            default: throw new System.Exception("no case for system language " + system);
            }
            if (saved != "")
                PlayerPrefs.SetString(GameNames.Keys.Language, saved);
            Assert.AreEqual(expected, Localization.GetCurrentLanguage().ToString(), "system language " + system);
            Assert.AreEqual(expected, PlayerPrefs.GetString(GameNames.Keys.Language), "the preference");
            string title = Localization.GetText(GameNames.Text.Title);
            Debug.Log("Localization start: " + expected + " \"" + title + "\"");
            Assert.AreEqual(expected == "FR" ? "Le jardin des bestioles" : "Critter Garden", title, "the title");
        }
    }
}
