using System.Collections;
using OrrexEngine;

// Hooks its object into one of the choice menu's items as the item's extra
// decoration. The menu's items exist only after its set-up, so the entry
// waits for it a frame at a time.
public class ChoiceItemLink : MonoBehaviour
{
    // Index into the menu's five items.
    public int itemIndex;
    public ChoiceMenu menu;
    public PlayManager manager;
    public bool linked;

    IEnumerator Start()
    {
        GameObject found = GameObject.Find(GameNames.Objects.ChoiceMenu);
        menu = found != null ? found.GetComponent<ChoiceMenu>() : null;
        if (menu == null)
        {
            Debug.LogError("ChoiceItemLink: no choice menu");
            yield break;
        }
        while (!menu.initDone)
            yield return null;
        found = GameObject.Find(GameNames.Objects.PlayManager);
        manager = found != null ? found.GetComponent<PlayManager>() : null;
        Link();
    }

    // An index outside the items throws, and nothing is linked.
    public void Link()
    {
        ChoiceItem item = menu.items[itemIndex];
        if (item == null)
        {
            Debug.LogError("ChoiceItemLink: item " + itemIndex + " is not set");
            return;
        }
        item.extra = gameObject;
        item.linkedComponent = transform;
        item.manager = manager;
        linked = true;
    }
}
