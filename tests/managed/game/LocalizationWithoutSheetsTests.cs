using System;
using OrrexEngine;
using OrrexTesting;

namespace GameLocalizationTests
{
    // Outside any bundle there is no settings asset: the manager starts with
    // no sheets and no language, and says so.
    public class LocalizationWithoutSheetsTests
    {
        [Test]
        public static void WithNoSheetsTheDefaultSheetIsOutOfRangeAndNamedSheetsAreEmpty()
        {
            string[] logged = NativeFixtures.CaptureLog(() => Localization.GetCurrentLanguage());
            string all = string.Join("\n", logged);
            Assert.IsTrue(all.Contains("Localization: no settings at Languages/Settings.asset"), all);
            Assert.IsTrue(all.Contains("No sheets set."), all);
            Assert.IsTrue(all.Contains("Localization: no language at all, not even EN"), all);
            Assert.AreEqual(LanguageCode.None, Localization.GetCurrentLanguage(), "no language");
            Assert.AreEqual(0, Localization.GetLanguages().Length, "no languages");
            Assert.Throws<IndexOutOfRangeException>(() => Localization.GetText(GameNames.Text.Title));
            string text = null;
            logged = NativeFixtures.CaptureLog(() => text = Localization.GetText(GameNames.Text.Title, "Main"));
            Assert.AreEqual("", text, "a named sheet");
            Assert.AreEqual(1, logged.Length, string.Join("\n", logged));
            Assert.IsFalse(Localization.SwitchLanguage(LanguageCode.FR), "nothing to switch to");
        }
    }
}
