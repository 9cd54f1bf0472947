using OrrexEngine;
using OrrexSpriteKit;

// A plain carousel page of the carousel check: it logs and counts its
// Select and Deselect calls and shows the shared card look.
public class CarouselPageProbe : MonoBehaviour, CarouselPage
{
    public KitSprite card;
    public Vector3 restPosition;
    public Vector3 selectedPosition;
    public int selects;
    public int deselects;
    // "S" or "D" per call, in order.
    public string calls = "";

    void Start()
    {
        SetUp();
    }

    public void SetUp()
    {
        if (card != null)
            restPosition = card.gameObject.transform.localPosition;
        selectedPosition = CardLook.Pressed(restPosition, CardLook.PressOffsetX, CardLook.PressOffsetY);
        if (card != null)
            card.color = CardLook.RestColor;
    }

    public void Select()
    {
        ++selects;
        calls += "S";
        Debug.Log("CarouselPageProbe: " + name + " selected");
        CardLook.Show(card, selectedPosition, CardLook.SelectedScale, CardLook.SelectedColor, name);
    }

    public void Deselect()
    {
        ++deselects;
        calls += "D";
        Debug.Log("CarouselPageProbe: " + name + " deselected");
        CardLook.Show(card, restPosition, CardLook.RestScale, CardLook.RestColor, name);
    }

    public void SpareOperation1()
    {
    }

    public void SpareOperation2()
    {
    }
}
