using System;
using OrrexEngine;

// The localization's settings asset: the sheet names (the first is the one
// GetText reads by default), the language used when nothing else applies,
// and whether the system's language may choose.
public class LocalizationSettings : ScriptableObject
{
    public const string DefaultCode = "EN";

    public string[] sheets;
    public string defaultLanguage = DefaultCode;
    public bool useSystemLanguage = true;

    const string UnknownCodeText = "Localization: no language is [";

    // The first code, in value order, whose name equals the text in upper
    // case; a text that names none is logged and taken as English.
    public static LanguageCode ParseCode(string text)
    {
        string upper = (text ?? "").ToUpperInvariant();
        foreach (LanguageCode code in Enum.GetValues(typeof(LanguageCode)))
        {
            if (code.ToString() == upper)
                return code;
        }
        Debug.LogError(UnknownCodeText + upper + MarkupReader.Bracket);
        return LanguageCode.EN;
    }
}
