using OrrexEngine;

// Forwards kit button presses to a critter: two entries that make it act,
// one that grabs it (each only during a game and not mid-transition), and
// two that fade its parts out and in.
public class CritterTouchRelay : MonoBehaviour
{
    public CritterController critter;
    public PlayManager scene;

    void Start()
    {
        GameObject manager = GameObject.Find(GameNames.Objects.PlayManager);
        scene = manager != null ? manager.GetComponent<PlayManager>() : null;
    }

    bool Ready
    {
        get { return critter != null && !critter.transitioning && scene != null && scene.playing; }
    }

    public void ActNow()
    {
        if (Ready)
            critter.Act();
    }

    public void ActAgain()
    {
        if (Ready)
            critter.Act();
    }

    public void GrabNow()
    {
        if (Ready)
            critter.Grab();
    }

    public void HideParts()
    {
        if (critter != null)
            critter.FadeParts(0.25f, false);
    }

    public void ShowParts()
    {
        if (critter != null)
            critter.FadeParts(0.25f, true);
    }
}
