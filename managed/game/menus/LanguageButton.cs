using OrrexEngine;
using OrrexSpriteKit;

// One button per language on the language panel: it asks the panel for its
// language and lights up while that language is the chosen one.
public class LanguageButton : MonoBehaviour
{
    public string languageCode;
    public KitSprite buttonSprite;

    public LanguagePanel panel;
    public Color selectedColor = new Color(1f, 1f, 1f, 1f);
    public Color unselectedColor = new Color(0.7f, 0.7f, 0.7f, 0.6f);

    void Start()
    {
        selectedColor = new Color(1f, 1f, 1f, 1f);
        unselectedColor = new Color(0.7f, 0.7f, 0.7f, 0.6f);
        GameObject found = GameObject.Find(GameNames.Objects.LanguagePanel);
        panel = found != null ? found.GetComponent<LanguagePanel>() : null;
    }

    void OnEnable()
    {
        GameEvents.LanguageChosen += OnLanguageChosen;
    }

    void OnDisable()
    {
        GameEvents.LanguageChosen -= OnLanguageChosen;
    }

    public void Press()
    {
        if (panel == null)
        {
            Debug.LogError("LanguageButton: no " + GameNames.Objects.LanguagePanel + " for " + languageCode);
            return;
        }
        panel.SelectLanguage(languageCode);
    }

    public void OnLanguageChosen(string code)
    {
        if (code == null)
        {
            Debug.Log("LanguageButton: no language chosen");
            return;
        }
        if (buttonSprite != null)
            buttonSprite.color = code == languageCode ? selectedColor : unselectedColor;
    }
}
