using OrrexEngine;

// Swaps its target's texture for the current language's texture of the
// same name: a GUI texture's, a material's main texture or that of a
// renderer's material. The class must match exactly; anything else is
// logged and left alone.
public class LocalizedAsset : MonoBehaviour
{
    public Object target;

    void Start()
    {
        Refresh();
    }

    public void Refresh()
    {
        if (target == null)
        {
            Debug.LogError("LocalizedAsset: no target to localize");
            return;
        }
        System.Type type = target.GetType();
        if (type == typeof(GUITexture))
        {
            GUITexture gui = (GUITexture)target;
            Texture texture = Localized(gui.texture);
            if (texture != null)
                gui.texture = texture;
        }
        else if (type == typeof(Material))
        {
            LocalizeMaterial((Material)target);
        }
        else if (type == typeof(Renderer))
        {
            LocalizeMaterial(((Renderer)target).material);
        }
        else
        {
            Debug.LogError("LocalizedAsset: cannot localize a " + type);
        }
    }

    static void LocalizeMaterial(Material material)
    {
        Texture texture = Localized(material.GetTexture(GameNames.Properties.MainTexture));
        if (texture != null)
            material.SetTexture(GameNames.Properties.MainTexture, texture);
    }

    // The current language's texture named like this one, or null.
    static Texture Localized(Texture current)
    {
        if (current == null)
            return null;
        return Localization.LoadLocalizedAsset(current.name) as Texture;
    }
}
