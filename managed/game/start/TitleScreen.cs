using OrrexEngine;

// The title screen of the game scene. For now the objects the device
// profile's layout moves (the title panel, the first-run items, the first
// button, whose sprite it scales, and the first-run object), and what the
// play manager sets and calls when a game starts and ends.
public class TitleScreen : MonoBehaviour
{
    public GameObject titlePanel;
    public GameObject[] firstRunItems;
    public GameObject firstButton;
    public GameObject firstRunObject;

    // Menu transitions: set by the one that starts, cleared by its last step.
    public static bool menuBusy;

    // Whether the title takes input; off while a game runs.
    public bool acceptInput = true;
    // Seconds of the fade between the title and play.
    public float fadeTime = 1.0f;
    // Clear while play runs; the menu steps only on the title.
    public bool onTitle = true;
    public Vector3 playPosition = new Vector3(0f, 1000f, 0f);
    public Vector3 titlePosition = Vector3.zero;
    // Switched off while a game runs.
    public Behaviour listedBehaviour;

    public bool firstButtonEnabled;
    public int returns;

    public void EnableFirstButton()
    {
        firstButtonEnabled = true;
        if (firstButton != null)
            firstButton.SetActiveRecursively(true);
    }

    public void EnableButtons()
    {
    }

    public void StopTitleFade()
    {
    }

    public void ReturnToTitle()
    {
        ++returns;
        Debug.Log("TitleScreen: back to the title");
    }

    public void ReturnToFirstRun()
    {
        ++returns;
        Debug.Log("TitleScreen: back to the first-run title");
    }
}
