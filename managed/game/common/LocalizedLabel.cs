using System.Collections;
using OrrexEngine;
using OrrexSpriteKit;

// A label showing its key's text in the current language, shown again in
// the new one a moment after the player picks a language. The note label
// (by its name) stays hidden until a language other than the default is
// picked.
public class LocalizedLabel : MonoBehaviour
{
    public string key = "";
    public TextLabel label;
    // What the label shows now.
    public string text = "";

    const float RefreshWait = 0.1f;

    void OnEnable()
    {
        Subscribe();
    }

    void OnDisable()
    {
        Unsubscribe();
    }

    public void Subscribe()
    {
        GameEvents.LanguageChosen += OnLanguageChosen;
    }

    public void Unsubscribe()
    {
        GameEvents.LanguageChosen -= OnLanguageChosen;
    }

    void Start()
    {
        if (IsNote() && renderer != null)
            renderer.enabled = false;
        Refresh();
    }

    bool IsNote()
    {
        return gameObject.name == GameNames.Objects.LanguageNote;
    }

    public void Refresh()
    {
        if (string.IsNullOrEmpty(key))
            return;
        text = Localization.GetText(key);
        if (label != null)
            label.SetText(text);
    }

    public void OnLanguageChosen(string value)
    {
        StartCoroutine(RefreshLater());
        if (IsNote() && renderer != null)
            renderer.enabled = value != LocalizationSettings.DefaultCode;
    }

    IEnumerator RefreshLater()
    {
        yield return new WaitForSeconds(RefreshWait);
        Refresh();
    }
}
