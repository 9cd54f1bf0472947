using System.Collections.Generic;
using OrrexEngine;

// Records each language-change message its object receives, for the
// localization tests.
public class LanguageListener : MonoBehaviour
{
    public readonly List<LanguageCode> heard = new List<LanguageCode>();

    void LanguageChanged(LanguageCode code)
    {
        heard.Add(code);
    }
}
