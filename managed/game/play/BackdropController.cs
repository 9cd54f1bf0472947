using OrrexEngine;
using OrrexGuiKit;

// The play backdrop's items. For now only what the placed items need: the
// two parents their holder and second part go under, and the item list
// (its entries, set in the scene, inserted at start in their order);
// making new items and ApplyPicked come later.
public class BackdropController : MonoBehaviour
{
    public Transform firstParent;
    public Transform secondParent;
    public GuiScrollList list;
    public GuiListItem[] entries;

    public int picks;

    // Awake, so the entries are listed before their toggles look for them.
    void Awake()
    {
        if (list == null || entries == null)
            return;
        foreach (GuiListItem entry in entries)
        {
            if (entry != null)
                list.InsertItem(entry, -1);
        }
    }

    // After a new item is placed; counted until the picks are built.
    public void ApplyPicked()
    {
        ++picks;
        Debug.Log("BackdropController: picked " + picks);
    }
}
