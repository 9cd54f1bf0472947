using OrrexEngine;
using OrrexSpriteKit;

// The look of a page's card, shared by the card pages: pressed a little down
// and left, larger and opaque while the page is selected. The kit's sprite
// rebuilds only when a colour or scale really changes.
public static class CardLook
{
    public const float PressOffsetY = 0.013f;
    public const float PressOffsetX = 0.008f;
    public static readonly Vector3 RestScale = new Vector3(0.06f, 0.06f, 0.06f);
    public static readonly Vector3 SelectedScale = new Vector3(0.1f, 0.1f, 0.1f);
    public static readonly Color SelectedColor = new Color(1f, 1f, 1f, 1f);
    public static readonly Color RestColor = new Color(1f, 1f, 1f, 0.5f);

    public static Vector3 Pressed(Vector3 rest, float offsetX, float offsetY)
    {
        return new Vector3(rest.x - offsetX, rest.y - offsetY, rest.z);
    }

    // A page without its card logs once per call and keeps going.
    public static void Show(KitSprite card, Vector3 position, Vector3 scale, Color color, string page)
    {
        if (card == null)
        {
            Debug.LogError(page + ": no card sprite set");
            return;
        }
        card.gameObject.transform.localPosition = position;
        card.scale = scale;
        card.color = color;
    }
}
