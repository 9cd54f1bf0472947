using System;
using OrrexEngine;

// The chosen language. For now only the choice itself: the current code,
// the default one until something switches, and a switch by text. The
// translated sheets come with the localization manager.
public static class Localization
{
    const LanguageCode DefaultLanguage = LanguageCode.EN;

    static LanguageCode s_Current = DefaultLanguage;

    public static LanguageCode GetCurrentLanguage()
    {
        return s_Current;
    }

    // The code whose text form equals the text in upper case; a text that
    // names none is logged and the default language taken.
    public static bool SwitchLanguage(string text)
    {
        s_Current = ParseCode(text);
        return true;
    }

    static LanguageCode ParseCode(string text)
    {
        string upper = text != null ? text.ToUpperInvariant() : "";
        foreach (LanguageCode code in Enum.GetValues(typeof(LanguageCode)))
        {
            if (code != LanguageCode.None && code.ToString() == upper)
                return code;
        }
        Debug.LogError("Localization: no language code \"" + upper + "\", " + DefaultLanguage + " taken");
        return DefaultLanguage;
    }
}
