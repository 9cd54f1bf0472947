using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using OrrexEngine;
using Object = OrrexEngine.Object;

// The game's texts in the player's language. At first use it loads the
// settings, finds the languages whose first sheet exists, and picks the
// saved language, else the system's (when the settings allow and a sheet
// exists), else the default. Each load rebuilds every sheet's table, saves
// the choice as a preference and tells every root object.
public static class Localization
{
    static readonly string settingsPath = GameNames.Resources.LocalizationSettings;
    static LocalizationSettings settings;
    static List<string> languages = new List<string>();
    static LanguageCode currentLanguage;
    static Dictionary<string, Hashtable> tables;

    // The culture's language name when the culture names none.
    const string InvariantLanguage = "iv";

    static Localization()
    {
        settings = Resources.Load(GameNames.Resources.Languages + Path.GetFileNameWithoutExtension(settingsPath),
                                  typeof(LocalizationSettings)) as LocalizationSettings;
        // Without the asset there are no sheets: every call still answers.
        if (settings == null)
            Debug.LogError("Localization: no settings at " + settingsPath);
        currentLanguage = LanguageCode.None;
        if (Sheets.Length > 0)
        {
            foreach (LanguageCode code in Enum.GetValues(typeof(LanguageCode)))
            {
                if (Resources.Load(SheetPath(code, Sheets[0]), typeof(TextAsset)) != null)
                    languages.Add(code.ToString());
            }
            Resources.UnloadUnusedAssets();
        }
        else
        {
            Debug.Log("No sheets set.");
        }

        LanguageCode candidate = LocalizationSettings.ParseCode(settings != null ? settings.defaultLanguage : LocalizationSettings.DefaultCode);
        if (settings == null || settings.useSystemLanguage)
        {
            LanguageCode system = FromSystemLanguage(Application.systemLanguage);
            if (system == LanguageCode.None)
            {
                string name = CultureInfo.CurrentCulture.TwoLetterISOLanguageName;
                if (name != InvariantLanguage)
                    system = LocalizationSettings.ParseCode(name);
            }
            if (languages.Contains(system.ToString()))
                candidate = system;
        }
        string saved = PlayerPrefs.GetString(GameNames.Keys.Language, "");
        if (saved != "" && languages.Contains(saved))
            SwitchLanguage(saved);
        else
            SwitchLanguage(candidate);
    }

    static readonly string[] s_NoSheets = new string[0];

    static string[] Sheets
    {
        get { return settings != null && settings.sheets != null ? settings.sheets : s_NoSheets; }
    }

    static string SheetPath(LanguageCode code, string sheet)
    {
        return GameNames.Resources.Languages + code + GameNames.Resources.SheetSeparator + sheet;
    }

    // The engine's system-language values, 0 to 39, as codes; any other
    // value (40 is the engine's unknown language) is no language.
    static readonly LanguageCode[] s_SystemLanguages =
    {
        LanguageCode.AF, LanguageCode.AR, LanguageCode.EU, LanguageCode.BE, LanguageCode.BG,
        LanguageCode.CA, LanguageCode.ZH, LanguageCode.CS, LanguageCode.DA, LanguageCode.NL,
        LanguageCode.EN, LanguageCode.ET, LanguageCode.FO, LanguageCode.FI, LanguageCode.FR,
        LanguageCode.DE, LanguageCode.EL, LanguageCode.HE, LanguageCode.HU, LanguageCode.IS,
        LanguageCode.ID, LanguageCode.IT, LanguageCode.JA, LanguageCode.KO, LanguageCode.LV,
        LanguageCode.LT, LanguageCode.NO, LanguageCode.PL, LanguageCode.PT, LanguageCode.RO,
        LanguageCode.RU, LanguageCode.SH, LanguageCode.SK, LanguageCode.SL, LanguageCode.ES,
        LanguageCode.SV, LanguageCode.TH, LanguageCode.TR, LanguageCode.UK, LanguageCode.VI,
    };

    public static LanguageCode FromSystemLanguage(int systemLanguage)
    {
        if (systemLanguage < 0 || systemLanguage >= s_SystemLanguages.Length)
            return LanguageCode.None;
        return s_SystemLanguages[systemLanguage];
    }

    public static string GetText(string key)
    {
        return GetText(key, Sheets[0]);
    }

    public static string GetText(string key, string sheet)
    {
        Hashtable table;
        if (tables == null || !tables.TryGetValue(sheet, out table))
        {
            Debug.LogError("Localization: no sheet " + sheet + " is loaded");
            return "";
        }
        string text = table[key] as string;
        return text ?? GameNames.Text.MissingPrefix + key;
    }

    public static LanguageCode GetCurrentLanguage()
    {
        return currentLanguage;
    }

    public static string[] GetLanguages()
    {
        return languages.ToArray();
    }

    // A text that names no code is refused once a language is loaded;
    // parsing alone would switch to English and report success.
    public static bool SwitchLanguage(string text)
    {
        LanguageCode code = LocalizationSettings.ParseCode(text);
        if (currentLanguage != LanguageCode.None && code.ToString() != (text ?? "").ToUpperInvariant())
        {
            Debug.LogError("Localization: staying with " + currentLanguage + ", there is no language " + text);
            return false;
        }
        return SwitchLanguage(code);
    }

    public static bool SwitchLanguage(LanguageCode code)
    {
        if (languages.Contains(code.ToString()))
        {
            LoadLanguage(code);
            return true;
        }
        Debug.LogError("Localization: staying with " + currentLanguage + ", there is no sheet for " + code);
        if (currentLanguage == LanguageCode.None)
        {
            if (languages.Count == 0)
            {
                Debug.LogError("Localization: no language at all, not even " + code);
                Debug.Break();
            }
            else
            {
                LoadLanguage(LocalizationSettings.ParseCode(languages[0]));
                Debug.LogError("Localization: took " + currentLanguage + " in its place");
            }
        }
        return false;
    }

    static void LoadLanguage(LanguageCode code)
    {
        PlayerPrefs.SetString(GameNames.Keys.Language, code.ToString());
        currentLanguage = code;
        tables = new Dictionary<string, Hashtable>();
        MarkupReader reader = new MarkupReader();
        foreach (string sheet in Sheets)
        {
            Hashtable table = new Hashtable();
            tables[sheet] = table;
            TextAsset asset = Resources.Load(SheetPath(code, sheet), typeof(TextAsset)) as TextAsset;
            if (asset == null)
            {
                // Only the first sheet is probed for; a later one may be gone.
                Debug.LogError("Localization: the " + code + " sheet " + sheet + " is missing, its texts are missing");
                continue;
            }
            MarkupNode root;
            try
            {
                root = reader.Parse(asset.text);
            }
            catch (ArgumentOutOfRangeException)
            {
                // A closing tag with nothing open: this sheet's texts show as
                // missing keys, the others still load.
                Debug.LogError("Localization: the " + code + " sheet " + sheet + " does not parse, its texts are missing");
                continue;
            }
            MarkupNode list = (MarkupNode)root.GetNodeList(EntryListName)[0];
            foreach (MarkupNode entry in list.GetNodeList(EntryName))
                table[entry[EntryKey]] = TextEntities.Decode(((string)entry[MarkupNode.TextKey]).Trim());
        }
        foreach (LocalizedAsset localized in Object.FindObjectsOfType(typeof(LocalizedAsset)))
            localized.Refresh();
        BroadcastToRoots(GameNames.Text.LanguageChanged, code);
    }

    // The sheets' element names and the entry's key attribute.
    const string EntryListName = "strings";
    const string EntryName = "entry";
    const string EntryKey = MarkupNode.AttributePrefix + "name";

    public static Object LoadLocalizedAsset(string name)
    {
        return Resources.Load(GameNames.Resources.LocalizedAssets + currentLanguage + MarkupReader.Slash + name);
    }

    public static void BroadcastToRoots(string message, params object[] arguments)
    {
        if (arguments.Length > 1)
            Debug.LogError("Localization: a broadcast takes one argument at most");
        foreach (GameObject gameObject in Object.FindObjectsOfType(typeof(GameObject)))
        {
            if (gameObject == null || gameObject.transform.parent != null)
                continue;
            if (arguments.Length == 1)
                gameObject.BroadcastMessage(message, arguments[0], SendMessageOptions.DontRequireReceiver);
            else
                gameObject.BroadcastMessage(message, SendMessageOptions.DontRequireReceiver);
        }
    }
}
