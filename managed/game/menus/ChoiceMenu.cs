using OrrexEngine;

// The menu of the five critter choices. So far what the play manager uses:
// which choices are available, the critter of each, and selecting one.
public class ChoiceMenu : MonoBehaviour
{
    public bool[] available = new bool[] { true, true, true, true, true };
    public CritterController[] critters;
    public int selected;
    public PlayManager manager;

    public void Select(int index)
    {
        if (critters == null || index < 0 || index >= critters.Length)
        {
            Debug.LogError("ChoiceMenu: no critter choice " + index);
            return;
        }
        selected = index;
        if (manager != null)
            manager.SelectCritter(critters[index]);
    }
}
