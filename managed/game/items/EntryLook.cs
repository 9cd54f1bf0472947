using System.Collections;
using OrrexEngine;

// Which garden thing a list entry is: its picture and its name, chosen by
// its place in the item list, so that the rows can be told apart. The item
// panel shows the same look enlarged.
public class EntryLook : MonoBehaviour
{
    // One picture and one text key per look, in the same order.
    public GameObject[] pictures;
    public string[] names;
    public LocalizedLabel nameText;
    // The stock picture and its tint, which say nothing of the entry: not drawn.
    public GameObject[] hidden;
    // The look shown, -1 before the entry knows its place.
    public int look = -1;

    void Start()
    {
        foreach (GameObject stock in hidden ?? new GameObject[0])
        {
            if (stock != null && stock.renderer != null)
                stock.renderer.enabled = false;
        }
        // A placed item's row shows its photo, not a look.
        if (pictures != null && pictures.Length > 0)
            StartCoroutine(ChooseLater());
    }

    // The entry learns its place in the list in its own start.
    IEnumerator ChooseLater()
    {
        yield return null;
        ListItemToggle entry = GetComponent<ListItemToggle>();
        Choose(entry != null ? entry.index : -1);
    }

    public void Choose(int index)
    {
        if (pictures == null || names == null || index < 0 || index >= pictures.Length || index >= names.Length)
        {
            Debug.LogError("EntryLook: \"" + name + "\" has no look for place " + index);
            return;
        }
        look = index;
        for (int i = 0; i < pictures.Length; ++i)
        {
            if (pictures[i] != null)
                pictures[i].active = i == index;
        }
        if (nameText != null)
        {
            nameText.key = names[index];
            nameText.Refresh();
            if (nameText.label != null)
                nameText.label.key = names[index];
        }
    }
}
