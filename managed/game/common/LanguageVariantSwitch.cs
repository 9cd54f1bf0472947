using OrrexEngine;
using OrrexSpriteKit;

// Shows one of two variants of a piece of the scene by the language: an
// object of its own for the default language, a renderer for any other; a
// renderer that plays clips shows the language's own, named by its code.
// Changes made while it is disabled are not seen.
public class LanguageVariantSwitch : MonoBehaviour
{
    public GameObject otherLanguageObject;
    public GameObject defaultLanguageObject;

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

    public void OnLanguageChosen(string code)
    {
        bool isDefault = code == LocalizationSettings.DefaultCode;
        if (defaultLanguageObject != null)
            defaultLanguageObject.SetActiveRecursively(isDefault);
        if (otherLanguageObject == null)
            return;
        if (otherLanguageObject.renderer != null)
            otherLanguageObject.renderer.enabled = !isDefault;
        AnimatedSprite sprite = otherLanguageObject.GetComponent<AnimatedSprite>();
        if (sprite != null && !isDefault)
            sprite.Play(code);
    }
}
