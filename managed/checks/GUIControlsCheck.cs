using System.Globalization;
using OrrexEngine;

// The GUI controls check: a label, a button, a toggle, a slider and a text
// field drawn with the built-in skin; what the user did with them is logged.
// A 12 x 12 image, not a power of two, is drawn four times its size: each
// corner texel has its own colour, so a shown part of the image is seen.
public class GUIControlsCheck : MonoBehaviour
{
    bool toggle;
    float slider;
    string text = "";
    Texture2D corners;

    void Start()
    {
        corners = new Texture2D(12, 12);
        corners.filterMode = 0; // point: each texel shows as a 4 x 4 block
        Color[] pixels = new Color[12 * 12];
        for (int i = 0; i < pixels.Length; ++i)
            pixels[i] = new Color(0.5f, 0.5f, 0.5f, 1);
        // Rows run up from the bottom.
        pixels[0] = Color.red;
        pixels[11] = Color.green;
        pixels[11 * 12] = Color.blue;
        pixels[11 * 12 + 11] = Color.yellow;
        corners.SetPixels(pixels);
        corners.Apply();
    }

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
        GUI.DrawTexture(new Rect(40, 320, 48, 48), corners);
    }

    void OnApplicationQuit()
    {
        Debug.Log("GUIControls: slider " + slider.ToString("F2", CultureInfo.InvariantCulture));
    }
}
