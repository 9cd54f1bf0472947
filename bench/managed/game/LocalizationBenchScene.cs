using OrrexEngine;

namespace OrrexLocalizationBench
{
    // The localization's first use, run again through its type initializer,
    // and, as the baseline, the markup reader on the three Main sheets alone.
    public static class LocalizationBenchScene
    {
        static string[] s_Sheets;

        public static bool Make()
        {
            string[] codes = { "EN", "FR", "DE" };
            s_Sheets = new string[codes.Length];
            for (int i = 0; i < codes.Length; ++i)
            {
                TextAsset sheet = Resources.Load(GameNames.Resources.Languages + codes[i] + GameNames.Resources.SheetSeparator + "Main",
                                                 typeof(TextAsset)) as TextAsset;
                if (sheet == null)
                    return false;
                s_Sheets[i] = sheet.text;
            }
            return Localization.GetLanguages().Length == 3;
        }

        public static int ParseSheets()
        {
            MarkupReader reader = new MarkupReader();
            int entries = 0;
            foreach (string sheet in s_Sheets)
                entries += ((MarkupNode)reader.Parse(sheet).GetNodeList("strings")[0]).GetNodeList("entry").Count;
            return entries;
        }

        public static int FirstUse()
        {
            typeof(Localization).TypeInitializer.Invoke(null, null);
            return Localization.GetLanguages().Length;
        }
    }
}
