using OrrexEngine;

// The title screen of the game scene. For now only the objects the device
// profile's layout moves: the title panel, the first-run items, the first
// button (whose sprite it scales) and the first-run object.
public class TitleScreen : MonoBehaviour
{
    public GameObject titlePanel;
    public GameObject[] firstRunItems;
    public GameObject firstButton;
    public GameObject firstRunObject;
}
