using OrrexEngine;

// One look of a crowd critter. So far what the play manager calls: a look
// chosen by index (its child of that index shown, the others hidden) and
// put back.
public class CritterVariant : MonoBehaviour
{
    public GameObject[] looks;
    public CritterController critter;
    public bool lookApplied;
    public int look = -1;

    public GameObject SelectLook(int index)
    {
        look = index;
        for (int i = 0; looks != null && i < looks.Length; ++i)
        {
            if (looks[i] != null)
                looks[i].SetActiveRecursively(i == index);
        }
        lookApplied = true;
        return gameObject;
    }

    public void ResetCreature()
    {
        lookApplied = false;
        look = -1;
        if (critter != null)
            critter.Reset();
    }
}
