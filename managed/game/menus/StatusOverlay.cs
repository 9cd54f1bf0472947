using OrrexEngine;

// A debugging overlay in the immediate-mode GUI: the backdrop controller's
// image aspect and progress label, an optional extra line and the photo
// importer's status, one line each in a fixed screen area. Hidden, it draws
// nothing and reads none of its references.
public class StatusOverlay : MonoBehaviour
{
    public BackdropController watched;
    public PhotoImporter importer;
    public string extraText;
    public bool visible;
    public bool showExtra;
    // GUI pixels from the top left: x, y, width, height.
    public Rect area = new Rect(5f, 4.5f, 330f, 500f);

    void Start()
    {
    }

    void OnGUI()
    {
        if (!visible)
            return;
        GUIAutoLayout.BeginArea(area);
        GUIAutoLayout.BeginVertical();
        GUIAutoLayout.Label(GameNames.Labels.OverlayAspect + watched.aspect);
        if (showExtra)
            GUIAutoLayout.Label(extraText);
        GUIAutoLayout.Label(GameNames.Labels.OverlayState + watched.stateLabel);
        GUIAutoLayout.Label(GameNames.Labels.OverlayImporter + importer.statusText);
        GUIAutoLayout.EndVertical();
        GUIAutoLayout.EndArea();
    }
}
