using OrrexEngine;

// The game's larger creature. So far only what the play manager and the
// critters call: it shows its two visuals on Appear, hides them on
// Disappear, and leaves (hides) when asked to run away.
public class CreatureController : MonoBehaviour
{
    public GameObject bodyVisual;
    public GameObject secondVisual;
    public bool present;
    // Mirrors option 1; the options page sets it.
    public bool creatureEnabled = true;

    public void Appear()
    {
        SetShown(true);
    }

    public void Disappear()
    {
        SetShown(false);
    }

    public void RunAway()
    {
        if (!present)
            return;
        Debug.Log("CreatureController: running away");
        Disappear();
    }

    void SetShown(bool shown)
    {
        present = shown;
        if (bodyVisual != null)
            bodyVisual.SetActiveRecursively(shown);
        if (secondVisual != null)
            secondVisual.SetActiveRecursively(shown);
    }
}
