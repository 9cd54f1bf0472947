using System.Globalization;
using OrrexEngine;

// The GUI controls check: a label, a button, a toggle, a slider and a text
// field drawn with the built-in skin; what the user did with them is logged.
public class GUIControlsCheck : MonoBehaviour
{
    bool toggle;
    float slider;
    string text = "";

    void OnGUI()
    {
        GUI.Label(new Rect(20, 10, 280, 30), "Controls");
        if (GUI.Button(new Rect(40, 60, 160, 60), "Press"))
            Debug.Log("GUIControls: button clicked");
        bool was = toggle;
        toggle = GUI.Toggle(new Rect(40, 140, 160, 40), toggle, "Toggle");
        if (toggle && !was)
            Debug.Log("GUIControls: toggle True");
        slider = GUI.HorizontalSlider(new Rect(40, 200, 200, 20), slider, 0, 10);
        GUI.changed = false;
        text = GUI.TextField(new Rect(40, 260, 200, 30), text);
        if (GUI.changed)
            Debug.Log("GUIControls: text " + text);
    }

    void OnApplicationQuit()
    {
        Debug.Log("GUIControls: slider " + slider.ToString("F2", CultureInfo.InvariantCulture));
    }
}
