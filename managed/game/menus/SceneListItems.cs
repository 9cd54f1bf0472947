using OrrexEngine;
using OrrexGuiKit;

// Puts the items the scene gives into a kit list, in their order, before
// any behaviour starts: the list lays them out and hides those outside its
// viewport (the choice menu's five choices, for one).
public class SceneListItems : MonoBehaviour
{
    public GuiScrollList list;
    public GuiListItem[] items;

    void Awake()
    {
        if (list == null || items == null)
        {
            Debug.LogError("SceneListItems on \"" + name + "\": no list or no items");
            return;
        }
        foreach (GuiListItem item in items)
        {
            if (item != null && item.list != list)
                list.InsertItem(item, -1);
        }
    }
}
